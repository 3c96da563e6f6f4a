// Writing a button file: the twenty classic lines, the UTF-8 lines of texts Windows-1252
// lacks, the extended fields that differ from their defaults, and the safe save.
#include "core/files/buttonfile.h"

#include <string>
#include <string_view>

#include "core/base/atomicfile.h"
#include "core/base/cp1252.h"
#include "core/base/error.h"
#include "core/base/errortext.h"
#include "core/base/unicodetext.h"
#include "core/files/buttonfilepaths.h"
#include "core/files/designfields.h"

namespace tessaly {

using namespace buttonfileparts;

namespace {

void checkStorable(const std::string& text, std::string_view what) {
    if (text.find_first_of(std::string_view("\r\x1a", 2)) != std::string::npos) {
        throw Error(unstorableText(std::string(what).c_str()));
    }
}

using Row = DesignFields::Row;
using Type = DesignFields::Type;

} // namespace

std::string ButtonFile::serialize(const ButtonDesign& design, bool captionOn,
                                  const std::string& folder) {
    std::string out;
    out.reserve(96 + design.buttontext.size() + design.fontname.size());
    auto line = [&out](std::string_view value) {
        out.append(value);
        out.append("\r\n");
    };
    for (const Row& row : DesignFields::all()) {
        if (row.type == Type::Text) {
            checkStorable(design.*row.text, row.label);
        }
    }
    // A text with a character Windows-1252 lacks: its classic line holds what that set
    // can show ("?" for each such character), and its UTF-8 line the whole text.
    std::string utf8Lines;
    for (int n = 1; n <= DesignFields::kClassicLines; ++n) {
        if (n == DesignFields::kCaptionSwitchLine) {
            line(captionOn ? "1" : "0");
            continue;
        }
        const Row& row = *DesignFields::ofLine(n);
        if (row.type != Type::Text) {
            line(row.format(design));
            continue;
        }
        const std::string& text = design.*row.text;
        if (const auto bytes = utf8ToCp1252Exact(text)) {
            line(*bytes);
            continue;
        }
        if (firstMalformed(text)) {
            throw Error(unstorableUtf8Text(row.label));
        }
        line(utf8ToCp1252(text));
        utf8Lines.append(row.utf8Key);
        utf8Lines.push_back('=');
        utf8Lines.append(text);
        utf8Lines.append("\r\n");
    }
    out.append(utf8Lines);
    // Extended fields only where they differ from the default: a design that uses none
    // of them is the classic twenty lines, which every reader opens.
    for (const Row& row : DesignFields::all()) {
        if (!row.extended() || row.isDefault(design)) {
            continue;
        }
        std::string value = row.format(design);
        if (row.type == Type::Path) {
            const std::string stored = storedPath(value, folder);
            const auto bytes = utf8ToCp1252Exact(stored);
            if (!bytes) {
                throw Error(unstorablePathText(row.label, stored));
            }
            value = *bytes;
        }
        checkStorable(value, row.label);
        out.append(row.key);
        out.push_back('=');
        line(value);
    }
    return out;
}

void ButtonFile::save(const std::string& path, const ButtonDesign& design, bool captionOn) {
    // A bare file name lies in the working folder: a texture below it is stored relative
    // too.
    const std::string folder = folderOf(path);
    const std::string bytes = serialize(design, captionOn, folder.empty() ? "." : folder);
    if (const auto failure = AtomicFile::write(path, bytes)) {
        throw Error(saveErrorText(*failure, path), failure->errnoValue);
    }
}

} // namespace tessaly
