// Captions in every script: shaped glyphs against HarfBuzz's own hb-shape and FriBidi's
// fribidi commands over the same font files, the drawn picture against a reference, the
// characters no face has, colour glyphs in the pressed look, and classic captions against
// the pixels of the drawing before shaping. Every font is a file in tests/data, so the
// results are the same on every machine.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/base/cp1252.h"
#include "core/export/pngwriter.h"
#include "core/render/fonttextrenderer.h"
#include "core/render/textitemiser.h"
#include "exportdecode.h"
#include "support/classiccaptions.h"
#include "support/scriptscene.h"
#include "support/testfiles.h"

namespace tessaly {
namespace {

using testing::readAll;

const std::string kData = TESSALY_TEST_FONTS;

FontTextRenderer& sceneFonts() {
    static FontTextRenderer renderer(testing::scriptSceneFonts(kData));
    return renderer;
}

LogFont arial(int32_t height, int32_t width = 0, int32_t weight = 400) {
    LogFont f;
    f.faceName = "Arial";
    f.height = height;
    f.width = width;
    f.weight = weight;
    return f;
}

/// Standard output of a command (its arguments single-quoted for the shell).
std::string run(const std::vector<std::string>& args) {
    std::string command;
    for (const std::string& a : args) {
        std::string quoted = "'";
        for (const char c : a) {
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        }
        command += quoted + "' ";
    }
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        std::array<char, 4096> chunk{};
        std::size_t n = 0;
        while ((n = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0) {
            out.append(chunk.data(), n);
        }
        ::pclose(pipe);
    }
    return out;
}

/// hb-shape's glyphs as "id=cluster@dx,dy+advance|..." in visual order: the font at
/// ppem pixels per em (scale ppem x 64, so positions are 26.6 pixels), features as given;
/// clusters (code point indices) shifted by first.
std::string hbShape(const std::string& file, int32_t ppem, const std::string& text,
                    std::size_t first, const std::string& features = "") {
    std::vector<std::string> args{"hb-shape", "--no-glyph-names",
                                  "--font-size=" + std::to_string(ppem * 64)};
    if (!features.empty()) {
        args.push_back("--features=" + features);
    }
    args.push_back(file);
    args.push_back(text);
    std::string out = run(args);
    while (!out.empty() && (out.back() == '\n' || out.back() == ']')) {
        out.pop_back();
    }
    if (!out.empty() && out.front() == '[') {
        out.erase(0, 1);
    }
    std::string result;
    std::istringstream glyphs(out);
    for (std::string g; std::getline(glyphs, g, '|');) {
        const std::size_t eq = g.find('=');
        std::size_t end = eq + 1;
        while (end < g.size() && g[end] >= '0' && g[end] <= '9') {
            ++end;
        }
        const std::size_t cluster = std::stoul(g.substr(eq + 1, end - eq - 1));
        std::string rest = g.substr(end);
        if (rest.rfind('@', 0) != 0) {
            rest = "@0,0" + rest;
        }
        if (!result.empty()) {
            result += '|';
        }
        result += g.substr(0, eq) + "=" + std::to_string(cluster + first) + rest;
    }
    return result;
}

/// Our shaped glyphs from one font file, in the same notation.
std::string ours(const std::vector<FontTextRenderer::ShapedGlyph>& glyphs,
                 const std::string& file) {
    std::string result;
    for (const auto& g : glyphs) {
        if (g.file != file) {
            continue;
        }
        if (!result.empty()) {
            result += '|';
        }
        result += std::to_string(g.id) + "=" + std::to_string(g.cluster) + "@" +
                  std::to_string(g.xOffset) + "," + std::to_string(g.yOffset) + "+" +
                  std::to_string(g.xAdvance);
    }
    return result;
}

// ---- HarfBuzz's hb-shape as the oracle ------------------------------------------------

struct OracleCase {
    const char* name;
    const char* text;
    /// The runs of the caption, each shaped by one face, with the code point index each
    /// starts at, in visual order from left to right.
    struct Part {
        const char* file; ///< below tests/data
        const char* text;
        std::size_t first;
    };
    std::vector<Part> parts;
    const char* features = ""; ///< hb-shape's --features; classic captions turn kern, liga off
};

class HbShapeOracle : public ::testing::TestWithParam<OracleCase> {};

TEST_P(HbShapeOracle, SameGlyphsClustersAndPositions) {
    const OracleCase& c = GetParam();
    FontTextRenderer& r = sceneFonts();
    const LogFont font = arial(30);
    const auto glyphs = r.shape(c.text, font);
    // Face by face: our glyphs from that face in visual order, and hb-shape's for the
    // parts of that face in visual order.
    std::map<std::string, std::string> expected;
    for (const OracleCase::Part& p : c.parts) {
        const std::string file = kData + "/" + p.file;
        int32_t ppem = 0;
        for (const auto& g : glyphs) {
            ppem = g.file == file ? g.ppem : ppem;
        }
        ASSERT_GT(ppem, 0) << p.file << " draws nothing of " << c.text;
        std::string& e = expected[file];
        e += (e.empty() ? "" : "|") + hbShape(file, ppem, p.text, p.first, c.features);
    }
    for (const auto& [file, shaped] : expected) {
        EXPECT_EQ(ours(glyphs, file), shaped) << file;
    }
    std::size_t total = 0;
    for (const auto& [file, shaped] : expected) {
        total += static_cast<std::size_t>(std::count(shaped.begin(), shaped.end(), '|')) + 1;
    }
    EXPECT_EQ(glyphs.size(), total) << "glyphs from faces the case does not name";
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, HbShapeOracle,
    ::testing::Values(
        OracleCase{"Arabic",
                   "\u0634\u0631\u0627\u0621",
                   {{"fonts/NotoSansArabic-Subset.ttf", "\u0634\u0631\u0627\u0621", 0}}},
        OracleCase{"Devanagari",
                   "\u0915\u094D\u0937\u0924\u094D\u0930\u093F\u092F",
                   {{"fonts/NotoSansDevanagari-Subset.ttf",
                     "\u0915\u094D\u0937\u0924\u094D\u0930\u093F\u092F", 0}}},
        OracleCase{"Thai",
                   "\u0E20\u0E32\u0E29\u0E32\u0E44\u0E17\u0E22\u0E17\u0E35\u0E48",
                   {{"fonts/NotoSansThai-Subset.ttf",
                     "\u0E20\u0E32\u0E29\u0E32\u0E44\u0E17\u0E22\u0E17\u0E35\u0E48", 0}}},
        OracleCase{"Japanese",
                   "\u8CFC\u5165\u8A2D\u5B9A",
                   {{"fonts/DroidSansFallback-Subset.ttf", "\u8CFC\u5165\u8A2D\u5B9A", 0}}},
        // Hebrew with digits: a right-to-left paragraph; the digits (from Liberation Sans)
        // run left to right at its left end, then the space, then the word.
        OracleCase{"HebrewWithDigits",
                   "\u05E9\u05DC\u05D5\u05DD 123",
                   {{"LiberationSans-Regular.ttf", "123", 5},
                    {"LiberationSans-Regular.ttf", " ", 4},
                    {"fonts/NotoSansHebrew-Subset.ttf", "\u05E9\u05DC\u05D5\u05DD", 0}}},
        // Mixed: a left-to-right paragraph; the Arabic word and the digits after it form
        // the right-to-left part.
        OracleCase{"LatinAndArabic",
                   "Save \u062D\u0641\u0638",
                   {{"LiberationSans-Regular.ttf", "Save ", 0},
                    {"fonts/NotoSansArabic-Subset.ttf", "\u062D\u0641\u0638", 5}}},
        OracleCase{"ClassicLatin",
                   "Office AVA",
                   {{"LiberationSans-Regular.ttf", "Office AVA", 0}},
                   "-kern,-liga"}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// ---- FriBidi's fribidi as the oracle of visual order ------------------------------------

std::string toUtf8(const std::u32string& text) {
    std::string utf8;
    for (const char32_t ch : text) {
        if (ch < 0x80) {
            utf8 += static_cast<char>(ch);
        } else if (ch < 0x800) {
            utf8 += static_cast<char>(0xC0 | (ch >> 6));
            utf8 += static_cast<char>(0x80 | (ch & 0x3F));
        } else if (ch < 0x10000) {
            utf8 += static_cast<char>(0xE0 | (ch >> 12));
            utf8 += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (ch & 0x3F));
        } else {
            utf8 += static_cast<char>(0xF0 | (ch >> 18));
            utf8 += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
            utf8 += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (ch & 0x3F));
        }
    }
    return utf8;
}

TEST(FribidiOracle, VisualOrderOfMixedRuns) {
    // Hebrew and Latin only: fribidi's command also gives Arabic its presentation forms.
    for (const char* text :
         {"Save \u05E9\u05DE\u05D5\u05E8 12", "\u05E9\u05DC\u05D5\u05DD 123 abc",
          "abc \u05D0\u05D1\u05D2 (\u05D3\u05D4) def",
          "\u05E9\u05DC\u05D5\u05DD OK 3.5 \u05D0\u05D1", "12 abc", "\u05D0 1 2 \u05D1!",
          "\u05D0\u05D1 abc 12 def \u05D2", "[\u05D0\u05D1] x"}) {
        const std::u32string logical = decodeCaption(text);
        const std::vector<uint8_t> levels = bidiLevels(logical);
        // One run per code point: the visual order of the runs is that of the characters.
        std::vector<TextRun> runs;
        for (std::size_t i = 0; i < logical.size(); ++i) {
            runs.push_back(TextRun{i, i + 1, levels[i], 0, 0});
        }
        // Right to left, a bracket shows mirrored (HarfBuzz mirrors it when shaping).
        std::u32string visual;
        for (const std::size_t i : visualOrder(runs)) {
            char32_t c = logical[i];
            if ((levels[i] & 1) != 0) {
                for (const char32_t* pair : {U"()", U"[]", U"{}", U"<>"}) {
                    c = c == pair[0] ? pair[1] : c == pair[1] ? pair[0] : c;
                }
            }
            visual += c;
        }
        // fribidi prints the visual string, brackets mirrored.
        std::string printed =
            run({"sh", "-c", "printf '%s\\n' \"$1\" | fribidi --nopad --nobreak", "sh", text});
        while (!printed.empty() && printed.back() == '\n') {
            printed.pop_back();
        }
        EXPECT_EQ(toUtf8(visual), printed) << text;
    }
}

// ---- the drawn picture --------------------------------------------------------------------

TEST(ScriptReference, FontSubsetsDrawTheCheckedInPicture) {
    FontTextRenderer renderer(testing::scriptSceneFonts(kData));
    const Picture drawn = testing::drawScriptScene(renderer);
    Picture expected;
    int colourType = 0;
    int bitDepth = 0;
    const std::string reference = kData + "/caption-scripts.png";
    ASSERT_TRUE(testing::decodePng(readAll(reference), &expected, &colourType, &bitDepth))
        << reference << " is missing or not a PNG file";
    ASSERT_EQ(drawn.width, expected.width);
    ASSERT_EQ(drawn.height, expected.height);
    uint64_t differing = 0;
    for (uint32_t y = 0; y < drawn.height; ++y) {
        for (uint32_t x = 0; x < drawn.width; ++x) {
            differing += drawn.pixel(x, y) != expected.pixel(x, y) ? 1 : 0;
        }
    }
    if (differing != 0) {
        const std::string actual =
            (std::filesystem::temp_directory_path() / "caption-scripts-drawn.png").string();
        testing::writeRaw(actual, PngWriter::encode(drawn));
        ADD_FAILURE() << differing << " pixels differ; the drawn picture is in " << actual
                      << " (scripts/make-caption-reference replaces the reference after an "
                         "intended change)";
    }
}

// ---- fallback, missing glyphs, colour glyphs ---------------------------------------------

TEST(CaptionFallback, EachCharacterFromTheFirstFaceThatHasIt) {
    FontTextRenderer& r = sceneFonts();
    struct Case {
        const char* text;
        std::vector<std::string> files; ///< the face of each glyph, visual order
        std::vector<char32_t> missing;
    };
    const std::string latin = kData + "/LiberationSans-Regular.ttf";
    const std::string japanese = kData + "/fonts/DroidSansFallback-Subset.ttf";
    const std::string emoji = kData + "/fonts/NotoColorEmoji-Subset.ttf";
    for (const Case& c : {
             Case{"a\u8CFCb", {latin, japanese, latin}, {}},
             // Emoji presentation takes the colour face; U+FE0E asks for text, and with no
             // text face that has the heart the colour face still draws it.
             Case{"\U0001F44D", {emoji}, {}},
             Case{"\u2764\uFE0F", {emoji}, {}},
             // The snowman is in no face: the chosen face's missing-glyph box, reported.
             Case{"a\u2603", {latin, latin}, {U'\u2603'}},
             Case{"\u2603\u2603\U0001F9FF", {latin, latin, latin}, {U'\u2603', U'\U0001F9FF'}},
         }) {
        std::vector<std::string> files;
        for (const auto& g : r.shape(c.text, arial(30))) {
            files.push_back(g.file);
        }
        EXPECT_EQ(files, c.files) << c.text;
        EXPECT_EQ(r.measure(c.text, arial(30)).missing, c.missing) << c.text;
    }
}

TEST(CaptionFallback, FallbackFacesAreSizedByTheirOwnCell) {
    // The cell height gives each face its own ppem (Noto Sans Arabic's tall cell a smaller
    // one than Liberation Sans'), and the measured advance is what the box covers.
    FontTextRenderer& r = sceneFonts();
    const auto glyphs = r.shape("Save \u062D\u0641\u0638", arial(30));
    ASSERT_FALSE(glyphs.empty());
    EXPECT_EQ(glyphs.front().ppem, r.metrics(arial(30)).ppem); // the chosen face's
    EXPECT_LT(glyphs.back().ppem, glyphs.front().ppem);
    for (const auto& g : glyphs) {
        EXPECT_GE(g.x, 0);
        EXPECT_LT(g.x, r.measure("Save \u062D\u0641\u0638", arial(30)).advance);
    }
}

TEST(CaptionFallback, FallbackFacesTakeTheChosenFacesStretch) {
    // An average width narrows every face of the caption alike: a Han character keeps its
    // proportion to the Latin letters, instead of being squeezed to one average width of
    // its own face, whose average is a full-width character.
    FontTextRenderer& r = sceneFonts();
    const int32_t natural = r.metrics(arial(36)).aveCharWidth;
    const int32_t width = natural / 2;
    ASSERT_GT(width, 2);
    for (const char* text : {"x", "\u8CFC"}) {
        const auto wide = r.measure(text, arial(36)).advance;
        const auto narrow = r.measure(text, arial(36, width)).advance;
        const double ratio = static_cast<double>(narrow) / static_cast<double>(wide);
        EXPECT_NEAR(ratio, static_cast<double>(width) / natural, 0.12) << text;
    }
}

TEST(ColourGlyphs, KeepTheirColoursAndDarkenWhenPressed) {
    FontTextRenderer& r = sceneFonts();
    const Rgb back{10, 200, 30};
    Surface normal(Rect{0, 0, 60, 40}, back);
    r.textOut(normal, 2, 2, "\U0001F600", arial(32), Rgb{0, 0, 0}, back);
    Surface pressed(Rect{0, 0, 60, 40}, back);
    r.textOut(pressed, 2, 2, "\U0001F600", arial(32), Rgb{0, 0, 0}, back, TextRenderer::Box::Opaque,
              TextRenderer::Tone::Pressed);
    int yellow = 0;
    int opaque = 0;
    for (int32_t y = 0; y < 40; ++y) {
        for (int32_t x = 0; x < 60; ++x) {
            const Rgb n = normal.pixel(x, y);
            const Rgb p = pressed.pixel(x, y);
            yellow += n.r > 200 && n.g > 150 && n.b < 100 ? 1 : 0; // the face is yellow
            if (n == back) {
                EXPECT_EQ(p, back) << x << "," << y;
                continue;
            }
            // Where the emoji covers the background completely the pressed pixel is each
            // channel halved, rounded half to even.
            auto half = [](uint8_t c) {
                return static_cast<uint8_t>((c / 2) + ((c & 1) != 0 && ((c / 2) & 1) != 0));
            };
            if (p.r == half(n.r) && p.g == half(n.g) && p.b == half(n.b)) {
                ++opaque;
            }
        }
    }
    EXPECT_GT(yellow, 200);
    EXPECT_GT(opaque, 200);
}

// ---- classic captions: the pixels of the drawing before shaping -------------------------

TEST(ClassicCaptions, DrawThePixelsRecordedBeforeShaping) {
    FontTextRenderer r({kData + "/LiberationSans-Regular.ttf"});
    std::istringstream recorded(readAll(kData + "/classic-captions.hash"));
    std::size_t index = 0;
    std::size_t differing = 0;
    for (const testing::ClassicCaption& c : testing::classicCaptions()) {
        std::string line;
        ASSERT_TRUE(std::getline(recorded, line)) << "fewer hashes than captions";
        const uint64_t h =
            testing::classicCaptionHash([&](Surface& s, int32_t x, int32_t y, Rgb fg, Rgb bg) {
                r.textOut(s, x, y, cp1252ToUtf8(c.bytes), c.font, fg, bg);
            });
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016" PRIx64, h);
        if (line != hex) {
            ++differing;
            ADD_FAILURE() << "caption " << index << " (" << cp1252ToUtf8(c.bytes) << ", height "
                          << c.font.height << ", width " << c.font.width << ", weight "
                          << c.font.weight << ", italic " << int(c.font.italic) << ")";
        }
        ++index;
    }
    EXPECT_EQ(differing, 0u);
}

} // namespace
} // namespace tessaly
