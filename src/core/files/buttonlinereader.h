#pragma once
// Reading a button file's bytes: the number tokens, and the line reader that takes the
// bytes chunk by chunk (or all in memory) up to the end of data. For the button file's own
// sources only.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/base/error.h"
#include "core/base/errortext.h"
#include "core/files/buttonfile.h"

namespace tessaly::buttonfileparts {

constexpr char kCR = 13;
constexpr char kLF = 10;
constexpr char kCtrlZ = 26;
constexpr std::size_t kMaxToken = 32; // bytes of a number token that are converted
constexpr std::size_t kMaxKey = 64;   // bytes of an extended line's key

/// Converts a number token: optional sign and decimal digits within 32 bits, or "$" and
/// hexadecimal digits with at most eight significant ones (the 32-bit pattern).
inline std::optional<int32_t> convertToken(std::string_view token) {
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

} // namespace tessaly::buttonfileparts
