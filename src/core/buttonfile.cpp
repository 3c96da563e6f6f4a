#include "core/buttonfile.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "core/atomicfile.h"
#include "core/error.h"
#include "core/errortext.h"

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

/// The reader over a file's bytes. End of data is the end of the bytes or the first
/// Ctrl-Z; nothing past it is ever looked at.
class LineReader {
public:
    explicit LineReader(std::string_view bytes) : data_(bytes.substr(0, bytes.find(kCtrlZ))) {}

    /// Moves past the next line end (CR, and one LF directly after it), or to the end.
    void skipLine() {
        while (pos_ < data_.size() && data_[pos_] != kCR) {
            ++pos_;
        }
        if (pos_ < data_.size()) {
            ++pos_;
            if (pos_ < data_.size() && data_[pos_] == kLF) {
                ++pos_;
            }
        }
    }

    /// Skips bytes 0 to 32, then converts a token of at most 32 bytes ending before the
    /// next byte 0 to 32. 0 at the end of data. The rest of the line stays unread.
    int32_t readInteger() {
        while (pos_ < data_.size() && isBlank(data_[pos_])) {
            ++pos_;
        }
        if (pos_ >= data_.size()) {
            return 0;
        }
        const std::size_t start = pos_;
        while (pos_ < data_.size() && !isBlank(data_[pos_]) && pos_ - start < kMaxToken) {
            ++pos_;
        }
        const std::optional<int32_t> value = convertToken(data_.substr(start, pos_ - start));
        if (!value) {
            throw Error(kInvalidNumericInput);
        }
        return *value;
    }

    /// All bytes up to the next CR or the end of data; the CR stays unread.
    std::string readText() {
        const std::size_t start = pos_;
        while (pos_ < data_.size() && data_[pos_] != kCR) {
            ++pos_;
        }
        return std::string(data_.substr(start, pos_ - start));
    }

private:
    static bool isBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

    std::string_view data_;
    std::size_t pos_ = 0;
};

/// A field's value in the allowed range, or the English text that refuses it.
int32_t checked(int32_t value, int line, const char* field, int32_t low, int32_t high) {
    if (value < low || value > high) {
        throw Error("Line " + std::to_string(line) + ": " + field + " " + std::to_string(value) +
                    " is outside the allowed range " + std::to_string(low) + " to " +
                    std::to_string(high));
    }
    return value;
}

void checkStorable(const std::string& text, const char* what) {
    if (text.find_first_of(std::string_view("\r\x1a", 2)) != std::string::npos) {
        throw Error(std::string("The ") + what +
                    " contains a carriage return or Ctrl-Z character, which a button file "
                    "cannot hold; the design was not saved");
    }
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
        throw Error(failure->stage == AtomicFile::Stage::Create
                        ? pathErrorText(failure->errnoValue, path)
                        : fileErrorText(failure->errnoValue));
    }
}

bool ButtonFile::read(std::string_view bytes, ButtonDesign& design,
                      const CaptionSwitch& onCaptionSwitch) {
    LineReader in(bytes);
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

    design.buttonwidth = static_cast<uint32_t>(
        checked(integer(), 1, "button width", kMinButtonSize, kMaxButtonSize));
    design.buttonheight = static_cast<uint32_t>(
        checked(integer(), 2, "button height", kMinButtonSize, kMaxButtonSize));
    design.red = integer();
    design.green = integer();
    design.blue = integer();
    // Within kMaxDepth the percentage derived back (percentFromDepth) exists for every
    // height 1 to kMaxButtonSize.
    design.depth = checked(integer(), 6, "depth", -kMaxDepth, kMaxDepth);
    design.light = integer();
    const bool captionOn = flag(integer());
    if (onCaptionSwitch) {
        onCaptionSwitch(captionOn);
    }
    design.buttontext = text();
    design.fontname = text();
    design.textwidth = checked(integer(), 11, "caption width", -kMaxCaptionSize, kMaxCaptionSize);
    design.textheight = checked(integer(), 12, "caption height", -kMaxCaptionSize, kMaxCaptionSize);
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

bool ButtonFile::open(const std::string& path, ButtonDesign& design,
                      const CaptionSwitch& onCaptionSwitch) {
    // O_NONBLOCK only so that opening a FIFO cannot hang; reads below block as usual.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        throw Error(pathErrorText(errno, path));
    }
    std::string bytes;
    int error = 0;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        error = errno;
    } else if (S_ISDIR(info.st_mode)) {
        error = EISDIR;
    } else {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0) {
            ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        }
        // Everything up to the first Ctrl-Z: the reader never looks further.
        char buffer[65536];
        for (;;) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got < 0) {
                if (errno == EINTR) {
                    continue;
                }
                error = errno;
                break;
            }
            if (got == 0) {
                break;
            }
            const std::string_view chunk(buffer, static_cast<std::size_t>(got));
            const std::size_t end = chunk.find(kCtrlZ);
            bytes.append(chunk.substr(0, end));
            if (end != std::string_view::npos) {
                break;
            }
        }
    }
    ::close(fd);
    if (error != 0) {
        throw Error(fileErrorText(error));
    }
    return read(bytes, design, onCaptionSwitch);
}

} // namespace tessaly
