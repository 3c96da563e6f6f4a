/*
 * Checks the conversions between Windows-1252 bytes, code points and UTF-8 in both directions.
 * Loops over all 256 byte values prove that nothing is lost on the way to Unicode and back, and a
 * table pins down the irregular range 0x80..0x9F. Text that has no Windows-1252 form is tried
 * against two functions: utf8ToCp1252 puts question marks in its place, while utf8ToCp1252Exact
 * returns no string and describes the first character it could not convert.
 */
#include "core/base/cp1252.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tessaly {
namespace {

TEST(Cp1252, EveryByteRoundTripsThroughUtf8) {
    std::string all;
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never
    // end.
    for (int b = 0; b < 256; ++b) {
        // The count-and-character constructor keeps byte 0 as a string of length one; a C string
        // would be empty there.
        const std::string one(1, static_cast<char>(b));
        EXPECT_EQ(utf8ToCp1252(cp1252ToUtf8(one)), one) << "byte " << b;
        EXPECT_EQ(unicodeToCp1252(cp1252ToUnicode(static_cast<uint8_t>(b))), b) << "byte " << b;
        all += one;
    }
    // Converting all bytes in one string also checks that neighbouring sequences of one, two and
    // three bytes are split correctly.
    EXPECT_EQ(utf8ToCp1252(cp1252ToUtf8(all)), all);
}

TEST(Cp1252, BytesOutsideTheHighControlsAreLatin1) {
    for (int b = 0; b < 256; ++b) {
        // Leaves out 0x80..0x9F, where byte and code point mostly differ; the table below covers
        // that range.
        if (b < 0x80 || b > 0x9F) {
            EXPECT_EQ(cp1252ToUnicode(static_cast<uint8_t>(b)), static_cast<char32_t>(b));
        }
    }
}

struct HighByte {
    uint8_t byte;
    char32_t codePoint;
};

class Cp1252HighBytes : public ::testing::TestWithParam<HighByte> {};

TEST_P(Cp1252HighBytes, MapsBothWays) {
    const HighByte c = GetParam();
    EXPECT_EQ(cp1252ToUnicode(c.byte), c.codePoint);
    EXPECT_EQ(unicodeToCp1252(c.codePoint), c.byte);
}

// The 27 printable characters of 0x80..0x9F and the five undefined bytes, which keep
// their own value as C1 controls.
INSTANTIATE_TEST_SUITE_P(
    All, Cp1252HighBytes,
    ::testing::Values(HighByte{0x80, 0x20AC}, HighByte{0x81, 0x0081}, HighByte{0x82, 0x201A},
                      HighByte{0x83, 0x0192}, HighByte{0x84, 0x201E}, HighByte{0x85, 0x2026},
                      HighByte{0x86, 0x2020}, HighByte{0x87, 0x2021}, HighByte{0x88, 0x02C6},
                      HighByte{0x89, 0x2030}, HighByte{0x8A, 0x0160}, HighByte{0x8B, 0x2039},
                      HighByte{0x8C, 0x0152}, HighByte{0x8D, 0x008D}, HighByte{0x8E, 0x017D},
                      HighByte{0x8F, 0x008F}, HighByte{0x90, 0x0090}, HighByte{0x91, 0x2018},
                      HighByte{0x92, 0x2019}, HighByte{0x93, 0x201C}, HighByte{0x94, 0x201D},
                      HighByte{0x95, 0x2022}, HighByte{0x96, 0x2013}, HighByte{0x97, 0x2014},
                      HighByte{0x98, 0x02DC}, HighByte{0x99, 0x2122}, HighByte{0x9A, 0x0161},
                      HighByte{0x9B, 0x203A}, HighByte{0x9C, 0x0153}, HighByte{0x9D, 0x009D},
                      HighByte{0x9E, 0x017E}, HighByte{0x9F, 0x0178}));

struct Conversion {
    const char* name;
    std::string utf8;
    std::string cp1252;
};

class Cp1252FromUtf8 : public ::testing::TestWithParam<Conversion> {};

TEST_P(Cp1252FromUtf8, Converts) {
    EXPECT_EQ(utf8ToCp1252(GetParam().utf8), GetParam().cp1252);
}

// A well-formed character without a byte gives one question mark, however long it is. Malformed
// input gives one for each piece that could not be continued: E2 82 is the start of a valid
// character and counts once, but ED can't be followed by A0, so ED A0 80 gives three. U+0080 has
// no form because byte 0x80 is taken by the euro sign.
INSTANTIATE_TEST_SUITE_P(
    Cases, Cp1252FromUtf8,
    ::testing::Values(Conversion{"Ascii", "Caption 1", "Caption 1"},
                      Conversion{"Latin1",
                                 "Gr\xC3\xB6\xC3\x9F"
                                 "e \xC3\xBF",
                                 "Gr\xF6\xDF"
                                 "e \xFF"},
                      Conversion{"Euro", "5 \xE2\x82\xAC", "5 \x80"},
                      Conversion{"TradeMarkAndQuotes", "\xE2\x84\xA2\xE2\x80\x9Cx\xE2\x80\x9D",
                                 "\x99\x93x\x94"},
                      Conversion{"UndefinedByteControl", "\xC2\x81\xC2\x9D", "\x81\x9D"},
                      Conversion{"ControlWhoseByteIsEuro", "\xC2\x80", "?"},
                      Conversion{"NoWindows1252Form", "A\xC4\x80Z", "A?Z"},
                      Conversion{"Rouble", "\xE2\x82\xBD", "?"},
                      Conversion{"OutsideBmpIsOneQuestionMark", "\xF0\x9F\x98\x80!", "?!"},
                      Conversion{"TruncatedAtEnd", "a\xE2\x82", "a?"},
                      Conversion{"TruncatedBeforeAscii", "\xE2\x82x", "?x"},
                      Conversion{"StrayContinuation", "\xA9", "?"},
                      Conversion{"Overlong", "\xC0\xAF", "??"},
                      Conversion{"Surrogate", "\xED\xA0\x80", "???"},
                      Conversion{"AboveUnicode", "\xF4\x90\x80\x80", "????"},
                      Conversion{"NulKept", std::string("a\0b", 3), std::string("a\0b", 3)}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

struct ExactCase {
    const char* name;
    std::string utf8;
    std::optional<std::string> cp1252; ///< empty: refused
    std::string refused;               ///< the bytes of the character refused
    char32_t codePoint;                ///< its code point; 0 for a malformed sequence
};

class Cp1252Exact : public ::testing::TestWithParam<ExactCase> {};

TEST_P(Cp1252Exact, ConvertsOrNamesTheFirstCharacterWithoutAForm) {
    const ExactCase& c = GetParam();
    Utf8Char refused;
    // No UTF-8 character is 99 bytes long, so this value still being there after a success proves
    // that the argument was not written to.
    refused.length = 99;
    EXPECT_EQ(utf8ToCp1252Exact(c.utf8, &refused), c.cp1252);
    if (c.cp1252) {
        EXPECT_EQ(refused.length, 99u) << "untouched";
        return;
    }
    // Offset and length are in bytes. For A, C4 80, Z, E2 82 BD the refused character is at offset
    // 1 with length 2; the second one without a form, at offset 4, is not reported.
    EXPECT_EQ(c.utf8.substr(refused.offset, refused.length), c.refused);
    // Zero can mark a malformed sequence because NUL itself has a Windows-1252 form and is never
    // the character refused.
    EXPECT_EQ(refused.valid, c.codePoint != 0);
    EXPECT_EQ(refused.codePoint, c.codePoint);
}

// A real question mark converts, which the replacing function's output can't tell from a lost
// character. For the surrogate only ED is reported, matching the first of its three question marks
// above.
INSTANTIATE_TEST_SUITE_P(
    Cases, Cp1252Exact,
    ::testing::Values(
        ExactCase{"QuestionMarkItself", "Why?", "Why?", "", 0},
        ExactCase{"Latin1AndEuro", "\xC3\xB6 \xE2\x82\xAC", "\xF6 \x80", "", 0},
        ExactCase{"UndefinedByteControl", "\xC2\x81", "\x81", "", 0},
        ExactCase{"NoWindows1252Form", "A\xC4\x80Z\xE2\x82\xBD", std::nullopt, "\xC4\x80", 0x100},
        ExactCase{"ControlWhoseByteIsEuro", "\xC2\x80", std::nullopt, "\xC2\x80", 0x80},
        ExactCase{"OutsideBmp", "ok \xF0\x9F\x98\x80", std::nullopt, "\xF0\x9F\x98\x80", 0x1F600},
        ExactCase{"Truncated", "a\xE2\x82", std::nullopt, "\xE2\x82", 0},
        ExactCase{"StrayContinuation", "x\xA9", std::nullopt, "\xA9", 0},
        ExactCase{"Surrogate", "\xED\xA0\x80", std::nullopt, "\xED", 0},
        ExactCase{"Empty", "", "", "", 0}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// Each byte goes through its code point: 0x80 is U+20AC and takes three bytes, 0x9F is U+0178 and
// becomes C5 B8, and the undefined 0x81 stays U+0081, or C2 81.
TEST(Cp1252, ToUtf8EncodesEachByte) {
    EXPECT_EQ(cp1252ToUtf8("\x80"), "\xE2\x82\xAC");
    EXPECT_EQ(cp1252ToUtf8("\x81"), "\xC2\x81");
    EXPECT_EQ(cp1252ToUtf8("\xE9t\xE9"), "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(cp1252ToUtf8("\x9F"), "\xC5\xB8");
    EXPECT_EQ(cp1252ToUtf8(""), "");
}

} // namespace
} // namespace tessaly
