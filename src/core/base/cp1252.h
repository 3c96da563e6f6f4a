#pragma once
// Windows-1252, the 8-bit character set of button files and of every text field of the
// design. Conversion to Unicode happens only at the edges: the window's text boxes
// (UTF-8 from and to the toolkit) and the glyph lookup of the caption.
//
// Mapping choices:
// - The five bytes Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to
//   the C1 control code points of the same value (U+0081 ...), as Windows'
//   MultiByteToWideChar does. So every byte has a Unicode form and any byte string
//   survives cp1252ToUtf8 followed by utf8ToCp1252 unchanged.
// - A code point with no Windows-1252 form (for example U+0100, U+20BD or an emoji)
//   becomes one '?', the replacement Windows' own conversion writes; so do the C1
//   controls whose bytes carry printable characters in Windows-1252 (U+0080, U+0082 ...)
//   and every malformed UTF-8 sequence (each maximal invalid subsequence gives one '?').
//   A user who types such a character sees a '?' in the caption, which is what the
//   saved button file will also hold.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessaly {

/// The Unicode code point of one Windows-1252 byte; defined for all 256 bytes.
char32_t cp1252ToUnicode(uint8_t byte);

/// The Windows-1252 byte of a code point, or '?' when it has none.
uint8_t unicodeToCp1252(char32_t codePoint);

/// Windows-1252 bytes to UTF-8; never fails.
std::string cp1252ToUtf8(std::string_view bytes);

/// UTF-8 to Windows-1252 bytes; characters without a Windows-1252 form and malformed
/// sequences become '?'. Never fails.
std::string utf8ToCp1252(std::string_view utf8);

/// One character of UTF-8 text.
struct Utf8Char {
    char32_t codePoint = 0; ///< 0 when not valid
    std::size_t length = 1; ///< its bytes; for a malformed sequence the maximal invalid part
    bool valid = false;
    std::size_t offset = 0; ///< where it starts in the text
};

/// The character at utf8[i] (i < utf8.size()). Overlong forms, surrogates, code points
/// above U+10FFFF and cut sequences are not valid; each maximal invalid subsequence is
/// taken as one.
Utf8Char decodeUtf8(std::string_view utf8, std::size_t i);

/// UTF-8 to Windows-1252 bytes with no replacement, for text that must arrive exactly
/// (the command line's): empty when a character has no Windows-1252 form or a sequence
/// is malformed; refused (when given) then holds the first such character, its offset
/// in utf8 included.
std::optional<std::string> utf8ToCp1252Exact(std::string_view utf8, Utf8Char* refused = nullptr);

} // namespace tessaly
