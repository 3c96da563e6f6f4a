// The caption's text output. Metrics, boxes, styles, coverage, clipping and caches are
// measured on the Liberation Sans Regular file shipped in tests/data (TESSALY_FONT_FILE),
// so they do not depend on the machine's fonts; bold and italic are then synthesised.
// The face-choice tests ask the machine's fontconfig and need its Liberation fonts
// ("Arial" resolves to Liberation Sans through fontconfig's metric aliases).

#include "core/render/fonttextrenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "core/render/logfont.h"
#include "core/render/surface.h"

namespace tessaly {
namespace {

// The three channels differ, while every blend of kText and kBack is a gray with equal channels.
// No drawn pixel can therefore be mistaken for an untouched one, which changedBox() relies on.
constexpr Rgb kBase{1, 2, 3};       // the surface before drawing
constexpr Rgb kBack{150, 150, 150}; // text background
constexpr Rgb kText{0, 0, 0};       // text colour
constexpr Rect kCanvas{0, 0, 420, 300};

// Zero height or width, weight 400 and a zero flag are passed on as they are. LogFont fields not
// listed here keep their default values.
LogFont font(const char* face, int32_t height, int32_t width = 0, int32_t weight = 400,
             uint8_t italic = 0, uint8_t underline = 0) {
    LogFont f;
    f.faceName = face;
    f.height = height;
    f.width = width;
    f.weight = weight;
    f.italic = italic;
    f.underline = underline;
    return f;
}

LogFont arial(int32_t height, int32_t width = 0) {
    return font("Arial", height, width);
}

/// One renderer on the system fonts for the face-choice tests.
FontTextRenderer& systemFonts() {
    // Built on the first call and kept for the whole test run, so its caches carry over from one
    // test to the next. Its counters therefore depend on which tests ran before.
    static FontTextRenderer renderer;
    return renderer;
}

/// One renderer on the shipped font file alone for all tests that measure or draw and do
/// not count cache work.
FontTextRenderer& shippedFont() {
    static FontTextRenderer renderer({TESSALY_FONT_FILE});
    return renderer;
}

// Without a slash, rfind() returns npos and npos + 1 wraps to 0, so the whole path comes back
// unchanged.
std::string baseName(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

// Each call starts from a fresh surface filled with kBase, so two results can be compared pixel by
// pixel. Text and background colours are fixed, and changedBox() and backgroundBox() depend on
// that.
Surface draw(FontTextRenderer& r, const LogFont& f, std::string_view text, int32_t x = 10,
             int32_t y = 10, Rect bounds = kCanvas) {
    Surface s(bounds, kBase);
    r.textOut(s, x, y, text, f, kText, kBack);
    return s;
}

/// Bounding box of the pixels for which keep(pixel) holds.
template <typename Pred> Rect boxOf(const Surface& s, Pred keep) {
    // Starts empty and grows by one-pixel rectangles with exclusive right and bottom edges: a
    // single match at (3, 4) gives {3, 4, 4, 5}. With no match the empty rectangle is returned,
    // which CaptionEmpty checks for.
    Rect box;
    for (int32_t y = s.bounds().top; y < s.bounds().bottom; ++y) {
        for (int32_t x = s.bounds().left; x < s.bounds().right; ++x) {
            if (keep(s.pixel(x, y))) {
                box = box.united(Rect{x, y, x + 1, y + 1});
            }
        }
    }
    return box;
}

// Takes in background, glyph, underline and blended pixels alike, so glyphs that overhang the
// opaque box widen the result.
Rect changedBox(const Surface& s) {
    return boxOf(s, [](Rgb p) { return p != kBase; });
}
// Counts only pixels of the pure background colour. It equals the opaque box as long as each edge
// of that box keeps at least one pixel that no glyph touches.
Rect backgroundBox(const Surface& s) {
    return boxOf(s, [](Rgb p) { return p == kBack; });
}

// Walks the bounds of the first surface only, so both surfaces must have the same bounds. The
// callers here compare surfaces made with the default kCanvas.
bool samePixels(const Surface& a, const Surface& b) {
    for (int32_t y = a.bounds().top; y < a.bounds().bottom; ++y) {
        for (int32_t x = a.bounds().left; x < a.bounds().right; ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) {
                return false;
            }
        }
    }
    return true;
}

// ---- face choice ---------------------------------------------------------------------

struct FaceCase {
    // Becomes the suffix of the generated test name, so it must be unique within the suite and
    // hold only letters, digits and underscores, as GoogleTest demands.
    const char* name;
    LogFont font;
    const char* file;
};

class FontFace : public ::testing::TestWithParam<FaceCase> {};

// The Liberation family has separate files for regular, bold, italic and bold italic, so each
// style must be found as a real face and both synthesis flags must stay false.
TEST_P(FontFace, ResolvesToAnInstalledFaceWithoutSynthesis) {
    const FontTextRenderer::FaceChoice c = systemFonts().face(GetParam().font);
    EXPECT_EQ(baseName(c.file), GetParam().file);
    EXPECT_FALSE(c.syntheticBold);
    EXPECT_FALSE(c.syntheticItalic);
}

// Face-name fields longer than 31 bytes: fontconfig ignores blanks in family names, so the
// first 31 bytes of these still name the family while the whole string names none.
const std::string kLongMono = "Liberation Mono" + std::string(16, ' ') + "Condensed";

INSTANTIATE_TEST_SUITE_P(
    Styles, FontFace,
    ::testing::Values(
        FaceCase{"ArialRegular", font("Arial", 36), "LiberationSans-Regular.ttf"},
        FaceCase{"ArialBold", font("Arial", 36, 0, 700), "LiberationSans-Bold.ttf"},
        FaceCase{"ArialItalic", font("Arial", 36, 0, 400, 1), "LiberationSans-Italic.ttf"},
        FaceCase{"ArialBoldItalic", font("Arial", 36, 0, 700, 1), "LiberationSans-BoldItalic.ttf"},
        FaceCase{"CaseInsensitive", font("aRIAL", 36), "LiberationSans-Regular.ttf"},
        FaceCase{"TimesNewRoman", font("Times New Roman", 36), "LiberationSerif-Regular.ttf"},
        FaceCase{"CutAt31Bytes", font(kLongMono.c_str(), 36), "LiberationMono-Regular.ttf"},
        FaceCase{"CutAtNul", font("Courier New\0Arial", 36), "LiberationMono-Regular.ttf"}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST(FontFaceFallback, UnknownAndOverlongNamesFallBackAndStillDraw) {
    FontTextRenderer& r = systemFonts();
    const std::string fallback = r.face(font("No Such Face Anywhere", 36)).file;
    // rfind() with position 0 returns 0 only if the name begins with "Liberation". The fallback
    // must be another family, or the next comparison could not tell a fallback from a real match
    // of Liberation Mono.
    EXPECT_NE(baseName(fallback).rfind("Liberation", 0), 0u) << fallback;
    // The whole long name matches nothing, which shows that only its first 31 bytes count.
    const std::string wholeName = kLongMono.substr(0, 15) + kLongMono.substr(31);
    // The first 15 bytes are "Liberation Mono" and everything from byte 31 on is "Condensed", so
    // this is kLongMono without its 16 blanks. At 24 bytes it is not cut, and it must end up at
    // the fallback.
    EXPECT_EQ(r.face(font(wholeName.c_str(), 36)).file, fallback);

    const Surface s = draw(r, font("No Such Face Anywhere", 36), "text");
    // A positive height is the cell height, so the box is 36 rows high whichever face was
    // substituted. The check after it looks for pure text colour, because the background alone
    // would already satisfy this one.
    EXPECT_EQ(changedBox(s).height(), 36);
    EXPECT_TRUE(boxOf(s, [](Rgb p) { return p == kText; }).width() > 0);
}

TEST(ShippedFont, EveryFaceNameDrawsWithTheShippedFile) {
    // The measuring tests below rely on this: no system font may slip in.
    for (const char* name : {"Arial", "Times New Roman", "Courier New", "No Such Face", ""}) {
        for (const int32_t weight : {400, 700}) {
            // Compares the whole path rather than the base name, so a system copy of the same font
            // in another directory would be noticed. Weight 700 is included because a search for
            // bold is where another file could be picked.
            EXPECT_EQ(shippedFont().face(font(name, 36, 0, weight)).file, TESSALY_FONT_FILE)
                << name << " " << weight;
        }
    }
}

TEST(FontFaceSynthesis, SynthesisesOnlyStylesTheFaceLacks) {
    // A renderer that knows only the regular face must fake bold and italic.
    const std::string regular = TESSALY_FONT_FILE;
    FontTextRenderer only({regular});
    struct Case {
        int32_t weight;
        uint8_t italic;
        bool bold;
        bool slanted;
    };
    for (const Case c :
         {Case{400, 0, false, false}, Case{700, 0, true, false}, Case{400, 1, false, true},
          Case{700, 1, true, true}, Case{550, 0, false, false}, Case{551, 0, true, false}}) {
        const FontTextRenderer::FaceChoice choice =
            only.face(font("Arial", 20, 0, c.weight, c.italic));
        EXPECT_EQ(choice.file, regular);
        EXPECT_EQ(choice.syntheticBold, c.bold) << c.weight;
        EXPECT_EQ(choice.syntheticItalic, c.slanted) << c.weight;
    }

    // Synthetic bold widens every advance by exactly one pixel and darkens the glyphs;
    // synthetic italic keeps the advances and moves the glyph pixels.
    const std::string text = "Tessaly";
    const LogFont plain = font("Arial", 36);
    const LogFont bold = font("Arial", 36, 0, 700);
    const LogFont slanted = font("Arial", 36, 0, 400, 1);
    EXPECT_EQ(only.measure(text, bold).advance, only.measure(text, plain).advance + 7);
    EXPECT_EQ(only.measure(text, slanted).advance, only.measure(text, plain).advance);
    auto inked = [](const Surface& s) {
        int n = 0;
        for (int32_t y = 0; y < s.bounds().bottom; ++y) {
            for (int32_t x = 0; x < s.bounds().right; ++x) {
                n += s.pixel(x, y) == kText ? 1 : 0;
            }
        }
        return n;
    };
    const Surface p = draw(only, plain, text);
    EXPECT_GT(inked(draw(only, bold, text)), inked(p) * 5 / 4);
    const Surface i = draw(only, slanted, text);
    EXPECT_FALSE(samePixels(i, p));
    EXPECT_EQ(changedBox(i).top, changedBox(p).top);
    EXPECT_EQ(changedBox(i).bottom, changedBox(p).bottom);
}

// ---- metrics -------------------------------------------------------------------------

struct MetricsCase {
    // Positive values give the height of the whole cell, ascent plus descent; negative values give
    // the em height, which is the ppem itself.
    int32_t height;
    int32_t ppem;
    int32_t ascent;
    int32_t descent;
    int32_t aveCharWidth;
    // Measured from the baseline with up as positive, so -1 lies one row below it.
    int32_t underlinePosition;
    int32_t underlineThickness;
    bool antialiased;
};

class ArialMetrics : public ::testing::TestWithParam<MetricsCase> {};

// Worked by hand from Liberation Sans Regular's tables: 2048 units per em, win ascent
// 1854 and descent 434 (cell 2288), xAvgCharWidth 1208, underline -67 / 150; gasp asks
// for bilevel glyphs from 9 to 17 ppem and gray from 18.
TEST_P(ArialMetrics, FollowTheCellHeight) {
    const MetricsCase c = GetParam();
    const FontTextRenderer::Metrics m = shippedFont().metrics(arial(c.height));
    EXPECT_EQ(m.ppem, c.ppem);
    EXPECT_EQ(m.ascent, c.ascent);
    EXPECT_EQ(m.descent, c.descent);
    EXPECT_EQ(m.aveCharWidth, c.aveCharWidth);
    EXPECT_EQ(m.underlinePosition, c.underlinePosition);
    EXPECT_EQ(m.underlineThickness, c.underlineThickness);
    EXPECT_EQ(m.antialiased, c.antialiased);
}

// The expected ppem is the largest whose scaled cell rounds to no more than the height. For 100,
// ppem 90 gives 90 * 2288 / 2048 = 100.5, rounded to 101, so 89 is right; for 101 the same 90
// fits. There the ascent rounds to 81 and the descent to 19, and the missing row goes to the
// descent, making 20. In each cell-height row ascent and descent add up to the height; the other
// values round to the nearest integer.
INSTANTIATE_TEST_SUITE_P(
    Heights, ArialMetrics,
    ::testing::Values(MetricsCase{10, 9, 8, 2, 5, 0, 1, false},
                      MetricsCase{18, 16, 14, 4, 9, -1, 1, false}, // cell of 17 widened to 18
                      MetricsCase{20, 18, 16, 4, 11, -1, 1, true},
                      MetricsCase{36, 32, 29, 7, 19, -1, 2, true},
                      MetricsCase{-32, 32, 29, 7, 19, -1, 2, true}, // em height
                      MetricsCase{100, 89, 81, 19, 52, -3, 7, true},
                      MetricsCase{101, 90, 81, 20, 53, -3, 7, true}),
    [](const auto& paramInfo) {
        // A minus sign is not allowed in a test name, so the sign is turned into a prefix: -32
        // becomes "Em32" and 36 becomes "Cell36".
        const int32_t h = paramInfo.param.height;
        return (h < 0 ? "Em" : "Cell") + std::to_string(h < 0 ? -h : h);
    });

// ---- the opaque box ------------------------------------------------------------------

struct BoxCase {
    int32_t height;
    int32_t weight;
    uint8_t italic;
};

class CaptionBox : public ::testing::TestWithParam<BoxCase> {};

TEST_P(CaptionBox, IsExactlyTheCellHighAndTheAdvancesWide) {
    const BoxCase c = GetParam();
    FontTextRenderer& r = shippedFont();
    const LogFont f = font("Arial", c.height, 0, c.weight, c.italic);
    const int32_t x = 12;
    const int32_t y = 7;
    const Surface s = draw(r, f, "text", x, y);
    const Rect changed = changedBox(s);
    EXPECT_EQ(changed.top, y);
    EXPECT_EQ(changed.bottom, y + c.height);
    // Below 7 rows the glyphs cover every background pixel of "text", and the upright
    // glyphs stay inside the box; above, the background shows the box even where an
    // italic glyph overhangs it.
    const Rect box = c.height < 7 ? changed : backgroundBox(s);
    EXPECT_EQ(box.left, x);
    EXPECT_EQ(box.right, x + r.measure("text", f).advance);
    EXPECT_EQ(box.top, y);
    EXPECT_EQ(box.bottom, y + c.height);
}

// The heights lie on both sides of the 7-row limit used in the test. The tallest case ends at row
// 7 + 250 = 257 and still fits the 300 rows of kCanvas; a taller one could be cut off and fail for
// that reason.
INSTANTIATE_TEST_SUITE_P(Sizes, CaptionBox,
                         ::testing::Values(BoxCase{2, 400, 0}, BoxCase{3, 400, 0},
                                           BoxCase{7, 400, 0}, BoxCase{13, 400, 0},
                                           BoxCase{17, 700, 0}, BoxCase{18, 400, 1},
                                           BoxCase{24, 400, 0}, BoxCase{36, 400, 0},
                                           BoxCase{36, 700, 0}, BoxCase{36, 400, 1},
                                           BoxCase{36, 700, 1}, BoxCase{87, 400, 0},
                                           BoxCase{250, 700, 1}),
                         [](const auto& paramInfo) {
                             // Height 36 occurs in four styles, so the style must be part of the
                             // name to keep the names unique.
                             return "Height" + std::to_string(paramInfo.param.height) +
                                    (paramInfo.param.weight > 400 ? "Bold" : "") +
                                    (paramInfo.param.italic != 0 ? "Italic" : "");
                         });

class AverageWidth : public ::testing::TestWithParam<int32_t> {};

TEST_P(AverageWidth, CaptionSpansAboutCharactersTimesWidth) {
    const int32_t w = GetParam();
    const std::string text = "Tessaly Button 24";
    const Rect back = backgroundBox(draw(shippedFont(), arial(36, w), text, 5, 5));
    const double expected = static_cast<double>(text.size()) * w;
    // The 17 characters are not all of average width, so a band is accepted: for width 10 the
    // nominal span is 170 and the measured one must lie between 136 and 195.5.
    EXPECT_GT(back.width(), expected * 0.8) << "width " << w;
    EXPECT_LT(back.width(), expected * 1.15) << "width " << w;
    // Doubling the average width doubles the span, up to a pixel per character.
    const int32_t doubled =
        backgroundBox(draw(shippedFont(), arial(36, 2 * w), text, 5, 5)).width();
    // Each advance is rounded to whole pixels on its own, so the errors can add up to one pixel
    // per character, 17 here.
    EXPECT_NEAR(doubled, 2 * back.width(), static_cast<double>(text.size()));
}

INSTANTIATE_TEST_SUITE_P(Widths, AverageWidth, ::testing::Values(3, 6, 10, 13));

TEST(AverageWidthNatural, ZeroWidthIsTheFontsOwnAverage) {
    FontTextRenderer& r = shippedFont();
    for (int32_t h : {12, 20, 36, 80}) {
        // The width the font has at this height when none is asked for, for example 19 at height
        // 36. Asking for 19 explicitly must then give the same pixels as asking for 0.
        const int32_t own = r.metrics(arial(h)).aveCharWidth;
        EXPECT_TRUE(samePixels(draw(r, arial(h, 0), "Caption"), draw(r, arial(h, own), "Caption")))
            << "height " << h;
        // Guards the check above: if the width were ignored altogether, that comparison would pass
        // as well.
        EXPECT_FALSE(
            samePixels(draw(r, arial(h, 0), "Caption"), draw(r, arial(h, own + 3), "Caption")))
            << "height " << h;
    }
}

// ---- styles --------------------------------------------------------------------------

struct StyleCase {
    const char* name;
    int32_t weight;
    uint8_t italic;
};

class CaptionStyle : public ::testing::TestWithParam<StyleCase> {};

TEST_P(CaptionStyle, ChangesGlyphPixelsNotPlacement) {
    FontTextRenderer& r = shippedFont();
    const StyleCase c = GetParam();
    // The average width is fixed at 10 for both drawings, so that any difference comes from weight
    // and italic alone.
    const Surface plain = draw(r, font("Arial", 36, 10), "text", 20, 15);
    const Surface styled = draw(r, font("Arial", 36, 10, c.weight, c.italic), "text", 20, 15);
    EXPECT_FALSE(samePixels(plain, styled));
    EXPECT_EQ(backgroundBox(styled).left, backgroundBox(plain).left);
    EXPECT_EQ(backgroundBox(styled).top, backgroundBox(plain).top);
    EXPECT_EQ(backgroundBox(styled).bottom, backgroundBox(plain).bottom);
    // About the same span: the size comes from height and width alone.
    EXPECT_NEAR(backgroundBox(styled).width(), backgroundBox(plain).width(), 6);
}

INSTANTIATE_TEST_SUITE_P(Styles, CaptionStyle,
                         ::testing::Values(StyleCase{"Bold", 700, 0}, StyleCase{"Italic", 400, 1},
                                           StyleCase{"BoldItalic", 700, 1}),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

struct UnderlineCase {
    int32_t height;
    int32_t weight;
};

class Underline : public ::testing::TestWithParam<UnderlineCase> {};

TEST_P(Underline, FillsItsRowsAcrossTheBoxInTheTextColour) {
    FontTextRenderer& r = shippedFont();
    const UnderlineCase c = GetParam();
    const LogFont off = font("Arial", c.height, 0, c.weight);
    LogFont on = off;
    on.underline = 1;
    const int32_t x = 9;
    const int32_t y = 11;
    const Surface a = draw(r, off, "text", x, y);
    const Surface b = draw(r, on, "text", x, y);
    const FontTextRenderer::Metrics m = r.metrics(on);
    const int32_t thickness = std::max(1, m.underlineThickness);
    const int32_t top = y + m.ascent - (m.underlinePosition + thickness / 2);
    const int32_t right = x + static_cast<int32_t>(r.measure("text", on).advance);
    bool differs = false;
    for (int32_t py = 0; py < kCanvas.bottom; ++py) {
        for (int32_t px = 0; px < kCanvas.right; ++px) {
            const bool inLine = py >= top && py < top + thickness && px >= x && px < right;
            if (inLine) {
                ASSERT_EQ(b.pixel(px, py), kText) << px << "," << py;
                differs = differs || a.pixel(px, py) != kText;
            } else {
                ASSERT_EQ(b.pixel(px, py), a.pixel(px, py)) << px << "," << py;
            }
        }
    }
    EXPECT_TRUE(differs);
}

INSTANTIATE_TEST_SUITE_P(Sizes, Underline,
                         ::testing::Values(UnderlineCase{12, 400}, UnderlineCase{36, 400},
                                           UnderlineCase{36, 700}, UnderlineCase{120, 400}),
                         [](const auto& paramInfo) {
                             return "Height" + std::to_string(paramInfo.param.height) +
                                    (paramInfo.param.weight > 400 ? "Bold" : "");
                         });

TEST(UnderlineRows, SitOnTheBaselineAt36) {
    // Cell 36 at ppem 32: baseline 29 rows below the top; the line covers rows 29 and 30.
    const Surface s = draw(shippedFont(), font("Arial", 36, 0, 400, 0, 1), "text", 0, 0);
    // The underline runs to the end of the box, so the right edge of this rectangle is the text's
    // width. Row 31 can be pure background because "text" has no descenders.
    const Rect line = boxOf(s, [](Rgb p) { return p == kText; });
    for (int32_t x = 0; x < line.right; ++x) {
        EXPECT_EQ(s.pixel(x, 29), kText);
        EXPECT_EQ(s.pixel(x, 30), kText);
        EXPECT_EQ(s.pixel(x, 31), kBack);
    }
}

// ---- coverage ------------------------------------------------------------------------

TEST(Coverage, BilevelBelowEighteenPpemGrayAbove) {
    FontTextRenderer& r = shippedFont();
    auto colours = [&](int32_t height) {
        Surface s(kCanvas, kBase);
        // White on black makes each channel the glyph's coverage itself, scaled to 0 to 255, so
        // the set of colours is the set of coverage levels.
        r.textOut(s, 5, 5, "Caption", arial(height), Rgb{255, 255, 255}, Rgb{0, 0, 0});
        std::set<uint32_t> seen;
        for (int32_t y = 0; y < kCanvas.bottom; ++y) {
            for (int32_t x = 0; x < kCanvas.right; ++x) {
                seen.insert(s.pixel(x, y).argb());
            }
        }
        // Untouched pixels are still in the set and would make every count one too high.
        seen.erase(kBase.argb());
        return seen;
    };
    EXPECT_EQ(colours(12).size(), 2u); // text and background only
    EXPECT_EQ(colours(18).size(), 2u);
    // Gray glyphs use the 15 intermediate levels, each blended in integer steps of 1/16.
    const std::set<uint32_t> gray = colours(36);
    EXPECT_GT(gray.size(), 8u);
    for (uint32_t v : gray) {
        const Rgb p = Rgb::fromArgb(v);
        EXPECT_EQ(p.r, p.g);
        EXPECT_EQ(p.r, p.b);
        bool isLevel = false;
        for (uint32_t level = 0; level <= 16; ++level) {
            // The 8 is half of 16 and rounds to nearest: level 0 gives 0, level 8 gives 2048 / 16
            // = 128 and level 16 gives 4088 / 16 = 255.
            isLevel = isLevel || p.r == (255 * level + 8) / 16;
        }
        EXPECT_TRUE(isLevel) << int(p.r);
    }
}

TEST(Coverage, TextIsUtf8) {
    FontTextRenderer& r = shippedFont();
    // The euro sign has a glyph; U+0081 has none and draws the missing-glyph box.
    EXPECT_FALSE(samePixels(draw(r, arial(36), "\u20AC"), draw(r, arial(36), "\u0081")));
    EXPECT_FALSE(samePixels(draw(r, arial(36), "\u00E9"), draw(r, arial(36), "e")));
}

// ---- clipping --------------------------------------------------------------------------

struct ClipCase {
    const char* name;
    // The surface need not begin at 0, 0, so the loops run from its left and top edges and all
    // coordinates share one system.
    Rect bounds;
    Rect clip;
    int32_t x;
    int32_t y;
    LogFont font;
};

class CaptionClip : public ::testing::TestWithParam<ClipCase> {};

TEST_P(CaptionClip, WritesNothingOutsideTheClip) {
    const ClipCase c = GetParam();
    Surface s(c.bounds, kBase);
    s.intersectClip(c.clip);
    // Read back from the surface, because the clip in force is the intersection with its bounds
    // and not simply the rectangle passed in.
    const Rect clip = s.clip();
    shippedFont().textOut(s, c.x, c.y, "Italic Wg", c.font, kText, kBack);
    int inside = 0;
    for (int32_t y = c.bounds.top; y < c.bounds.bottom; ++y) {
        for (int32_t x = c.bounds.left; x < c.bounds.right; ++x) {
            if (clip.contains(x, y)) {
                inside += s.pixel(x, y) != kBase ? 1 : 0;
            } else {
                ASSERT_EQ(s.pixel(x, y), kBase) << x << "," << y;
            }
        }
    }
    const bool overlaps = !clip.empty();
    // A clip that is not empty must receive some pixels. Each placement therefore has to make the
    // text's box meet its clip; a new case that misses it would fail here.
    EXPECT_EQ(inside > 0, overlaps);
}

// Combines bold, italic and underline, so that widened strokes, slanted overhang and the line all
// have to respect the clip.
const LogFont kSlanted = font("Arial", 36, 12, 700, 1, 1);

// The huge cases put the clip deep inside one enormous cell. An em height of 65000 makes a cell of
// about 65000 * 2288 / 2048 = 72617 rows; starting at -70000 it ends near row 2617, well below the
// clip's last row. Coordinates and sizes this large must neither overflow nor lead to writes
// outside the clip.
INSTANTIATE_TEST_SUITE_P(
    Placements, CaptionClip,
    ::testing::Values(ClipCase{"AcrossLeftEdge", kCanvas, Rect{40, 20, 100, 60}, 20, 25, kSlanted},
                      ClipCase{"AcrossRightEdge", kCanvas, Rect{40, 20, 100, 60}, 80, 25, kSlanted},
                      ClipCase{"AcrossTopAndBottom", kCanvas, Rect{40, 30, 300, 45}, 45, 20,
                               kSlanted},
                      ClipCase{"ClipInsideText", kCanvas, Rect{60, 30, 62, 50}, 40, 20, kSlanted},
                      ClipCase{"SurfaceOffsetAndEdges", Rect{100, 50, 180, 90},
                               Rect{100, 50, 180, 90}, 90, 40, kSlanted},
                      ClipCase{"HugeCell", Rect{100, 50, 180, 90}, Rect{110, 55, 170, 85}, -500000,
                               -400000, font("Arial", 1000000, 1000000)},
                      ClipCase{"HugeEmHeight", kCanvas, Rect{10, 10, 300, 250}, -2000, -70000,
                               font("Arial", -65000, 0, 700, 1, 1)}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST(CaptionClipHuge, ACellCoveringTheClipFillsIt) {
    Surface s(kCanvas, kBase);
    s.intersectClip(Rect{30, 30, 200, 120});
    shippedFont().textOut(s, -500000, -500000, "WWWW", font("Arial", 2000000, 2000000), kText,
                          kBack);
    for (int32_t y = 30; y < 120; ++y) {
        for (int32_t x = 30; x < 200; ++x) {
            // Background or text colour are both accepted, since only the filling of the clip
            // matters: the cell spans rows -500000 to 1500000.
            ASSERT_NE(s.pixel(x, y), kBase) << x << "," << y;
        }
    }
}

// At a small height an absurd width asks for a stretch beyond what FreeType's 16.16
// transform holds: the stretch stops at the largest it takes, so the advance keeps growing
// with the width and stays positive (a wrapped factor mirrored the glyphs and sent the
// rasteriser into a near-endless loop).
TEST(CaptionClipHuge, WidestStretchAtASmallHeightStaysForward) {
    FontTextRenderer& r = shippedFont();
    const int64_t wide = r.measure("\u2014W", font("Arial", 9, 100000)).advance;
    const int64_t widest = r.measure("\u2014W", font("Arial", 9, 2147483646)).advance;
    EXPECT_GT(wide, 100000);
    EXPECT_GE(widest, wide);
    Surface s(kCanvas, kBase);
    r.textOut(s, 0, 0, "\u2014W", font("Arial", 9, 2147483646), kText, kBack);
    EXPECT_NE(s.pixel(kCanvas.right - 1, 4), kBase);
    // In bold at 10 pixels the stretched acute accent is 65534 pixels wide and two high, a
    // bitmap FreeType's monochrome rasteriser never finishes: only its visible part is
    // rasterised, and it is drawn.
    Surface accent(kCanvas, kBase);
    r.textOut(accent, -65000, 0, "\u00B4", font("Arial", 10, 2147483646, 700), kText, kBack);
    EXPECT_FALSE(boxOf(accent, [](Rgb p) { return p == kText; }).empty());
}

TEST(CaptionEmpty, WritesNothing) {
    Surface s(kCanvas, kBase);
    // Takes and drops whatever is recorded so far, so that the next takeDirty() reports only what
    // textOut() added.
    s.takeDirty();
    // Underline is switched on deliberately: without characters the box has no width, so the line
    // must not leave a pixel either.
    shippedFont().textOut(s, 10, 10, "", font("Arial", 36, 10, 700, 1, 1), kText, kBack);
    EXPECT_TRUE(s.takeDirty().empty());
    EXPECT_TRUE(changedBox(s).empty());
}

TEST(CaptionDirty, CoversEveryWrittenPixel) {
    Surface s(kCanvas, kBase);
    s.takeDirty();
    // Italic is used because its glyphs can reach past the opaque box, and the dirty rectangle has
    // to cover that overhang too.
    shippedFont().textOut(s, 30, 20, "Wave", font("Arial", 40, 0, 400, 1), kText, kBack);
    const Rect dirty = s.takeDirty();
    const Rect changed = changedBox(s);
    EXPECT_FALSE(changed.empty());
    // Uniting with the changed box must not enlarge the dirty one, which means it contains it. The
    // dirty rectangle may be larger than needed. The check before it keeps an empty drawing from
    // passing.
    EXPECT_EQ(dirty.united(changed), dirty);
}

// ---- measuring and the box ---------------------------------------------------------------

TEST(CaptionMeasure, NamesEachMissingCharacterOnceInOrder) {
    FontTextRenderer& r = shippedFont();
    struct Case {
        const char* text;
        std::vector<char32_t> missing;
    };
    for (const Case& c : {
             Case{"Caption", {}}, Case{"", {}},
             Case{"\u20AC \u00E9\u0416", {}}, // Liberation Sans has Cyrillic
             Case{"a\u0081b\u4E2D\u0081\u4E2D", {U'\u0081', U'\u4E2D'}},
             Case{"\xFFok", {U'\uFFFD'}}, // malformed UTF-8
         }) {
        EXPECT_EQ(r.measure(c.text, arial(36)).missing, c.missing) << c.text;
    }
}

TEST(CaptionMeasure, AdvanceIsTheOpaqueBoxWidth) {
    FontTextRenderer& r = shippedFont();
    for (const LogFont& f : {arial(12), arial(36, 14), font("Arial", 30, 0, 700, 1)}) {
        for (const char* text : {"Tessaly", "\u20AC\u00E9", "W a"}) {
            const Rect back = backgroundBox(draw(r, f, text, 3, 3));
            EXPECT_EQ(back.width(), r.measure(text, f).advance) << text << " " << f.height;
        }
    }
    EXPECT_EQ(r.measure("", arial(36)).advance, 0);
}

TEST(CaptionBoxNone, DrawsTheGlyphsOverTheSurface) {
    FontTextRenderer& r = shippedFont();
    const LogFont f = arial(36);
    constexpr Rgb kWhite{255, 255, 255}; // far from the text colour: any blend shows
    Surface boxed(kCanvas, kWhite);
    r.textOut(boxed, 10, 10, "Wave", f, kText, kBack, TextRenderer::Box::Opaque);
    Surface bare(kCanvas, kWhite);
    r.textOut(bare, 10, 10, "Wave", f, kText, kBack, TextRenderer::Box::None);
    EXPECT_TRUE(backgroundBox(bare).empty());
    EXPECT_FALSE(boxOf(bare, [](Rgb p) { return p == kText; }).empty());
    // Where a glyph covers a pixel fully both are the text colour; where it does not touch
    // it the bare one keeps the surface's own pixel.
    for (int32_t y = 0; y < kCanvas.bottom; ++y) {
        for (int32_t x = 0; x < kCanvas.right; ++x) {
            ASSERT_EQ(boxed.pixel(x, y) == kText, bare.pixel(x, y) == kText) << x << "," << y;
            if (boxed.pixel(x, y) == kBack || boxed.pixel(x, y) == kWhite) {
                ASSERT_EQ(bare.pixel(x, y), kWhite) << x << "," << y;
            }
        }
    }
}

// ---- caches ----------------------------------------------------------------------------

TEST(FontCache, RedrawsIdenticallyWithoutReloading) {
    // A renderer of its own, so that the counters start fresh and no other test has filled the
    // caches.
    FontTextRenderer r({TESSALY_FONT_FILE});
    const LogFont f = font("Arial", 36, 10);
    const Surface first = draw(r, f, "text");
    const FontTextRenderer::CacheStats warm = r.cacheStats();
    EXPECT_EQ(warm.faceLoads, 1u);
    EXPECT_GT(warm.glyphLoads, 0u);

    const Surface second = draw(r, f, "text");
    EXPECT_TRUE(samePixels(first, second));
    FontTextRenderer::CacheStats after = r.cacheStats();
    // The second drawing must be served from the caches, so none of the four counters may move.
    EXPECT_EQ(after.fontMatches, warm.fontMatches);
    EXPECT_EQ(after.faceLoads, warm.faceLoads);
    EXPECT_EQ(after.sizedFonts, warm.sizedFonts);
    EXPECT_EQ(after.glyphLoads, warm.glyphLoads);

    // Underline draws over the same glyphs; a new size sets the face up again but
    // neither matches nor opens it again.
    LogFont underlined = f;
    underlined.underline = 1;
    draw(r, underlined, "text");
    after = r.cacheStats();
    EXPECT_EQ(after.glyphLoads, warm.glyphLoads);
    EXPECT_EQ(after.sizedFonts, warm.sizedFonts);
    draw(r, font("Arial", 37, 10), "text");
    after = r.cacheStats();
    EXPECT_EQ(after.fontMatches, warm.fontMatches);
    EXPECT_EQ(after.faceLoads, warm.faceLoads);
    EXPECT_EQ(after.sizedFonts, warm.sizedFonts + 1);
    EXPECT_GT(after.glyphLoads, warm.glyphLoads);

    // Many sizes later (older ones are dropped) the first still draws the same.
    for (int32_t h = 40; h < 200; ++h) {
        // 160 different heights, each a sized font of its own, push the cache well past the one
        // drawn first. A single letter is enough to have each one set up.
        draw(r, font("Arial", h, 10), "t");
    }
    // Whether the first size is still held or has to be built again, its pixels must be the same.
    EXPECT_TRUE(samePixels(first, draw(r, f, "text")));
}

/// How many mappings of path's file the process has (/proc/self/maps names each one).
int mappingsOf(const std::string& path) {
    std::ifstream maps("/proc/self/maps");
    const std::string wanted = std::filesystem::canonical(path).string();
    int count = 0;
    for (std::string line; std::getline(maps, line);) {
        const std::size_t slash = line.find('/');
        count += slash != std::string::npos && line.substr(slash) == wanted ? 1 : 0;
    }
    return count;
}

// Renderers of one process (a batch has one per thread) read a font file through one
// mapping, so its pages are resident once; the last renderer to let go unmaps it.
TEST(FontCache, RenderersShareTheFontFilesMapping) {
    const int before = mappingsOf(TESSALY_FONT_FILE);
    const LogFont f = font("Arial", 20);
    Surface first(kCanvas, kBase);
    {
        FontTextRenderer a({TESSALY_FONT_FILE});
        FontTextRenderer b({TESSALY_FONT_FILE});
        first = draw(a, f, "Shared");
        EXPECT_TRUE(samePixels(first, draw(b, f, "Shared")));
        EXPECT_EQ(mappingsOf(TESSALY_FONT_FILE), std::max(before, 1));
    }
    EXPECT_EQ(mappingsOf(TESSALY_FONT_FILE), before);
    FontTextRenderer again({TESSALY_FONT_FILE});
    EXPECT_TRUE(samePixels(first, draw(again, f, "Shared")));
    EXPECT_EQ(mappingsOf(TESSALY_FONT_FILE), std::max(before, 1));
}

} // namespace
} // namespace tessaly
