// --captions: one design made once per row of a caption table, every picture, set or
// frame named after its row.

#include <algorithm>
#include <cstdlib>
#include <new>
#include <optional>

#include "cli/exportrun.h"
#include "core/base/errortext.h"
#include "core/base/filenames.h"
#include "core/export/exporterror.h"
#include "core/files/buttonfile.h"
#include "core/files/captiontable.h"
#include "core/render/buttonrenderer.h"

namespace tessaly::cli {
namespace {

// The caption of a table cell as the design holds it. Throws Error naming the place.
std::string designCaption(const CaptionTable& table, const CaptionTable::Cell& cell,
                          const std::string& name, const std::string& column) {
    const std::string at = table.where(cell.offset) + ": ";
    if (cell.text.empty()) {
        throw Error(at + "'" + name + "' has no caption in the column '" + column + "'");
    }
    if (cell.text.find_first_of("\r\n") != std::string::npos) {
        throw Error(at + "the caption of '" + name + "' holds a line break; a caption is one line");
    }
    if (cell.text.find('\x1a') != std::string::npos) {
        throw Error(at + "the caption of '" + name +
                    "' holds a Ctrl-Z character, which a button file cannot hold");
    }
    return cell.text; // UTF-8, as the table is
}

} // namespace

int ExportRun::readCaptions(const std::function<int(const std::string&)>& usage) {
    std::optional<CaptionTable> table;
    try {
        table = CaptionTable::read(cl_.captionsFile);
    } catch (const CaptionTable::NameError& e) {
        return usage(e.what());
    } catch (const Error& e) {
        report({}, {}, e); // the text names the file
        return kFailed;
    }
    const std::optional<std::size_t> column = table->column(cl_.language);
    if (!column) {
        std::string columns;
        for (const std::string& language : table->languages()) {
            columns += (columns.empty() ? "" : ", ") + language;
        }
        return usage(cl_.captionsFile + " has no column '" + cl_.language + "'; its columns are " +
                     columns);
    }
    const bool csv = !table->languages().empty();
    // The column's title as the table spells it; a JSON table's, as --language gives it.
    rowLanguage_ = csv ? table->languages()[*column] : cl_.language;
    const std::string columnName = csv ? table->languages()[*column] : "caption";
    try {
        for (const CaptionTable::Row& row : table->rows()) {
            rows_.push_back(
                {row.name.text,
                 designCaption(*table, row.captions[*column], row.name.text, columnName),
                 "row '" + row.name.text + "' of " + cl_.captionsFile});
        }
    } catch (const Error& e) {
        rows_.clear();
        report({}, {}, e);
        return kFailed;
    }
    // The one design, read once for all rows.
    const std::string designPath = cl_.designs.empty() ? std::string() : cl_.designs.front();
    try {
        rowBase_ = baseDesign(designPath);
    } catch (const Error& e) {
        rows_.clear();
        report(designPath == CommandLine::kStandardStream ? "standard input" : designPath, {}, e);
        return kFailed;
    }
    return kOk;
}

ButtonDesign ExportRun::rowDesign(const CaptionRow& row, TextRenderer& text) const {
    ButtonDesign design = rowBase_;
    design.buttontext = row.caption;
    const auto given = [this](std::string_view field) {
        return std::any_of(cl_.edits.sets.begin(), cl_.edits.sets.end(),
                           [field](const DesignEdits::Set& s) { return s.field->name == field; });
    };
    // The column's language, for shaping and the choice of faces, unless
    // --caption-language says otherwise (a column whose title is no language tag).
    if (!rowLanguage_.empty() && !given("captionlanguage")) {
        design.captionlanguage = rowLanguage_;
    }
    // A button as wide as its measured caption centres that caption by its measured
    // width too; the classic estimate from character cells would put it off the middle.
    if (cl_.fit && !given("captionplacement")) {
        design.captionplacement = CaptionPlacement::Measured;
    }
    if (cl_.fit) {
        fitWidth(design, text);
    }
    return design;
}

std::string ExportRun::rowOutput(const CaptionRow& row, PictureFormat format) const {
    if (!cl_.outputDir.empty()) {
        return FileNames::join(cl_.outputDir, row.name + ButtonExporter::extension(format));
    }
    return FileNames::rowOutputName(cl_.output, row.name);
}

void ExportRun::fitWidth(ButtonDesign& design, TextRenderer& text) const {
    const int64_t advance =
        text.measure(ButtonRenderer::drawnCaption(design), ButtonRenderer::captionFont(design))
            .advance;
    // The default room between the bevel and the caption: one average character.
    const int64_t pad = cl_.fitPad ? *cl_.fitPad : std::abs(int64_t(design.textwidth));
    const int64_t wanted = advance + 2 * (int64_t(design.depth) + pad);
    if (wanted <= int64_t(design.buttonwidth)) {
        return;
    }
    if (wanted > ButtonFile::kMaxButtonSize) {
        throw Error("--fit: the caption needs a button " + std::to_string(wanted) +
                    " pixels wide, and a button is at most " +
                    std::to_string(ButtonFile::kMaxButtonSize));
    }
    design.buttonwidth = uint32_t(wanted);
}

} // namespace tessaly::cli
