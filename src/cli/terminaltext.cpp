#include "cli/terminaltext.h"

#include <clocale>
#include <cstdio>
#include <cstring>

#include "core/cp1252.h"

namespace tessaly::cli {

std::string TerminalText::escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    char buffer[16];
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
            ++i;
        } else if (c == '\t' || c == '\n' || c == '\r') {
            out += c == '\t' ? "\\t" : c == '\n' ? "\\n" : "\\r";
            ++i;
        } else if (c < 0x80) {
            std::snprintf(buffer, sizeof buffer, "\\x%02X", c);
            out += buffer;
            ++i;
        } else if (const Utf8Char u = decodeUtf8(text, i); !u.valid) {
            std::snprintf(buffer, sizeof buffer, "\\x%02X", c);
            out += buffer;
            ++i;
        } else if (u.codePoint < 0xA0) {
            std::snprintf(buffer, sizeof buffer, "\\u%04X", static_cast<unsigned>(u.codePoint));
            out += buffer;
            i += u.length;
        } else {
            out.append(text.substr(i, u.length));
            i += u.length;
        }
    }
    return out;
}

std::string TerminalText::systemReason(int error) {
    // Only the messages' language: numbers and character classes stay those of the C
    // locale. Messages are written from the main thread only.
    [[maybe_unused]] static const bool localised = std::setlocale(LC_MESSAGES, "") != nullptr;
    return std::strerror(error);
}

} // namespace tessaly::cli
