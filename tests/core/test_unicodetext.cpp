/*
 * Checks how text is split into the characters a reader sees, how many cells they fill, where a
 * text may be cut, where its UTF-8 breaks, and what a character is called. Hand-picked scripts and
 * emoji come first, then Windows-1252 pairs exhaustively. The tests share no state and can run in
 * any order.
 */
#include "core/base/unicodetext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessaly {
namespace {

/// A text, the characters a reader sees in it, and its width in character cells.
struct TextCase {
    const char* name;
    std::string text;
    std::size_t clusters;
    // Independent of the cluster count: a lone combining mark is one cluster of no cells, while a
    // wide character is one cluster of two.
    int64_t cells;
};

TEST(UnicodeText, ClustersAndCells) {
    // In the emoji row, three narrow characters of one cell and a thumbs-up of two give 5 cells in
    // 4 clusters. In the format row, the two invisible marks count as clusters but add no cells.
    const std::vector<TextCase> cases = {
        {"Empty", "", 0, 0},
        {"Latin", "text", 4, 4},
        {"Windows1252Symbols", "\u20ac\u00a9\u00ad\u2122", 4, 4}, // soft hyphen counts too
        {"Cyrillic", "\u041a\u0443\u043f\u0438\u0442\u044c", 6, 6},
        {"JapaneseWide", "\u8cfc\u5165", 2, 4},
        {"FullwidthLatin", "\uff21\uff22", 2, 4},
        {"Arabic", "\u0634\u0631\u0627\u0621", 4, 4},
        {"EmojiTwoCells", "OK \U0001F44D", 4, 5},
        {"CombiningMarkJoinsItsBase", "e\u0301a", 2, 2},
        {"LoneCombiningMark", "\u0301", 1, 0},
        {"SkinToneIsOneEmoji", "\U0001F44D\U0001F3FD", 1, 2},
        {"FamilyJoinedIsOneEmoji", "\U0001F468\u200D\U0001F469\u200D\U0001F467", 1, 2},
        {"FlagIsOneEmoji", "\U0001F1E9\U0001F1EA", 1, 2},
        {"TextHeartMadeEmoji", "\u2764\uFE0F", 1, 2},
        {"TextHeartAlone", "\u2764", 1, 1},
        {"KeycapIsOneEmoji", "1\uFE0F\u20E3", 1, 2},
        {"FormatCharacters", "a\u200Eb\u2067", 4, 2},
        {"DevanagariSyllable", "\u0915\u093F", 1, 1},
        {"ThaiStackedMarks", "\u0E01\u0E34\u0E48", 1, 1},
        {"HangulJamo", "\u1100\u1161\u11A8", 1, 2},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(graphemeStarts(c.text).size(), c.clusters) << c.name;
        EXPECT_EQ(captionCells(c.text), c.cells) << c.name;
    }
}

// Every Windows-1252 caption is drawn and placed as before: each character is a cluster
// of its own and one cell, whatever its neighbour (a caption never holds a CR).
TEST(UnicodeText, EveryWindows1252PairIsTwoCharactersOfOneCellEach) {
    // The counters are int because an 8-bit one would wrap before reaching 256 and the loop would
    // never end.
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            // Unicode joins CR and LF into a single cluster, which would break the count of two.
            if (a == '\r' || b == '\r') {
                continue;
            }
            // The braces build a string of exactly two bytes, so a zero byte is tested like the
            // others instead of ending the text.
            const std::string pair =
                cp1252ToUtf8(std::string{static_cast<char>(a), static_cast<char>(b)});
            ASSERT_EQ(graphemeStarts(pair).size(), 2u) << a << " " << b;
            ASSERT_EQ(captionCells(pair), 2) << a << " " << b;
        }
    }
}

TEST(UnicodeText, FirstClustersNeverCutsACharacterInHalf) {
    // Two code points of four bytes each, yet one cluster: asking for one must return all eight
    // bytes.
    const std::string thumbs = "\U0001F44D\U0001F3FD";
    EXPECT_EQ(firstClusters(thumbs + "x", 1), thumbs);
    EXPECT_EQ(firstClusters("e\u0301\u0915\u093F!", 2), "e\u0301\u0915\u093F");
    EXPECT_EQ(firstClusters("ab", 5), "ab");
    EXPECT_EQ(firstClusters(std::string(100, 'w'), 79), std::string(79, 'w'));
    EXPECT_EQ(firstCharacters("\u5fae\u8f6f\u96c5\u9ed1", 2), "\u5fae\u8f6f");
    EXPECT_EQ(firstCharacters("ab", 31), "ab");
}

TEST(UnicodeText, FirstMalformed) {
    struct Case {
        std::string text;
        std::optional<std::size_t> offset;
    };
    const std::vector<Case> cases = {
        {"plain", std::nullopt}, {"\u041a\U0001F44D", std::nullopt},
        {"ab\xff", 2},           {"a\xc3", 1}, // cut
        {"\xc0\xaf", 0},                       // overlong
        {"x\xed\xa0\x80", 1},                  // surrogate
        {"\xf4\x90\x80\x80", 0},               // beyond U+10FFFF
        {"ok\x80tail", 2},                     // stray continuation byte
    };
    for (const Case& c : cases) {
        const std::optional<Utf8Char> bad = firstMalformed(c.text);
        // Stops the test on a mismatch, so the expected offset is read below only when it exists.
        ASSERT_EQ(bad.has_value(), c.offset.has_value()) << c.text;
        if (bad) {
            EXPECT_EQ(bad->offset, *c.offset) << c.text;
        }
    }
}

TEST(UnicodeText, CharacterNames) {
    EXPECT_EQ(characterName(0x1F44D), "U+1F44D THUMBS UP SIGN");
    EXPECT_EQ(characterName(0x041A), "U+041A CYRILLIC CAPITAL LETTER KA");
    EXPECT_EQ(characterName(0xE000), "U+E000"); // private use: no name
}

} // namespace
} // namespace tessaly
