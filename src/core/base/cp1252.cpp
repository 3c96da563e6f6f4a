#include "core/base/cp1252.h"

#include <array>

namespace tessaly {

namespace {

// Code points of bytes 0x80..0x9F; the five undefined bytes keep their own value.
constexpr std::array<char32_t, 32> kHighControls{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 0x98
};

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        // Every Windows-1252 code point lies in the Basic Multilingual Plane.
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

bool isContinuation(uint8_t b) {
    return (b & 0xC0) == 0x80;
}

Utf8Char decodeCharacter(std::string_view utf8, std::size_t i) {
    const std::size_t n = utf8.size();
    const uint8_t lead = static_cast<uint8_t>(utf8[i]);
    if (lead < 0x80) {
        return {lead, 1, true};
    }
    // Length and the allowed range of the first continuation byte (which rules out
    // overlong forms, surrogates and code points above U+10FFFF).
    std::size_t length = 0;
    uint8_t lo = 0x80;
    uint8_t hi = 0xBF;
    char32_t cp = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
        lo = lead == 0xE0 ? 0xA0 : 0x80;
        hi = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07;
        lo = lead == 0xF0 ? 0x90 : 0x80;
        hi = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return {0, 1, false}; // stray continuation byte or invalid lead byte
    }
    std::size_t used = 1;
    for (; used < length; ++used) {
        if (i + used >= n) {
            return {0, used, false};
        }
        const uint8_t b = static_cast<uint8_t>(utf8[i + used]);
        const bool inRange = used == 1 ? (b >= lo && b <= hi) : isContinuation(b);
        if (!inRange) {
            return {0, used, false};
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    return {cp, used, true};
}

} // namespace

Utf8Char decodeUtf8(std::string_view utf8, std::size_t i) {
    Utf8Char c = decodeCharacter(utf8, i);
    c.offset = i;
    return c;
}

char32_t cp1252ToUnicode(uint8_t byte) {
    if (byte >= 0x80 && byte <= 0x9F) {
        return kHighControls[byte - 0x80];
    }
    return byte;
}

uint8_t unicodeToCp1252(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
        return static_cast<uint8_t>(cp);
    }
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == cp) {
            return static_cast<uint8_t>(0x80 + i);
        }
    }
    return '?';
}

std::string cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char c : bytes) {
        appendUtf8(out, cp1252ToUnicode(static_cast<uint8_t>(c)));
    }
    return out;
}

std::string utf8ToCp1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const Utf8Char c = decodeUtf8(utf8, i);
        out.push_back(c.valid ? static_cast<char>(unicodeToCp1252(c.codePoint)) : '?');
        i += c.length;
    }
    return out;
}

std::optional<std::string> utf8ToCp1252Exact(std::string_view utf8, Utf8Char* refused) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const Utf8Char c = decodeUtf8(utf8, i);
        const uint8_t byte = c.valid ? unicodeToCp1252(c.codePoint) : uint8_t('?');
        if (!c.valid || (byte == '?' && c.codePoint != U'?')) {
            if (refused != nullptr) {
                *refused = c;
            }
            return std::nullopt;
        }
        out.push_back(static_cast<char>(byte));
        i += c.length;
    }
    return out;
}

} // namespace tessaly
