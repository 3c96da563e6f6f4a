#include "cli/terminaltext.h"

#include <clocale>
#include <cstdio>
#include <cstring>

#include "core/base/cp1252.h"

namespace tessaly::cli {
namespace {

/// The embeddings, overrides and isolates of Unicode's bidirectional algorithm, and its
/// invisible strong marks (left-to-right, right-to-left, Arabic letter): a name holding
/// one would reorder the rest of the line on the terminal ("txt.exe" shown as "exe.txt").
bool isBidiControl(char32_t c) {
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E ||
           c == 0x200F || c == 0x061C;
}

} // namespace

std::string TerminalText::escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    char buffer[16];
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\\') {
            // Doubled, so that an escape written here never reads like a name's own text.
            out += "\\\\";
            ++i;
        } else if (c >= 0x20 && c < 0x7F) {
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
        } else if (u.codePoint < 0xA0 || isBidiControl(u.codePoint)) {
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
