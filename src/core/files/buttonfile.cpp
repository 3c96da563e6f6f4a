// Reading a button file: the twenty classic lines, then the extended key=value lines, each
// field checked and stored as its line is read, and the notes on what was left out.
#include "core/files/buttonfile.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "core/base/cp1252.h"
#include "core/base/error.h"
#include "core/base/errortext.h"
#include "core/base/inputfile.h"
#include "core/base/unicodetext.h"
#include "core/files/buttonfilepaths.h"
#include "core/files/buttonlinereader.h"
#include "core/files/designfields.h"
#include "core/render/texturecache.h"

namespace tessaly {

using namespace buttonfileparts;

namespace {

/// A field's value in the allowed range, or the text that refuses it.
int32_t checked(const LineReader& in, int32_t value, int line, std::string_view field, int32_t low,
                int32_t high) {
    if (value < low || value > high) {
        throw Error(in.lfLineEnds()
                        ? kLfLineEnds
                        : outOfRangeText(line, std::string(field).c_str(), value, low, high));
    }
    return value;
}

using Row = DesignFields::Row;
using Type = DesignFields::Type;

/// A classic line's field, read with the reading rules of its type.
void readClassic(LineReader& in, const Row& row, ButtonDesign& design) {
    if (row.type == Type::Text) {
        // Every Windows-1252 byte has a Unicode form, so the line comes back byte for byte.
        design.*row.text = cp1252ToUtf8(in.readText());
        in.skipLine();
        return;
    }
    const int32_t value = in.readInteger();
    in.skipLine();
    switch (row.type) {
    case Type::Byte:
        row.set(design, value & 0xff);
        break;
    case Type::Flag:
        row.set(design, (value & 0xff) == 1 ? 1 : 0);
        break;
    default:
        // Only fields with a narrower range than 32 bits are checked.
        row.set(design, checked(in, value, row.line, row.label, row.low, row.high));
        break;
    }
}

/// What an extended field takes, for the message that refuses a value.
std::string takes(const Row& row) {
    if (row.type == Type::Choice) {
        std::string words;
        for (std::size_t i = 0; i < row.words.size(); ++i) {
            if (i > 0) {
                words += i + 1 == row.words.size() ? " or " : ", ";
            }
            words += row.words[i].word;
        }
        return words;
    }
    if (row.type == Type::Path) {
        return "the path of a picture file";
    }
    if (row.type == Type::Text) {
        return std::string(row.takes);
    }
    return "a whole number from " + std::to_string(row.low) + " to " + std::to_string(row.high);
}

/// An extended line's value stored into its field; throws the text naming the line and
/// the key when the field cannot take it.
void readExtended(const Row& row, int line, const std::string& value, ButtonDesign& design,
                  const std::string& folder) {
    auto refuse = [&] { throw Error(badValueText(line, row.key, value, takes(row))); };
    if (value.find('\0') != std::string::npos) {
        throw Error(nulValueText(line, row.key, value));
    }
    switch (row.type) {
    case Type::Choice: {
        const int index = row.wordIndex(value);
        if (index < 0) {
            refuse();
        }
        row.set(design, index);
        return;
    }
    case Type::Path: {
        // The file holds the path in its own character set; the file system takes UTF-8.
        std::string path = cp1252ToUtf8(value);
        if (path.empty()) {
            refuse();
        }
        if (!isAbsolute(path) && !folder.empty()) {
            path = folder + "/" + path;
        }
        design.*row.text = std::move(path);
        return;
    }
    case Type::Text:
        if (row.accepts != nullptr && !row.accepts(value)) {
            refuse();
        }
        design.*row.text = value;
        return;
    default: {
        const std::optional<int32_t> number = convertToken(value);
        if (!number || *number < row.low || *number > row.high) {
            refuse();
        }
        row.set(design, *number);
        return;
    }
    }
}

/// What a read gives besides the fields.
struct ReadResult {
    bool captionOn = false;
    ButtonFile::ReadNotes notes;
};

/// An extended line with a classic text's whole UTF-8 form, checked and kept until the
/// classic line can be compared with it.
struct Utf8Line {
    const Row* row;
    std::string value;
};

/// The UTF-8 line's value, refused with its line when it is not valid UTF-8 or holds a
/// NUL.
std::string checkedUtf8(int line, const Row& row, std::string value) {
    if (const std::optional<Utf8Char> bad = firstMalformed(value)) {
        throw Error(malformedUtf8LineText(line, row.utf8Key, bad->offset + 1,
                                          static_cast<unsigned char>(value[bad->offset])));
    }
    if (value.find('\0') != std::string::npos) {
        throw Error(nulValueText(line, row.utf8Key, value));
    }
    return value;
}

/// The lines of data: each CR (with one LF after it) ends one, and bytes after the last
/// line end make one more.
long long countLines(std::string_view data) {
    long long lines = 0;
    std::size_t tail = 0; // where the bytes after the last line end begin
    for (std::size_t at = data.find(kCR); at != std::string_view::npos; at = data.find(kCR, tail)) {
        ++lines;
        tail = at + 1 < data.size() && data[at + 1] == kLF ? at + 2 : at + 1;
    }
    return tail < data.size() ? lines + 1 : lines;
}

/// The text naming the line at start (in memory) that ended the extended lines.
std::string stopText(const LineReader& in, std::size_t start, int line, bool restKnown) {
    const std::string_view data = in.dataFrom(start);
    const std::size_t cr = data.find(kCR);
    const std::string_view text = data.substr(0, cr);
    long long after = 0;
    if (cr != std::string_view::npos) {
        const std::size_t next = cr + 1 < data.size() && data[cr + 1] == kLF ? cr + 2 : cr + 1;
        after = countLines(data.substr(next));
    }
    return extendedLineStopText(line, text, after, restKnown && !in.beyondLimit());
}

ReadResult readFields(LineReader& in, ButtonDesign& design,
                      const ButtonFile::CaptionSwitch& onCaptionSwitch, const std::string& folder,
                      bool restKnown) {
    // Each field is assigned as soon as its line is read and checked, so an error on a
    // later line leaves the earlier ones in the design.
    ReadResult result;
    for (int line = 1; line <= DesignFields::kClassicLines; ++line) {
        if (line == DesignFields::kCaptionSwitchLine) {
            const int32_t value = in.readInteger();
            in.skipLine();
            result.captionOn = (value & 0xff) == 1;
            if (onCaptionSwitch) {
                onCaptionSwitch(result.captionOn);
            }
            continue;
        }
        readClassic(in, *DesignFields::ofLine(line), design);
    }
    // A file without extended lines (every classic file) draws the classic look.
    const ButtonDesign initial;
    for (const Row& row : DesignFields::all()) {
        if (!row.extended()) {
            continue;
        }
        if (row.numeric()) {
            row.set(design, row.get(initial));
        } else {
            design.*row.text = initial.*row.text;
        }
    }
    in.enterExtended();
    std::string key;
    // Keys of a later version beyond the named ones, as views of the data (which stays in
    // memory for the read): counted once each at the end.
    std::vector<std::string_view> otherKeys;
    ButtonFile::ReadNotes& notes = result.notes;
    std::vector<Utf8Line> utf8Lines;
    for (int line = DesignFields::kClassicLines + 1;; ++line) {
        const std::size_t start = in.position();
        const LineReader::KeyLine kind = in.takeKey(key);
        if (kind == LineReader::KeyLine::End) {
            break;
        }
        if (kind == LineReader::KeyLine::Other) {
            notes.stoppedAt = stopText(in, start, line, restKnown);
            break;
        }
        std::string value = in.readText();
        in.skipLine();
        if (const Row* classic = DesignFields::ofUtf8Key(key)) {
            utf8Lines.push_back({classic, checkedUtf8(line, *classic, std::move(value))});
            continue;
        }
        const Row* row = DesignFields::named(key);
        if (row == nullptr || !row->extended() || row->key != key) {
            // A field of a later version: what this version knows is drawn.
            if (value.find('\0') != std::string::npos) {
                throw Error(nulValueText(line, key, value));
            }
            if (std::find(notes.unknownKeys.begin(), notes.unknownKeys.end(), key) !=
                notes.unknownKeys.end()) {
                continue;
            }
            if (notes.unknownKeys.size() < ButtonFile::ReadNotes::kNamedKeys) {
                notes.unknownKeys.push_back(key);
            } else {
                otherKeys.push_back(in.dataFrom(start).substr(0, key.size()));
            }
            continue;
        }
        readExtended(*row, line, value, design, folder);
    }
    // The whole text stands only while its classic line is still its Windows-1252 form;
    // a program that knows only the twenty lines may have changed that line since.
    for (const Utf8Line& u : utf8Lines) {
        std::string& text = design.*u.row->text;
        if (utf8ToCp1252(u.value) == utf8ToCp1252(text)) {
            text = u.value;
        } else {
            notes.dropped.push_back(droppedUtf8LineText(u.row->line, u.row->utf8Key, u.row->label));
        }
    }
    std::sort(otherKeys.begin(), otherKeys.end());
    notes.moreUnknownKeys = static_cast<std::size_t>(
        std::unique(otherKeys.begin(), otherKeys.end()) - otherKeys.begin());
    return result;
}

} // namespace

std::vector<std::string> ButtonFile::ReadNotes::texts() const {
    std::vector<std::string> texts;
    if (!unknownKeys.empty()) {
        texts.push_back(unknownKeysText(unknownKeys, moreUnknownKeys));
    }
    if (!stoppedAt.empty()) {
        texts.push_back(stoppedAt);
    }
    texts.insert(texts.end(), dropped.begin(), dropped.end());
    return texts;
}

bool ButtonFile::read(std::string_view bytes, ButtonDesign& design,
                      const CaptionSwitch& onCaptionSwitch, ReadNotes* notes) {
    return readIn(bytes, design, onCaptionSwitch, notes, "");
}

bool ButtonFile::readIn(std::string_view bytes, ButtonDesign& design,
                        const CaptionSwitch& onCaptionSwitch, ReadNotes* notes,
                        const std::string& folder, bool restKnown) {
    LineReader in(bytes);
    ReadResult result = readFields(in, design, onCaptionSwitch, folder, restKnown);
    if (notes != nullptr) {
        *notes = std::move(result.notes);
    }
    return result.captionOn;
}

bool ButtonFile::open(const std::string& path, ButtonDesign& design,
                      const CaptionSwitch& onCaptionSwitch, ReadNotes* notes) {
    InputFile file(path);
    return readFrom(file, design, onCaptionSwitch, notes, folderOf(path));
}

std::string ButtonFile::texturePath(const std::string& path) {
    try {
        InputFile file(path);
        ButtonDesign design;
        readFrom(file, design, {}, nullptr, folderOf(path), false);
        return design.texture;
    } catch (const Error&) {
        return {};
    }
}

bool ButtonFile::read(InputFile& file, ButtonDesign& design, const CaptionSwitch& onCaptionSwitch,
                      ReadNotes* notes) {
    return readFrom(file, design, onCaptionSwitch, notes, "");
}

bool ButtonFile::readFrom(InputFile& file, ButtonDesign& design,
                          const CaptionSwitch& onCaptionSwitch, ReadNotes* notes,
                          const std::string& folder, bool loadTexture) {
    // First the bytes the design takes, read and kept chunk by chunk, so that a read
    // error or an endless file fails before the design changes; then the fields from them.
    std::string bytes;
    // On the stack and left uninitialised: a design is a few dozen bytes, so only the
    // memory a read fills is touched, and a batch reading thousands of designs does not
    // allocate (and return to the system) a buffer for each.
    char chunk[kChunk];
    LineReader scan([&]() {
        const std::size_t got = file.readSome(chunk, kChunk);
        bytes.append(chunk, got);
        return std::string_view(chunk, got);
    });
    for (int line = 1; line <= DesignFields::kClassicLines; ++line) {
        const DesignFields::Row* row = DesignFields::ofLine(line);
        if (row != nullptr && row->type == Type::Text) {
            scan.skipText();
        } else {
            scan.skipInteger();
        }
        scan.skipLine();
    }
    // Then the extended lines, up to the first line that is none (or the end of data).
    scan.enterExtended();
    std::string key;
    LineReader::KeyLine kind;
    while ((kind = scan.takeKey(key)) == LineReader::KeyLine::Key) {
        scan.skipText();
        scan.skipLine();
    }
    // A line that ended the design early is named with the number of lines after it, as
    // far as they were read with the design; the file is not read on for them (what
    // follows may be endless).
    const bool restKnown = kind == LineReader::KeyLine::End ||
                           bytes.find(kCtrlZ) != std::string::npos || file.readToTheEnd();
    const bool captionOn = readIn(bytes, design, onCaptionSwitch, notes, folder, restKnown);
    // A texture that cannot be drawn fails the open, naming the texture.
    if (loadTexture && !design.texture.empty()) {
        TextureCache::load(design.texture);
    }
    return captionOn;
}

} // namespace tessaly
