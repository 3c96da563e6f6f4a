#include "core/sets/exportchoices.h"

#include <cstddef>
#include <stdexcept>

#include "core/base/filenames.h"

namespace tessaly {

const std::vector<ExportChoices::Choice>& ExportChoices::all() {
    static const std::vector<Choice> choices = [] {
        std::vector<Choice> rows;
        for (const PictureFormat format : PictureFormats::dialogFormats()) {
            rows.push_back({PictureFormats::of(format).dialogName, format, Kind::Picture, false});
        }
        const std::vector<Choice> added{
            {"PNG picture", PictureFormat::Png, Kind::Picture, true},
            {"PNG picture at 2\u00d7", PictureFormat::Png, Kind::Picture2x, true},
            {"Button set: sprite sheet, CSS and atlas", PictureFormat::Png, Kind::Sheet, true},
            {"9-slice set", PictureFormat::Png, Kind::NineSlice, true},
        };
        rows.insert(rows.end(), added.begin(), added.end());
        return rows;
    }();
    return choices;
}

std::string ExportChoices::dialogFilter() {
    std::string filter;
    for (const Choice& choice : all()) {
        filter += (filter.empty() ? "" : "|") + choice.description + "|*" +
                  PictureFormats::of(choice.format).extensions.front();
    }
    return filter;
}

const ExportChoices::Choice* ExportChoices::atFilterIndex(int filterIndex) {
    const std::vector<Choice>& choices = all();
    if (filterIndex < 1 || static_cast<std::size_t>(filterIndex) > choices.size()) {
        return nullptr;
    }
    return &choices[static_cast<std::size_t>(filterIndex) - 1];
}

const ExportChoices::Choice& ExportChoices::pictureChoice(PictureFormat format) {
    for (const Choice& choice : all()) {
        if (choice.format == format && choice.kind == Kind::Picture) {
            return choice;
        }
    }
    // Every format has a Picture row: the format table's dialog rows and "PNG picture".
    throw std::logic_error("no export choice for the format");
}

SetExport::Request ExportChoices::setRequest(const Choice& choice) {
    SetExport::Request r;
    r.kind = choice.kind == Kind::NineSlice ? SetExport::Kind::NineSlice : SetExport::Kind::Sheet;
    r.css = true;
    r.atlas = true;
    return r;
}

ExportChoices::Files ExportChoices::files(const Choice& choice, const std::string& chosen,
                                          bool withPressed) {
    const std::string extension = PictureFormats::of(choice.format).extensions.front();
    Files files;
    files.picture = choice.keepsWholeName ? PictureFormats::keptExportName(chosen, extension)
                                          : FileNames::exportName(chosen, extension);
    if (choice.kind == Kind::Sheet || choice.kind == Kind::NineSlice) {
        files.all = SetExport::paths(setRequest(choice), files.picture);
        return files;
    }
    files.all.push_back(files.picture);
    if (withPressed) {
        files.pressed = FileNames::pressedName(files.picture, extension);
        files.all.push_back(files.pressed);
    }
    return files;
}

} // namespace tessaly
