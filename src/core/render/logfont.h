#pragma once
// The logical font record the caption asks for, field by field as Windows' LOGFONT.

#include <cstdint>
#include <string>

namespace tessaly {

struct LogFont {
    int32_t height = 0; ///< > 0: character cell height (ascent + descent) in pixels
    int32_t width = 0;  ///< average character width in pixels; 0: the font's own
    int32_t escapement = 0;
    int32_t orientation = 0;
    int32_t weight = 400; ///< 400 regular, 700 bold
    uint8_t italic = 0;
    uint8_t underline = 0;
    uint8_t strikeOut = 0;
    uint8_t charSet = 0;
    uint8_t outPrecision = 0;
    uint8_t clipPrecision = 0;
    uint8_t quality = 2;         ///< proof quality
    uint8_t pitchAndFamily = 18; ///< variable pitch | roman family
    std::string faceName;        ///< UTF-8; the first 31 characters count
    /// BCP 47 language tag of the text ("ja", "zh-Hans", "sr", "ar"); empty: none. It
    /// chooses among a face's regional forms and the faces fallback takes characters from.
    std::string language;

    bool operator==(const LogFont&) const = default;
};

} // namespace tessaly
