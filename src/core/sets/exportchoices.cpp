/*
 * A fixed table of rows drives everything here: the filter text, the index conversions in both
 * directions, and the file names and set request worked out from a row. Lookups by key, index or
 * format hand out pointers or references into that one table. The filter text and the indexes both
 * follow row order, so moving a row shifts them together.
 */
#include "core/sets/exportchoices.h"

#include <cstddef>
#include <stdexcept>

#include "core/base/filenames.h"

namespace tessaly {

const std::vector<ExportChoices::Choice>& ExportChoices::all() {
    // Built on the first call and never changed afterwards, so row addresses handed out stay valid
    // and can be subtracted in filterIndex().
    static const std::vector<Choice> choices{
        {"jpg", "JPG Picture", PictureFormat::Jpeg, Kind::Picture, Naming::CutAtFirstDot},
        {"bmp", "Windows Bitmap", PictureFormat::Bitmap, Kind::Picture, Naming::CutAtFirstDot},
        {"png", "PNG picture", PictureFormat::Png, Kind::Picture, Naming::KeepWholeName},
        {"png-2x", "PNG picture at 2\u00d7", PictureFormat::Png, Kind::Picture2x,
         Naming::KeepWholeName},
        {"sheet", "Button set: sprite sheet, CSS and atlas", PictureFormat::Png, Kind::Sheet,
         Naming::KeepWholeName},
        {"nine-slice", "9-slice set", PictureFormat::Png, Kind::NineSlice, Naming::KeepWholeName},
    };
    return choices;
}

const ExportChoices::Choice* ExportChoices::named(std::string_view name) {
    for (const Choice& choice : all()) {
        if (choice.name == name) {
            return &choice;
        }
    }
    return nullptr;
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
    // Testing for less than 1 first keeps negative values out of the unsigned cast. With six rows,
    // 6 gives choices[5], while 0 and 7 give nullptr.
    if (filterIndex < 1 || static_cast<std::size_t>(filterIndex) > choices.size()) {
        return nullptr;
    }
    return &choices[static_cast<std::size_t>(filterIndex) - 1];
}

int ExportChoices::filterIndex(std::string_view name) {
    const Choice* choice = named(name);
    if (choice == nullptr) {
        throw std::invalid_argument("no export choice named " + std::string(name));
    }
    // The pointer lies inside the same vector, so the difference is the row's position: "png" sits
    // at 2 and gives 3.
    return static_cast<int>(choice - all().data()) + 1;
}

const ExportChoices::Choice& ExportChoices::pictureChoice(PictureFormat format) {
    for (const Choice& choice : all()) {
        // Four rows share Png, so the format alone would not single out the plain picture.
        if (choice.format == format && choice.kind == Kind::Picture) {
            return choice;
        }
    }
    // Only a format without a Picture row gets here: a mistake in the table above.
    throw std::logic_error("no export choice for the format");
}

SetExport::Request ExportChoices::setRequest(const Choice& choice) {
    SetExport::Request r;
    // Any kind but NineSlice becomes a Sheet, plain pictures included, so files() checks the kind
    // before calling this.
    r.kind = choice.kind == Kind::NineSlice ? SetExport::Kind::NineSlice : SetExport::Kind::Sheet;
    r.css = true;
    r.atlas = true;
    return r;
}

ExportChoices::Files ExportChoices::files(const Choice& choice, const std::string& chosen,
                                          bool withPressed) {
    const std::string extension = PictureFormats::of(choice.format).extensions.front();
    Files files;
    files.picture = choice.naming == Naming::KeepWholeName
                        ? PictureFormats::keptExportName(chosen, extension)
                        : FileNames::exportName(chosen, extension);
    if (choice.kind == Kind::Sheet || choice.kind == Kind::NineSlice) {
        // The paths derive from the finished name: a sheet named "ok.png" brings "ok.css" and
        // "ok.json".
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
