#include "core/files/buttonfile.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <utility>

#include "core/base/atomicfile.h"
#include "core/base/cp1252.h"
#include "core/base/error.h"
#include "core/base/errortext.h"
#include "core/base/inputfile.h"
#include "core/base/unicodetext.h"
#include "core/files/designfields.h"
#include "core/render/texturecache.h"

namespace tessaly {

namespace {

namespace fs = std::filesystem;

constexpr char kCR = 13;
constexpr char kLF = 10;
constexpr char kCtrlZ = 26;
constexpr std::size_t kMaxToken = 32; // bytes of a number token that are converted
constexpr std::size_t kMaxKey = 64;   // bytes of an extended line's key

/// Converts a number token: optional sign and decimal digits within 32 bits, or "$" and
/// hexadecimal digits with at most eight significant ones (the 32-bit pattern).
std::optional<int32_t> convertToken(std::string_view token) {
    if (token.empty()) {
        return std::nullopt;
    }
    if (token.front() == '$') {
        token.remove_prefix(1);
        if (token.empty()) {
            return std::nullopt;
        }
        uint32_t value = 0;
        int significant = 0;
        for (const char c : token) {
            int digit = 0;
            if (c >= '0' && c <= '9') {
                digit = c - '0';
            } else if (c >= 'a' && c <= 'f') {
                digit = c - 'a' + 10;
            } else if (c >= 'A' && c <= 'F') {
                digit = c - 'A' + 10;
            } else {
                return std::nullopt;
            }
            if (significant > 0 || digit != 0) {
                if (++significant > 8) {
                    return std::nullopt;
                }
            }
            value = (value << 4) | static_cast<uint32_t>(digit);
        }
        return static_cast<int32_t>(value);
    }
    bool negative = false;
    if (token.front() == '+' || token.front() == '-') {
        negative = token.front() == '-';
        token.remove_prefix(1);
        if (token.empty()) {
            return std::nullopt;
        }
    }
    constexpr int64_t kLimit = int64_t{1} << 31; // magnitude of the smallest value
    int64_t magnitude = 0;
    for (const char c : token) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > kLimit) {
            return std::nullopt; // at most 32 digits, so this never overflows first
        }
    }
    const int64_t value = negative ? -magnitude : magnitude;
    if (value > int64_t{INT32_MAX}) {
        return std::nullopt;
    }
    return static_cast<int32_t>(value);
}

constexpr std::size_t kChunk = 16 * 1024; // bytes taken from the source at a time

/// The next chunk of a file's bytes; an empty view at the end of the file.
using NextChunk = std::function<std::string_view()>;

/// The reader over a file's bytes, taken chunk by chunk as the reads need them. End of
/// data is the end of the bytes or the first Ctrl-Z; nothing past it is ever looked at.
/// Needing a chunk that starts at or beyond byte ButtonFile::kMaxReadBytes throws (in
/// memory, where the chunk is all the bytes: needing a byte beyond them).
class LineReader {
public:
    /// Over bytes taken chunk by chunk from a file.
    explicit LineReader(NextChunk next) : next_(std::move(next)) {}

    /// Over bytes all in memory: one view, the same end of data and the same limit.
    explicit LineReader(std::string_view bytes) : ended_(true) {
        bytes = bytes.substr(0, ButtonFile::kMaxReadBytes + 1);
        bytes = bytes.substr(0, bytes.find(kCtrlZ));
        beyondLimit_ = bytes.size() > ButtonFile::kMaxReadBytes;
        view_ = bytes.substr(0, ButtonFile::kMaxReadBytes);
    }

    /// Moves past the next line end (CR, and one LF directly after it), or to the end.
    void skipLine() {
        bool sawLf = false;
        while (!atEnd()) {
            const std::string_view rest = view_.substr(pos_);
            const std::size_t cr = rest.find(kCR);
            if (cr == std::string_view::npos) {
                sawLf = sawLf || rest.find(kLF) != std::string_view::npos;
                pos_ = view_.size();
                continue;
            }
            pos_ += cr + 1;
            if (!atEnd() && view_[pos_] == kLF) {
                ++pos_;
            }
            return;
        }
        lfLineEnds_ = lfLineEnds_ || sawLf;
    }

    /// Skips bytes 0 to 32, then converts a token of at most 32 bytes ending before the
    /// next byte 0 to 32. 0 at the end of data. The rest of the line stays unread.
    int32_t readInteger() {
        const std::string token = takeToken();
        if (token.empty()) {
            return 0;
        }
        const std::optional<int32_t> value = convertToken(token);
        if (!value) {
            throw Error(kInvalidNumericInput);
        }
        return *value;
    }

    /// All bytes up to the next CR or the end of data; the CR stays unread.
    std::string readText() {
        std::string text;
        while (!atEnd()) {
            const std::string_view rest = view_.substr(pos_);
            const std::size_t cr = rest.find(kCR);
            text.append(rest.substr(0, cr));
            if (cr != std::string_view::npos) {
                pos_ += cr;
                break;
            }
            pos_ = view_.size();
        }
        return text;
    }

    /// Moves past a text line's bytes as readText() does, keeping none of them.
    void skipText() {
        while (!atEnd()) {
            const std::size_t cr = view_.find(kCR, pos_);
            if (cr != std::string_view::npos) {
                pos_ = cr;
                return;
            }
            pos_ = view_.size();
        }
    }

    /// Moves past a number line's token as readInteger() does, without converting it.
    void skipInteger() { takeToken(); }

    /// What the start of a line after the twenty is.
    enum class KeyLine {
        Key,   ///< an extended line: its key and "=" were taken
        End,   ///< the end of data: the design ends with the line before
        Other, ///< anything else (an empty line, junk, a long key): it ends the design
    };

