#include "core/buttonfile.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "core/atomicfile.h"
#include "core/error.h"
#include "core/errortext.h"
#include "core/inputfile.h"

namespace tessaly {

namespace {

constexpr char kCR = 13;
constexpr char kLF = 10;
constexpr char kCtrlZ = 26;
constexpr std::size_t kMaxToken = 32; // bytes of a number token that are converted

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

    bool nextChunk() {
        if (ended_) {
            if (beyondLimit_) {
                throw Error(designTooLongText(ButtonFile::kMaxReadBytes));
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
            throw Error(designTooLongText(ButtonFile::kMaxReadBytes));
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
};

// The lines that hold texts; every other line holds a number.
constexpr int kCaptionLine = 9;
constexpr int kFontNameLine = 10;
constexpr int kLines = 20;

/// A field's value in the allowed range, or the text that refuses it.
int32_t checked(const LineReader& in, int32_t value, int line, const char* field, int32_t low,
                int32_t high) {
    if (value < low || value > high) {
        throw Error(in.lfLineEnds() ? kLfLineEnds : outOfRangeText(line, field, value, low, high));
    }
    return value;
}

void checkStorable(const std::string& text, const char* what) {
    if (text.find_first_of(std::string_view("\r\x1a", 2)) != std::string::npos) {
        throw Error(unstorableText(what));
    }
}

bool readFields(LineReader& in, ButtonDesign& design,
                const ButtonFile::CaptionSwitch& onCaptionSwitch) {
    // Each field is assigned as soon as its line is read and checked, so an error on a
    // later line leaves the earlier ones in the design.
    auto integer = [&in]() {
        const int32_t value = in.readInteger();
        in.skipLine();
        return value;
    };
    auto text = [&in]() {
        std::string value = in.readText();
        in.skipLine();
        return value;
    };
    auto lowByte = [](int32_t value) { return static_cast<uint8_t>(value & 0xff); };
    auto flag = [&](int32_t value) { return lowByte(value) == 1; };
    constexpr int32_t kMinSize = ButtonFile::kMinButtonSize;
    constexpr int32_t kMaxSize = ButtonFile::kMaxButtonSize;
    constexpr int32_t kMaxDepth = ButtonFile::kMaxDepth;

    design.buttonwidth =
        static_cast<uint32_t>(checked(in, integer(), 1, "button width", kMinSize, kMaxSize));
    design.buttonheight =
        static_cast<uint32_t>(checked(in, integer(), 2, "button height", kMinSize, kMaxSize));
    design.red = integer();
    design.green = integer();
    design.blue = integer();
    // Within kMaxDepth the percentage derived back (percentFromDepth) exists for every
    // height from kMinButtonSize on.
    design.depth = checked(in, integer(), 6, "depth", -kMaxDepth, kMaxDepth);
    design.light = integer();
    const bool captionOn = flag(integer());
    if (onCaptionSwitch) {
        onCaptionSwitch(captionOn);
    }
    design.buttontext = text();
    design.fontname = text();
    design.textwidth = integer();
    design.textheight = integer();
    design.textred = lowByte(integer());
    design.textgreen = lowByte(integer());
    design.textblue = lowByte(integer());
    design.texthorz = integer();
    design.textvert = integer();
    design.fontbold = flag(integer()) ? 1 : 0;
    design.fontitalic = flag(integer()) ? 1 : 0;
    design.fontunderline = flag(integer()) ? 1 : 0;
    return captionOn;
}

} // namespace

std::string ButtonFile::serialize(const ButtonDesign& design, bool captionOn) {
    checkStorable(design.buttontext, "caption");
    checkStorable(design.fontname, "font name");
    std::string out;
    out.reserve(96 + design.buttontext.size() + design.fontname.size());
    auto line = [&out](std::string_view value) {
        out.append(value);
        out.append("\r\n");
    };
    auto integer = [&line](int32_t value) { line(std::to_string(value)); };
    auto flag = [&line](bool on) { line(on ? "1" : "0"); };

    // The width and height are unsigned in the design; the file holds the signed form
    // of the same 32 bits, the only form the number reader accepts for every value.
    integer(static_cast<int32_t>(design.buttonwidth));
    integer(static_cast<int32_t>(design.buttonheight));
    integer(design.red);
    integer(design.green);
    integer(design.blue);
    integer(design.depth);
    integer(design.light);
    flag(captionOn);
    line(design.buttontext);
    line(design.fontname);
    integer(design.textwidth);
    integer(design.textheight);
    integer(design.textred);
    integer(design.textgreen);
    integer(design.textblue);
    integer(design.texthorz);
    integer(design.textvert);
    flag(design.fontbold == 1);
    flag(design.fontitalic == 1);
    flag(design.fontunderline == 1);
    return out;
}

void ButtonFile::save(const std::string& path, const ButtonDesign& design, bool captionOn) {
    const std::string bytes = serialize(design, captionOn);
    if (const auto failure = AtomicFile::write(path, bytes)) {
        throw Error(saveErrorText(*failure, path), failure->errnoValue);
    }
}

bool ButtonFile::read(std::string_view bytes, ButtonDesign& design,
                      const CaptionSwitch& onCaptionSwitch) {
    LineReader in(bytes);
    return readFields(in, design, onCaptionSwitch);
}

bool ButtonFile::open(const std::string& path, ButtonDesign& design,
                      const CaptionSwitch& onCaptionSwitch) {
    InputFile file(path);
    return read(file, design, onCaptionSwitch);
}

bool ButtonFile::read(InputFile& file, ButtonDesign& design, const CaptionSwitch& onCaptionSwitch) {
    // First the bytes the twenty lines take, read and kept chunk by chunk, so that a read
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
    for (int line = 1; line <= kLines; ++line) {
        if (line == kCaptionLine || line == kFontNameLine) {
            scan.skipText();
        } else {
            scan.skipInteger();
        }
        scan.skipLine();
    }
    return read(bytes, design, onCaptionSwitch);
}

} // namespace tessaly
