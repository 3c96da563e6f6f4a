/*
 * Builds one table of choices on first use and derives both the dialog's filter text and the index
 * lookup from it, so position n in one is position n in the other.
 */
#include "core/exportchoices.h"

#include <cstddef>

namespace tessaly {

const std::vector<ExportChoices::Choice>& ExportChoices::all() {
    // Built once and never changed afterwards, so the pointers atFilterIndex() hands out stay
    // valid between calls.
    static const std::vector<Choice> choices = [] {
        std::vector<Choice> rows;
        for (const PictureFormat format : PictureFormats::dialogFormats()) {
            rows.push_back({PictureFormats::of(format).dialogName, format, Kind::Picture});
        }
        // These follow the format rows: with two of those, "PNG picture" has filter index 3.
        const std::vector<Choice> added{
            {"PNG picture", PictureFormat::Png, Kind::Picture},
            {"PNG picture at 2\u00d7", PictureFormat::Png, Kind::Picture2x},
            {"Button set: sprite sheet, CSS and atlas", PictureFormat::Png, Kind::Sheet},
            {"9-slice set", PictureFormat::Png, Kind::NineSlice},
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
    // Index 0 would pass the size test alone and wrap to a huge subscript below.
    if (filterIndex < 1 || static_cast<std::size_t>(filterIndex) > choices.size()) {
        return nullptr;
    }
    return &choices[static_cast<std::size_t>(filterIndex) - 1];
}

SetExport::Request ExportChoices::setRequest(const Choice& choice) {
    SetExport::Request r;
    // Every kind but NineSlice yields a sheet, even Picture, so callers must pick out the set
    // choices first.
    r.kind = choice.kind == Kind::NineSlice ? SetExport::Kind::NineSlice : SetExport::Kind::Sheet;
    r.css = true;
    r.atlas = true;
    return r;
}

} // namespace tessaly