    /// An extended line's key and its "=": at most kMaxKey bytes of lower-case letters,
    /// digits and hyphens, then "=". At anything else the bytes looked at are passed for
    /// good.
    KeyLine takeKey(std::string& key) {
        key.clear();
        if (atEnd()) {
            return KeyLine::End;
        }
        while (!atEnd()) {
            const char c = view_[pos_];
            if (c == '=') {
                ++pos_;
                return key.empty() ? KeyLine::Other : KeyLine::Key;
            }
            const bool keyByte = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
            if (!keyByte || key.size() == kMaxKey) {
                return KeyLine::Other;
            }
            key.push_back(c);
            ++pos_;
        }
        return KeyLine::Other;
    }

    /// From here on the reads are of the extended lines: a read beyond the limit says so.
    void enterExtended() { extended_ = true; }

    /// In memory only: the position of the next byte, and the data from a position on.
    std::size_t position() const { return pos_; }
    std::string_view dataFrom(std::size_t position) const { return view_.substr(position); }
    /// In memory only: bytes follow the limit, beyond the data dataFrom() gives.
    bool beyondLimit() const { return beyondLimit_; }

    /// A line end searched for by skipLine() was not found before the end of data, and
    /// LF bytes were passed on the way: the file's lines end in LF alone.
    bool lfLineEnds() const { return lfLineEnds_; }

private:
    static bool isBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

    /// Skips blanks, then takes at most kMaxToken bytes up to the next blank; empty at
    /// the end of data.
    std::string takeToken() {
        while (!atEnd() && isBlank(view_[pos_])) {
            ++pos_;
        }
        std::string token;
        while (token.size() < kMaxToken && !atEnd() && !isBlank(view_[pos_])) {
            token.push_back(view_[pos_++]);
        }
        return token;
    }

    bool atEnd() { return pos_ >= view_.size() && !nextChunk(); }

    [[noreturn]] void tooLong() const {
        throw Error(extended_ ? extendedTooLongText(ButtonFile::kMaxReadBytes)
                              : designTooLongText(ButtonFile::kMaxReadBytes));
    }

    bool nextChunk() {
        if (ended_) {
            if (beyondLimit_) {
                tooLong();
            }
            return false;
        }
        consumed_ += view_.size();
        view_ = next_();
        pos_ = 0;
        const std::size_t ctrlZ = view_.find(kCtrlZ);
        if (ctrlZ != std::string_view::npos) {
            view_ = view_.substr(0, ctrlZ);
            ended_ = true;
        } else if (view_.empty()) {
            ended_ = true;
        }
        if (view_.empty()) {
            return false;
        }
        if (consumed_ >= ButtonFile::kMaxReadBytes) {
            tooLong();
        }
        return true;
    }

    NextChunk next_;
    std::string_view view_;    ///< the current chunk, up to a Ctrl-Z in it
    std::size_t pos_ = 0;      ///< next byte of view_
    std::size_t consumed_ = 0; ///< bytes of the chunks before view_
    bool ended_ = false;
    bool beyondLimit_ = false; ///< in memory: data follows the limit
    bool lfLineEnds_ = false;
    bool extended_ = false; ///< past the twenty lines
};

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

void checkStorable(const std::string& text, std::string_view what) {
    if (text.find_first_of(std::string_view("\r\x1a", 2)) != std::string::npos) {
        throw Error(unstorableText(std::string(what).c_str()));
    }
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

/// Whether path is absolute.
bool isAbsolute(std::string_view path) {
    return !path.empty() && path.front() == '/';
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

/// The folder part of path ("" for a name without one, "/" for a file in the root).
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return "";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

/// path made whole from the working folder when it is relative; nothing else changes
/// ("." stands for the working folder itself).
std::string wholePath(const std::string& path) {
    if (isAbsolute(path)) {
        return path;
    }
    std::error_code error;
    const std::string cwd = fs::current_path(error).string();
    if (error) {
        return path;
    }
    return path.empty() || path == "." ? cwd : cwd + "/" + path;
}

/// What follows folder in path when path begins with folder's text and a slash; the
/// kernel resolves folder + "/" + the rest exactly as it resolves path, whatever links,
/// "." or ".." either holds. Empty when path does not begin so.
std::string rest(const std::string& path, const std::string& folder) {
    if (folder.empty() || path.compare(0, folder.size(), folder) != 0 ||
        (folder.back() != '/' && (path.size() == folder.size() || path[folder.size()] != '/'))) {
        return {};
    }
    const std::size_t start = path.find_first_not_of('/', folder.size());
    return start == std::string::npos ? std::string() : path.substr(start);
}

/// The texture path as the file stores it: relative to the file's folder when it lies
/// below it, absolute otherwise (as held when there is no folder to compare with). Never
/// tidied as text: "link/../t.png" is not "t.png" when link is a symbolic link, so the
/// path keeps the form it has, and is only ever resolved by the file system.
std::string storedPath(const std::string& path, const std::string& folder) {
    if (folder.empty() && !isAbsolute(path)) {
        return path;
    }
    const std::string base = wholePath(folder);
    const std::string full = wholePath(path);
    if (std::string below = rest(full, base); !below.empty()) {
        return below;
    }
    // Below it once both are resolved (the folder or the picture named through a link).
    std::error_code error;
    const fs::path realBase = fs::canonical(base, error);
    if (!error) {
        const fs::path realFull = fs::canonical(full, error);
        if (!error) {
            if (std::string below = rest(realFull.string(), realBase.string()); !below.empty()) {
                return below;
            }
        }
    }
    return full;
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
