// Button sets: each state's picture against the single exports, the sheet, the disabled
// caption, 9-slice insets proven by stretching, and the set's files (CSS, atlas, names).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <set>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

#include "core/base/error.h"
#include "core/base/errortext.h"
#include "core/export/buttonexporter.h"
#include "core/export/exporterror.h"
#include "core/export/pngwriter.h"
#include "core/render/fonttextrenderer.h"
#include "core/sets/buttonset.h"
#include "core/sets/nineslice.h"
#include "core/sets/setatlas.h"
#include "core/sets/setexport.h"
#include "core/sets/setstylesheet.h"
#include "faketextrenderer.h"

#include "support/pngdecode.h"
#include "support/sampledesign.h"
#include "support/testfiles.h"

namespace tessaly {
namespace {

using State = ButtonSet::State;
using testing::FakeTextRenderer;

// Shorthand for the shared sample design. The caption defaults to "text", so a test that compares
// bare bevels or counts single pixels has to pass an empty caption itself, or the letters become
// part of the picture.
ButtonDesign design(uint32_t w, uint32_t h, int32_t depth, Rgb colour = {150, 150, 150},
                    int32_t light = 70, std::string caption = "text") {
    return testing::sampleDesign(w, h, depth, colour, light, std::move(caption));
}

// Rows [first, first + h) of a sheet.
Picture cell(const Picture& sheet, uint32_t index, uint32_t h) {
    // The copy takes p.rgb.size() bytes in one go, so it relies on the sheet's rows lying one
    // after another without gaps. Nothing checks the range: the caller must keep (index + 1) * h
    // within the sheet's height.
    Picture p(sheet.width, h);
    std::copy(sheet.row(index * h), sheet.row(index * h) + p.rgb.size(), p.rgb.begin());
    return p;
}

// ---- states -------------------------------------------------------------------------

TEST(ButtonSetStates, ParsesListsInTheOrderGiven) {
    // The vectors are compared in order, so this also pins allStates() to normal, hover, pressed,
    // disabled. The cell numbers used in the sheet tests below depend on that order.
    EXPECT_EQ(ButtonSet::parseStates("normal,hover,pressed,disabled"), ButtonSet::allStates());
    EXPECT_EQ(ButtonSet::parseStates("pressed,normal"),
              (std::vector<State>{State::Pressed, State::Normal}));
    EXPECT_EQ(ButtonSet::parseStates("disabled"), std::vector<State>{State::Disabled});
}

TEST(ButtonSetStates, RefusesBadLists) {
    // The list covers an empty string, an empty name at the end, the start and the middle, a wrong
    // letter case, an unknown name, a duplicate and a blank used as separator. A duplicate is
    // refused rather than dropped, so the number of states asked for is the number of cells.
    for (const char* list : {"", "normal,", ",normal", "normal,,hover", "Normal", "active",
                             "normal,hover,normal", "normal hover"}) {
        EXPECT_THROW(ButtonSet::parseStates(list), Error) << "list '" << list << "'";
    }
}

TEST(ButtonSetStates, HoverLightensEachChannelByAQuarterOfItsDistanceToWhite) {
    struct Case {
        // The channel is a 32-bit value because a design can hold one above 255. For 300 the low
        // byte is 44, and 44 + 211 div 4 = 96, the last case's result.
        int32_t c;
        uint8_t lightened;
    };
    // 150 + 105 div 4 = 176; 3 + 252 div 4 = 66; a channel beyond 255 counts by its low byte.
    const Case cases[] = {{150, 176}, {0, 63}, {3, 66}, {254, 254}, {255, 255}, {300, 96}};
    for (const Case& c : cases) {
        // Red carries the case, while green and blue stay at the two ends of the range: 0 gives
        // 255 div 4 = 63 and 255 has no distance left, so it stays. A formula applied to the wrong
        // channel would show at once.
        ButtonDesign d = design(20, 20, 3, {});
        d.red = c.c;
        d.green = 0;
        d.blue = 255;
        EXPECT_EQ(ButtonSet::lightened(d), (Rgb{c.lightened, 63, 255})) << c.c;
    }
    const ButtonDesign d = design(20, 20, 3, {10, 20, 30});
    // A given hover colour replaces the computed one outright; only nullopt falls back to
    // lightening, here 20 + 235 div 4 = 78.
    EXPECT_EQ(ButtonSet::hoverDesign(d, Rgb{1, 2, 3}).red, 1);
    EXPECT_EQ(ButtonSet::hoverDesign(d, Rgb{1, 2, 3}).blue, 3);
    EXPECT_EQ(ButtonSet::hoverDesign(d, std::nullopt).green, 20 + 235 / 4);
}

// ---- cells against the single exports ----------------------------------------------

struct SheetCase {
    uint32_t w, h;
    int32_t depth;
    std::string caption;
};

class SheetCells : public ::testing::TestWithParam<SheetCase> {};

TEST_P(SheetCells, EveryCellIsTheExportersPicture) {
    const SheetCase& c = GetParam();
    // The three channels differ so that each lightens by its own amount (13, 38 and 51), and a
    // swapped channel cannot pass unnoticed.
    const ButtonDesign d = design(c.w, c.h, c.depth, {200, 100, 50}, 60, c.caption);
    FakeTextRenderer text;
    // The set and the exporter get the same renderer and the same colour argument, so a differing
    // pixel can only come from how the set builds its cells.
    ButtonSet set(text, Rgb{1, 2, 3});
    ButtonExporter exporter(text, Rgb{1, 2, 3});

    const Picture sheet = set.sheet(d, ButtonSet::allStates());
    ASSERT_EQ(sheet.width, c.w);
    // States are stacked downwards, one button height each, and the width stays that of a single
    // button.
    ASSERT_EQ(sheet.height, c.h * 4);

    // The last argument asks for the pressed picture along with the normal one. The calls that
    // pass false read only the normal member of the result.
    const auto bitmap = exporter.render(d, PictureFormat::Bitmap, true);
    // The lighter colour is worked out here by hand, 213, 138 and 101, instead of through
    // ButtonSet::lightened, so the expected picture does not lean on the code being tested.
    ButtonDesign lighter = d;
    lighter.red = 200 + 55 / 4;
    lighter.green = 100 + 155 / 4;
    lighter.blue = 50 + 205 / 4;
    const Picture hover = exporter.render(lighter, PictureFormat::Bitmap, false).normal;

    EXPECT_EQ(cell(sheet, 0, c.h), bitmap.normal);
    EXPECT_EQ(cell(sheet, 1, c.h), hover);
    // Guards the check above it: if lightening had no visible effect, the hover cell would match
    // even when the set had drawn the normal look.
    EXPECT_NE(hover, bitmap.normal);
    EXPECT_EQ(cell(sheet, 2, c.h), bitmap.pressed);
    // The exporter has no disabled look to compare with, so this only proves that the sheet and a
    // single render agree. The look itself is checked pixel by pixel in the ButtonSetDisabled
    // tests.
    EXPECT_EQ(set.render(d, State::Disabled), cell(sheet, 3, c.h));

    // Another order and a subset take the same cells.
    const Picture two = set.sheet(d, {State::Pressed, State::Normal});
    EXPECT_EQ(cell(two, 0, c.h), bitmap.pressed);
    EXPECT_EQ(cell(two, 1, c.h), bitmap.normal);
    // The hover colour can be given.
    ButtonDesign red = d;
    red.red = 255;
    red.green = red.blue = 0;
    // With a hover colour passed to render, the result must be the exporter's normal picture of a
    // button of exactly that colour, with no lightening on top.
    EXPECT_EQ(set.render(d, State::Hover, Rgb{255, 0, 0}),
              exporter.render(red, PictureFormat::Bitmap, false).normal);
}

// Both parities of the size are present because the pressed look depends on them, as the inset
// tests show. The others add a tiny button without caption and the depths 0 and 1.
INSTANTIATE_TEST_SUITE_P(Designs, SheetCells,
                         ::testing::Values(SheetCase{80, 50, 8, "text"},
                                           SheetCase{81, 51, 8, "text"}, SheetCase{10, 11, 3, ""},
                                           SheetCase{40, 30, 0, "ab"}, SheetCase{33, 20, 1, "x"}));

// ---- focus ---------------------------------------------------------------------------

// The mark's pixels of a design: those where the focus picture differs from the normal one.
std::set<std::pair<uint32_t, uint32_t>> markPixels(const Picture& normal, const Picture& focus) {
    // A dot whose colour equals the pixel under it leaves no difference and is missing from the
    // result, so a caller that wants the whole mark must choose a caption colour that stands out.
    // The loops run over the size of the normal picture, so the focus picture must be at least as
    // large.
    std::set<std::pair<uint32_t, uint32_t>> dots;
    for (uint32_t y = 0; y < normal.height; ++y) {
        for (uint32_t x = 0; x < normal.width; ++x) {
            if (normal.pixel(x, y) != focus.pixel(x, y)) {
                dots.insert({x, y});
            }
        }
    }
    return dots;
}

TEST(ButtonSetFocus, DottedRingOnePixelInsideTheFace) {
    using Dots = std::set<std::pair<uint32_t, uint32_t>>;
    // Each case lists the dots themselves rather than a rule. In the first one row 3 has only the
    // ring's columns 2 and 5, and 5 + 3 is even while 2 + 3 is odd, which leaves the single dot
    // (5, 3).
    struct Case {
        uint32_t w, h;
        int32_t depth;
        Dots dots; // where the focus picture differs from the normal one
    };
    // Depth 2 on 8 x 7: face from column 1 to 6 and row 1 to 5, so the ring runs on
    // columns 2 to 5 and rows 2 to 4, drawn where column + row is even.
    // Depth 0 on 6 x 5: the whole button is face, the ring one pixel in from the edge.
    // A depth that leaves no face inside leaves the picture as it is.
    const Case cases[] = {
        {8, 7, 2, Dots{{2, 2}, {4, 2}, {5, 3}, {2, 4}, {4, 4}}},
        {6, 5, 0, Dots{{1, 1}, {3, 1}, {4, 2}, {1, 3}, {3, 3}}},
        {6, 5, 1, Dots{{1, 1}, {3, 1}, {4, 2}, {1, 3}, {3, 3}}},
        {8, 5, 3, Dots{}},
    };
    FakeTextRenderer text;
    ButtonSet set(text);
    for (const Case& c : cases) {
        // A caption colour far from every bevel and face colour, so each dot differs.
        const ButtonDesign d = design(c.w, c.h, c.depth, {150, 150, 150}, 70, "");
        // The dots take the caption's colour although the caption is empty, so setting the text
        // channels is what colours the mark.
        ButtonDesign coloured = d;
        coloured.textred = 1;
        coloured.textgreen = 2;
        coloured.textblue = 3;
        const Picture normal = set.render(coloured, State::Normal);
        const Picture focus = set.render(coloured, State::Focus);
        // Whole sets are compared, so a dot too many fails as well as a missing one. In the 8 x 5
        // case with depth 3 the ring would need rows 3 to 1, which is nothing, and the two
        // pictures must be equal.
        EXPECT_EQ(markPixels(normal, focus), c.dots) << c.w << "x" << c.h << " depth " << c.depth;
        for (const auto& [x, y] : c.dots) {
            EXPECT_EQ(focus.pixel(x, y), (Rgb{1, 2, 3})) << x << "," << y;
        }
    }
}

TEST(ButtonSetFocus, MarkIsDrawnOverTheNormalLookAtEverySize) {
    FakeTextRenderer text;
    ButtonSet set(text);
    ButtonExporter exporter(text);
    // The sizes mix even and odd sides, a long flat button and depth 0. The corner of the ring
    // moves with the depth, and since column and row both start at the same offset, their sum is
    // even there and the corner is drawn.
    for (const auto& [w, h, depth] :
         {std::tuple{80u, 50u, 8}, {81u, 51u, 8}, {300u, 60u, 8}, {301u, 61u, 3}, {20u, 11u, 0}}) {
        ButtonDesign d = design(w, h, depth, {200, 100, 50}, 60, "text");
        d.textred = 255; // white on this face: every dot is seen
        d.textgreen = d.textblue = 255;
        const Picture normal = exporter.render(d, PictureFormat::Png, false).normal;
        const Picture focus = set.render(d, State::Focus);
        // The ring lies at the depth, but at least one pixel in from the edge, so depths 0 and 1
        // give the same ring.
        const int32_t k = std::max(depth, 1);
        // Every other pixel of the ring, from its top-left corner, over caption and face alike;
        // nothing else changes.
        std::set<std::pair<uint32_t, uint32_t>> ring;
        // The bounds are written as y + k < h instead of y < h - k because the values are
        // unsigned: a depth larger than the height would wrap the subtraction to a huge number and
        // run off the picture. For 20 x 11 with depth 0 the rows are 1 to 9 and the columns 1 to
        // 18.
        for (uint32_t y = uint32_t(k); y + uint32_t(k) < h; ++y) {
            for (uint32_t x = uint32_t(k); x + uint32_t(k) < w; ++x) {
                const bool onRing = x == uint32_t(k) || y == uint32_t(k) ||
                                    x + 1 + uint32_t(k) == w || y + 1 + uint32_t(k) == h;
                if (onRing && (x + y) % 2 == 0) {
                    ring.insert({x, y});
                    EXPECT_EQ(focus.pixel(x, y), (Rgb{255, 255, 255})) << w << "x" << h;
                }
            }
        }
        // Without this, a design with no ring at all would pass the loop below with nothing to
        // compare.
        EXPECT_FALSE(ring.empty());
        // Checked in one direction only: a changed pixel must belong to the ring, but a ring pixel
        // need not have changed, since a dot on a pixel that was already white leaves no trace.
        // That all dots are present is checked by colour in the loop above.
        for (const auto& dot : markPixels(normal, focus)) {
            EXPECT_TRUE(ring.count(dot))
                << w << "x" << h << " at " << dot.first << "," << dot.second;
        }
        // The sheet's focus cell is that picture; the default states leave focus out.
        const Picture sheet = set.sheet(d, {State::Focus, State::Normal});
        EXPECT_EQ(cell(sheet, 0, h), focus);
        EXPECT_EQ(cell(sheet, 1, h), normal);
    }
    EXPECT_EQ(ButtonSet::parseStates("normal,focus"),
              (std::vector<State>{State::Normal, State::Focus}));
    // begin() and end() come from two calls of allStates(), so this line needs the function to
    // return a reference to one and the same vector.
    EXPECT_EQ(
        std::count(ButtonSet::allStates().begin(), ButtonSet::allStates().end(), State::Focus), 0);
}

// ---- disabled ------------------------------------------------------------------------

// The fake caption is a background box with one foreground row in its middle, so the
// disabled look is known pixel for pixel: the row in grey, a white copy one right, one down,
// and every other pixel as the picture without caption, also over a texture (whose pixels
// are no part of the caption's coverage).
TEST(ButtonSetDisabled, GreyCaptionOverWhiteCopyOneRightOneDown) {
    const std::string dir = testing::makeTempFolder("tessaly-disabled");
    ASSERT_FALSE(dir.empty());
    Picture texture(2, 2);
    // The step is three bytes, one pixel, so green runs through 128, 131, 134 and 137 and no two
    // pixels of the 2 x 2 texture are alike. A texture shifted by one pixel under the caption
    // would therefore be noticed.
    for (std::size_t i = 0; i < texture.rgb.size(); i += 3) {
        texture.rgb[i] = 32;
        texture.rgb[i + 1] = uint8_t(128 + i);
        texture.rgb[i + 2] = 144;
    }
    const std::string texturePath = dir + "/teal.png";
    testing::writeRaw(texturePath, PngWriter::encode(texture));
    // The empty path runs the test on the plain face, the second value on the texture; the
    // expected rows of the caption are the same in both.
    for (const std::string& face : {std::string(), texturePath}) {
        ButtonDesign d = design(80, 50, 3, {150, 150, 150}, 70, "ab");
        // Two characters at width 10 cover 20 columns, and a box 20 high has its middle row 10
        // below its top. The offsets are set to 0 so that the caption's position is the plain
        // centred one.
        d.textwidth = 10;
        d.textheight = 20;
        d.texthorz = 0;
        d.textvert = 0;
        d.texture = face;
        FakeTextRenderer text;
        ButtonSet set(text);
        ButtonExporter exporter(text);
        // The base for comparison has no caption at all. Any pixel of the caption's background box
        // that leaks into the disabled picture then shows up as a difference.
        const Picture normal =
            exporter.render(ButtonSet::withoutCaption(d), PictureFormat::Png, false).normal;
        const Picture disabled = set.render(d, State::Disabled);
        // Caption at preview (230, 80), its row at y 90, columns 230..249; picture pixel
        // (0, 0) is preview (201, 66).
        for (uint32_t y = 0; y < 50; ++y) {
            for (uint32_t x = 0; x < 80; ++x) {
                Rgb expected = normal.pixel(x, y);
                // In picture coordinates the row is y = 90 - 66 = 24 and x = 230 - 201 = 29 up to
                // 249 - 201 = 48. The white copy is the same run moved by one in both directions,
                // so with a caption one row high the two runs do not overlap.
                if (y == 24 && x >= 29 && x <= 48) {
                    expected = ButtonSet::kDisabledText;
                } else if (y == 25 && x >= 30 && x <= 49) {
                    expected = ButtonSet::kDisabledShadow;
                }
                // ASSERT stops at the first wrong pixel; an EXPECT here could print up to 4000
                // failures for one misplaced caption.
                ASSERT_EQ(disabled.pixel(x, y), expected) << x << "," << y << " " << face;
            }
        }
    }
    std::filesystem::remove_all(dir);
}

// With real glyphs: anti-aliased edges blend, and nothing outside the face rectangle
// (which ends one pixel inside the face on the right and bottom) may change.
TEST(ButtonSetDisabled, ChangesOnlyTheFaceWithRealFonts) {
    struct Case {
        uint32_t w, h;
        int32_t depth, horz, vert;
    };
    // The last two push the caption against the face's edges, where a white copy one pixel
    // further would leave the face if it were not clipped.
    const Case cases[] = {
        {80, 50, 8, 10, 5}, {120, 60, 4, 99, 99}, {120, 60, 4, -99, -99}, {60, 40, 0, 0, 0}};
    FontTextRenderer fonts;
    ButtonSet set(fonts);
    ButtonExporter exporter(fonts);
    for (const Case& c : cases) {
        ButtonDesign d = design(c.w, c.h, c.depth, {150, 150, 150}, 70, "Wg");
        d.texthorz = c.horz;
        d.textvert = c.vert;
        d.textheight = 30;
        const Picture normal = exporter.render(d, PictureFormat::Png, false).normal;
        const Picture disabled = set.render(d, State::Disabled);
        // The face rectangle in picture coordinates: columns depth - 1 .. w - depth - 2.
        const int64_t lo = c.depth - 1;
        const int64_t hiX = int64_t(c.w) - c.depth - 2;
        const int64_t hiY = int64_t(c.h) - c.depth - 2;
        bool grey = false;
        bool white = false;
        for (uint32_t y = 0; y < c.h; ++y) {
            for (uint32_t x = 0; x < c.w; ++x) {
                const bool inFace = x >= lo && x <= hiX && y >= lo && y <= hiY;
                if (!inFace) {
                    // The normal picture, caption included, can serve as reference here because
                    // neither caption may reach beyond the face. An offset of 99 or -99 would
                    // expose a missing clip on the far or the near edges.
                    ASSERT_EQ(disabled.pixel(x, y), normal.pixel(x, y))
                        << "outside the face at " << x << "," << y << " depth " << c.depth;
                }
                // On the face (150), the grey caption darkens and its white copy lightens.
                if (inFace) {
                    grey = grey || disabled.pixel(x, y).r < 150;
                    white = white || disabled.pixel(x, y).r > 150;
                }
                // The normal caption (black) is gone.
                ASSERT_NE(disabled.pixel(x, y), (Rgb{0, 0, 0}));
            }
        }
        // Both flags are needed: a picture with no caption drawn at all would satisfy the
        // per-pixel checks above.
        EXPECT_TRUE(grey) << c.horz;
        EXPECT_TRUE(white) << c.horz;
    }
}

TEST(ButtonSetDisabled, WithoutCaptionIsTheNormalPicture) {
    FontTextRenderer fonts;
    ButtonSet set(fonts);
    const ButtonDesign d = design(70, 30, 5, {10, 200, 30}, 40, "");
    // An empty caption leaves neither a grey text nor a white copy, so disabling changes nothing
    // else about the button, neither the face colour nor the bevel.
    EXPECT_EQ(set.render(d, State::Disabled), set.render(d, State::Normal));
}

// ---- 9-slice -------------------------------------------------------------------------

// The 9-slice picture stretched to w x h by repeating its middle columns and rows, as
// border-image's fill does with repeat (and with stretch, for a middle that is uniform).
Picture stretch(const Picture& p, const NineSlice::Insets& in, uint32_t w, uint32_t h) {
    Picture out(w, h);
    // What remains between the kept borders. It has to be at least 1 on an axis where a middle
    // pixel is looked up, because source() takes a remainder by it; the callers check the
    // exactness or the marks first.
    const int64_t midW = int64_t(p.width) - in.left - in.right;
    const int64_t midH = int64_t(p.height) - in.top - in.bottom;
    // Maps one coordinate of the large picture to the small one: the near border stays, the far
    // border is counted back from the end, and between them the middle repeats. With a size of 10,
    // near 3, far 2, middle 5 and a target of 16, position 1 stays 1, position 14 becomes 14 - 6 =
    // 8, and position 9 becomes 3 + 6 mod 5 = 4.
    auto source = [](int64_t x, int64_t near, int64_t far, int64_t mid, int64_t size,
                     int64_t target) {
        if (x < near) {
            return x;
        }
        if (x >= target - far) {
            return x - (target - size);
        }
        return near + (x - near) % mid;
    };
    for (uint32_t y = 0; y < h; ++y) {
        const auto sy = source(y, in.top, in.bottom, midH, p.height, h);
        for (uint32_t x = 0; x < w; ++x) {
            const auto sx = source(x, in.left, in.right, midW, p.width, w);
            const Rgb c = p.pixel(uint32_t(sx), uint32_t(sy));
            uint8_t* o = out.row(y) + std::size_t(x) * 3;
            o[0] = c.r;
            o[1] = c.g;
            o[2] = c.b;
        }
    }
    return out;
}

struct NineCase {
    uint32_t w, h;
    int32_t depth;
    Rgb colour;
    int32_t light;
};

class NineSliceStretch : public ::testing::TestWithParam<NineCase> {};

TEST_P(NineSliceStretch, StretchedPictureIsTheExportAtTheLargerSize) {
    const NineCase& c = GetParam();
    FakeTextRenderer text;
    ButtonSet set(text);
    // The caption is empty because letters in the middle would be repeated along with it and no
    // stretched picture could match.
    const ButtonDesign d = design(c.w, c.h, c.depth, c.colour, c.light, "");
    for (const State state : ButtonSet::allStates()) {
        const NineSlice::Insets in = NineSlice::insets(d, state);
        const NineSlice::Exactness exact = NineSlice::exactness(d, state, false);
        // Each design of this suite must leave a middle in each state tested, otherwise stretch()
        // would have nothing to repeat. A new parameter set has to respect this.
        ASSERT_NE(exact, NineSlice::Exactness::None) << ButtonSet::name(state);
        const Picture small = set.render(d, state);
        // Wider, taller, both, by odd and even amounts.
        const std::pair<uint32_t, uint32_t> grow[] = {{0, 0}, {2, 0}, {0, 2},  {40, 10},
                                                      {1, 0}, {0, 1}, {37, 13}};
        for (const auto& [dw, dh] : grow) {
            ButtonDesign big = d;
            big.buttonwidth += dw;
            big.buttonheight += dh;
            const Picture expected = set.render(big, state);
            const Picture got = stretch(small, in, big.buttonwidth, big.buttonheight);
            // Adding an even amount to both sides keeps their parity, which is the condition
            // SameParity names.
            const bool sameParity = dw % 2 == 0 && dh % 2 == 0;
            if (exact == NineSlice::Exactness::Any || sameParity) {
                EXPECT_EQ(got, expected) << ButtonSet::name(state) << " +" << dw << " +" << dh;
            } else {
                // The atlas says so: an even side has the full-colour line an odd one lacks.
                EXPECT_NE(got, expected) << ButtonSet::name(state) << " +" << dw << " +" << dh;
            }
        }
    }
}

// The pressed insets are tight: keeping one pixel less on any side repeats a bevel
// column or row and breaks the stretched picture.
TEST_P(NineSliceStretch, PressedInsetsAreTheSmallestThatStayExact) {
    const NineCase& c = GetParam();
    FakeTextRenderer text;
    ButtonSet set(text);
    const ButtonDesign d = design(c.w, c.h, c.depth, c.colour, c.light, "");
    const NineSlice::Insets in = NineSlice::insets(d, State::Pressed);
    const Picture small = set.render(d, State::Pressed);
    ButtonDesign big = d;
    // Growing by 20 is even on both axes, so the pressed look keeps its parity and the unshortened
    // insets would match. Whatever difference appears below then comes from the shortened side
    // alone.
    big.buttonwidth += 20;
    big.buttonheight += 20;
    const Picture expected = set.render(big, State::Pressed);
    // Pointers to the four members let one loop shorten each side in turn while the other three
    // keep their value.
    int32_t NineSlice::Insets::*sides[] = {&NineSlice::Insets::left, &NineSlice::Insets::top,
                                           &NineSlice::Insets::right, &NineSlice::Insets::bottom};
    for (auto side : sides) {
        // An inset of 0 cannot get smaller, and -1 would make stretch() read outside the small
        // picture. With depth 0 all four sides are skipped.
        if (in.*side == 0) {
            continue;
        }
        NineSlice::Insets less = in;
        less.*side -= 1;
        EXPECT_NE(stretch(small, less, big.buttonwidth, big.buttonheight), expected);
    }
}

// The nine-patch form read back as Android and libGDX read it: the marks on the border
// give the insets, the content marks the face, and the picture inside stretched by the
// marks is the exporter's picture of the larger size.
TEST_P(NineSliceStretch, NinePatchMarksStretchToTheExportAtTheLargerSize) {
    const NineCase& c = GetParam();
    FakeTextRenderer text;
    ButtonSet set(text);
    SetExport exporter(text);
    // Unlike the two tests above, this design has a caption. The exported pictures must come out
    // without it, which the comparison with the plain design further down proves.
    const ButtonDesign d = design(c.w, c.h, c.depth, c.colour, c.light, "OK");
    SetExport::Request r;
    r.kind = SetExport::Kind::NineSlice;
    r.ninePatch = true;
    // The second design is the one for the larger scale; no such scale is asked for here, so the
    // same design is passed twice.
    const SetExport::Prepared prepared = exporter.prepare(d, d, r, "b.png");
    const ButtonDesign plain = ButtonSet::withoutCaption(d);
    for (const State state : ButtonSet::allStates()) {
        const std::string name(ButtonSet::name(state));
        SCOPED_TRACE(name);
        const auto file =
            std::find_if(prepared.files.begin(), prepared.files.end(),
                         [&](const auto& f) { return f.path == "b-" + name + ".9.png"; });
        // A missing file must end the test here, because the iterator is dereferenced on the next
        // line.
        ASSERT_NE(file, prepared.files.end());
        const testing::DecodedPng png = testing::decodePng(file->bytes);
        // The file is two pixels larger each way: one border line on each side holds the marks, so
        // picture pixel (0, 0) sits at (1, 1).
        ASSERT_EQ(png.width, c.w + 2);
        ASSERT_EQ(png.height, c.h + 2);
        // One border line: every pixel clear or opaque black, the black ones one run.
        // Returns the run as [first, end) in picture coordinates.
        auto marks = [&](bool row, uint32_t line) {
            // Reads a border row along the width or a border column along the height; i counts
            // file pixels and includes both corners, which is why it runs to n + 2.
            const uint32_t n = row ? c.w : c.h;
            int64_t first = -1, end = -1;
            for (uint32_t i = 0; i < n + 2; ++i) {
                const uint8_t* p = row ? png.at(i, line) : png.at(line, i);
                const bool black = p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 255;
                EXPECT_TRUE(black || p[3] == 0)
                    << (row ? "row " : "column ") << line << " at " << i;
                if (black) {
                    EXPECT_TRUE(i > 0 && i <= n) << "a mark on a corner";
                    // end already holds the previous black pixel's file index, so the next black
                    // one must have exactly one more. A gap between two marks fails here.
                    EXPECT_TRUE(first < 0 || end == int64_t(i) - 1) << "marks in one run";
                    if (first < 0) {
                        // One is taken off for the border line. The end needs no such step,
                        // because it is exclusive: marks at file pixels 9 to 72 of an 80 wide
                        // picture give the run [8, 72), hence a left inset of 8 and a right inset
                        // of 80 - 72 = 8.
                        first = int64_t(i) - 1;
                    }
                    end = int64_t(i);
                }
            }
            return std::make_pair(first, end);
        };
        const auto top = marks(true, 0);
        const auto left = marks(false, 0);
        const auto bottom = marks(true, c.h + 1);
        const auto right = marks(false, c.w + 1);
        // A line without any mark comes back as (-1, -1). That would turn into a negative inset,
        // so it is ruled out before the insets are built.
        ASSERT_GE(top.first, 0);
        ASSERT_GE(left.first, 0);
        // The insets are given as left, top, right, bottom. The top line runs across, so its run
        // supplies left and right, and the left line supplies top and bottom.
        const NineSlice::Insets fromMarks{int32_t(top.first), int32_t(left.first),
                                          int32_t(int64_t(c.w) - top.second),
                                          int32_t(int64_t(c.h) - left.second)};
        EXPECT_EQ(fromMarks, NineSlice::insets(d, state));
        // The content area is the face, which is the stretchable middle.
        EXPECT_EQ(bottom, top);
        EXPECT_EQ(right, left);

        // Cuts the border line off again; what is left must be fully opaque and equal to the plain
        // render, or the stretching below would prove nothing about the file.
        const Picture inside = png.region(1, 1, c.w, c.h);
        EXPECT_TRUE(png.opaque(1, 1, c.w, c.h));
        ASSERT_EQ(inside, set.render(plain, state));
        const bool any = NineSlice::exactness(d, state, false) == NineSlice::Exactness::Any;
        const std::pair<uint32_t, uint32_t> grow[] = {{2, 0}, {0, 4}, {30, 12}, {1, 0}, {7, 3}};
        for (const auto& [dw, dh] : grow) {
            if (!any && (dw % 2 != 0 || dh % 2 != 0)) {
                continue; // the pressed look keeps only sizes of its parity
            }
            ButtonDesign big = plain;
            big.buttonwidth += dw;
            big.buttonheight += dh;
            EXPECT_EQ(stretch(inside, fromMarks, big.buttonwidth, big.buttonheight),
                      set.render(big, state))
                << "+" << dw << " +" << dh;
        }
    }
}

// The designs vary the parity on each axis, the colour and the light. 30 x 30 with depth 14 and 25
// x 12 with depth 5 leave a normal middle of only 2 pixels, depth 1 and depth 0 reach the point
// where insets become 0.
INSTANTIATE_TEST_SUITE_P(Designs, NineSliceStretch,
                         ::testing::Values(NineCase{80, 50, 8, {150, 150, 150}, 70},
                                           NineCase{81, 51, 8, {150, 150, 150}, 70},
                                           NineCase{80, 51, 3, {200, 100, 50}, 50},
                                           NineCase{21, 30, 1, {0, 120, 255}, 99},
                                           NineCase{20, 21, 2, {255, 255, 255}, 0},
                                           NineCase{30, 30, 14, {90, 30, 60}, 20},
                                           NineCase{25, 12, 5, {150, 150, 150}, 70},
                                           NineCase{40, 30, 0, {10, 20, 30}, 70}));

TEST(NineSliceInsets, NormalKeepsTheDepthPressedFollowsParity) {
    // From the table: the normal insets are the depth, never below 0. Pressed follows each axis on
    // its own: an even side keeps depth and depth - 2, an odd side depth - 1 at both ends, again
    // not below 0. So 80 x 51 with depth 8 has 8 and 6 across but 7 and 7 down.
    struct Case {
        uint32_t w, h;
        int32_t depth;
        NineSlice::Insets normal, pressed;
    };
    const Case cases[] = {
        {80, 50, 8, {8, 8, 8, 8}, {8, 8, 6, 6}}, {81, 51, 8, {8, 8, 8, 8}, {7, 7, 7, 7}},
        {80, 51, 8, {8, 8, 8, 8}, {8, 7, 6, 7}}, {80, 50, 1, {1, 1, 1, 1}, {1, 1, 0, 0}},
        {81, 51, 1, {1, 1, 1, 1}, {0, 0, 0, 0}}, {80, 50, 2, {2, 2, 2, 2}, {2, 2, 0, 0}},
        {80, 50, 0, {0, 0, 0, 0}, {0, 0, 0, 0}}, {80, 50, -3, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const ButtonDesign d = design(c.w, c.h, c.depth);
        // These three looks share one bevel geometry, since hover changes only the colour and
        // disabled only the caption, so they must give the same insets.
        for (const State s : {State::Normal, State::Hover, State::Disabled}) {
            EXPECT_EQ(NineSlice::insets(d, s), c.normal) << c.w << "x" << c.h << " " << c.depth;
        }
        EXPECT_EQ(NineSlice::insets(d, State::Pressed), c.pressed)
            << c.w << "x" << c.h << " " << c.depth;
    }
}

TEST(NineSliceInsets, ExactnessNamesTheCasesThatCannotBeExact) {
    using E = NineSlice::Exactness;
    // Each case names the design, the state, whether the picture is taken with its caption, and
    // the answer expected. An empty caption makes the third value irrelevant, which is why only
    // the default caption is tried with both true and false.
    struct Case {
        ButtonDesign d;
        State state;
        bool withCaption;
        E exact;
    };
    const Case cases[] = {
        {design(80, 50, 8, {}, 70, ""), State::Normal, false, E::Any},
        {design(80, 50, 8, {}, 70, ""), State::Pressed, false, E::SameParity},
        {design(80, 50, 0, {}, 70, ""), State::Pressed, false, E::Any},
        {design(80, 50, 8), State::Normal, true, E::None}, // a caption in the middle
        {design(80, 50, 8), State::Normal, false, E::Any}, // the 9-slice picture has none
        {design(16, 50, 8, {}, 70, ""), State::Normal, false, E::None}, // no middle column
        {design(17, 50, 8, {}, 70, ""), State::Normal, false, E::Any},
        {design(16, 50, 8, {}, 70, ""), State::Pressed, false, E::SameParity}, // 8 + 6 < 16
        {design(80, 14, 8, {}, 70, ""), State::Pressed, false, E::None},       // 8 + 6 = 14
        {design(80, 50, 8, {}, 70, ""), State::Focus, false, E::None},         // dots do not repeat
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NineSlice::exactness(c.d, c.state, c.withCaption), c.exact)
            << c.d.buttonwidth << "x" << c.d.buttonheight << " " << ButtonSet::name(c.state);
    }
}

// A 9-slice style sheet needs a middle to stretch; where the bevel leaves none the CSS is
// refused before anything is rendered (it would lay out a border of the whole depth).
TEST(NineSliceInsets, StyleSheetOfADesignWithoutMiddleIsRefused) {
    // Refusal depends on the requested states together with css. With depth 21 on a width of 41,
    // pressed alone passes because one column remains, while adding hover needs 21 + 21 = 42 and
    // refuses the whole request.
    struct Case {
        ButtonDesign d;
        std::vector<State> states;
        bool css;
        bool refused;
    };
    const Case cases[] = {
        {design(80, 50, 21474836), ButtonSet::allStates(), true, true}, // a file's largest
        {design(40, 50, 20), {State::Normal}, true, true},              // 20 + 20 fill the width
        {design(40, 50, 19), ButtonSet::allStates(), true, false},
        {design(41, 50, 21), {State::Pressed}, true, false}, // pressed 20 + 20 of 41
        {design(41, 50, 21), {State::Pressed, State::Hover}, true, true},
        {design(40, 20, -5), ButtonSet::allStates(), true, false},
        {design(40, 20, 30), ButtonSet::allStates(), false, false}, // pictures only
    };
    FakeTextRenderer text;
    SetExport exporter(text);
    for (const Case& c : cases) {
        SetExport::Request r;
        r.kind = SetExport::Kind::NineSlice;
        r.states = c.states;
        r.css = c.css;
        const std::string what = std::to_string(c.d.buttonwidth) + "x" +
                                 std::to_string(c.d.buttonheight) + " depth " +
                                 std::to_string(c.d.depth);
        // One block handles both outcomes: getting past prepare() is right only for cases not
        // refused, and landing in the catch only for refused ones. An exception of another type is
        // not caught and fails the test.
        try {
            const auto prepared = exporter.prepare(c.d, c.d, r, "nine.png");
            EXPECT_FALSE(c.refused) << what;
            // One picture per state, plus the style sheet if it was asked for; a 9-slice request
            // without atlas and nine-patch adds nothing more.
            EXPECT_EQ(prepared.files.size(), c.states.size() + (c.css ? 1 : 0)) << what;
        } catch (const ExportError& e) {
            EXPECT_TRUE(c.refused) << what << ": " << e.what();
            EXPECT_EQ(std::string(e.what()),
                      noNineSliceMiddleText(c.d.depth, c.d.buttonwidth, c.d.buttonheight));
        }
    }
    // The function takes the depth first and then width and height. Three different numbers make a
    // swapped argument visible in the text.
    EXPECT_EQ(noNineSliceMiddleText(30, 40, 50),
              "The bevel (depth 30) of the 40 x 50 button leaves no middle to stretch, which a "
              "9-slice style sheet needs");
}

// --scale multiplies sizes a file may hold up to the 32-bit limits: the products saturate
// instead of wrapping (2147483647 x 2 gave -2, a tiny caption).
TEST(SetExportScaled, SaturatesEverySize) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    // The cases sit right at the limits: 536870912 x 4 is 2147483648, one too many, and saturates,
    // while 536870911 x 4 = 2147483644 still fits. -1073741825 x 2 falls below the minimum and
    // stops there. A factor of 1 must leave both limits untouched.
    struct Case {
        int32_t textwidth, textheight;
        uint32_t n;
        int32_t width2, height2;
    };
    const Case cases[] = {
        {10, 36, 2, 20, 72},
        {kMax, kMax, 2, kMax, kMax},
        {kMin, -36, 4, kMin, -144},
        {1073741824, -1073741825, 2, kMax, kMin},
        {536870912, 536870911, 4, kMax, 2147483644},
        {kMax, kMin, 1, kMax, kMin},
    };
    for (const Case& c : cases) {
        ButtonDesign d = design(1000, 1000, 21474836);
        d.textwidth = c.textwidth;
        d.textheight = c.textheight;
        const ButtonDesign s = SetExport::scaled(d, c.n);
        EXPECT_EQ(s.textwidth, c.width2) << c.textwidth << " x " << c.n;
        EXPECT_EQ(s.textheight, c.height2) << c.textheight << " x " << c.n;
        EXPECT_EQ(s.buttonwidth, 1000u * c.n);
        // Button size and depth are plain products here. Even the largest, 21474836 x 4 =
        // 85899344, stays within 32 bits, so the multiplication in this check cannot overflow.
        EXPECT_EQ(s.depth, 21474836 * int32_t(c.n));
    }
}

// At the largest caption size the 1x and the 2x cells agree on whether a caption shows.
TEST(SetExportScaled, LargestCaptionLooksTheSameAtEveryScale) {
    FontTextRenderer fonts({TESSALY_FONT_FILE});
    ButtonSet set(fonts);
    // Doubling either size saturates at the maximum: the first stays what it was and the second
    // grows by less than double. The two scales then hold captions of different relative size,
    // which is where they could disagree.
    for (const int32_t size : {std::numeric_limits<int32_t>::max(), 1500000000}) {
        ButtonDesign d = design(60, 30, 3);
        d.textheight = size;
        d.textwidth = size;
        // A caption shows if the render differs from that of the same design without one. The test
        // does not demand that it shows at such sizes, only that both scales give the same answer.
        const auto captionShows = [&](const ButtonDesign& at) {
            return set.render(at, State::Normal) !=
                   set.render(ButtonSet::withoutCaption(at), State::Normal);
        };
        EXPECT_EQ(captionShows(SetExport::scaled(d, 2)), captionShows(d)) << size;
    }
}

TEST(NineSlicePatch, RefusesAPictureWithoutMiddle) {
    const Picture p(10, 10);
    // A single middle pixel is enough: 4 + 5 leaves one of 10. The two refused cases use up all
    // 10, one across and one down, so each axis is checked separately.
    EXPECT_NO_THROW(NineSlice::ninePatch(p, {4, 4, 5, 5}));
    EXPECT_THROW(NineSlice::ninePatch(p, {5, 0, 5, 0}), Error);
    EXPECT_THROW(NineSlice::ninePatch(p, {0, 6, 0, 4}), Error);
}

// ---- CSS and atlas -------------------------------------------------------------------

TEST(SetStyleSheet, IdentifiersAndUrlsAreEscaped) {
    // A CSS identifier may not start with a digit, nor with a hyphen followed by one, so the digit
    // becomes its hexadecimal code; the blank after it ends the escape and keeps a following
    // letter out of the code. Bytes beyond ASCII are legal and stay, and an empty name gets a
    // placeholder because a lone dot is no selector.
    const std::pair<std::string, std::string> ids[] = {
        {"set", "set"},   {"my-set_2", "my-set_2"}, {"1x", "\\31 x"}, {"-2", "-\\32 "},
        {"a b", "a\\ b"}, {"a.b", "a\\.b"},         {"", "\\_"},      {"\xc3\xa4", "\xc3\xa4"},
    };
    for (const auto& [in, out] : ids) {
        EXPECT_EQ(SetStyleSheet::identifier(in), out) << in;
    }
    // A browser resolves the url() against the style sheet: each of these bytes would make
    // it load another file (a%20b.png would load "a b.png", a#b.png "a").
    const std::pair<std::string, std::string> urls[] = {
        {"set.png", "url(\"set.png\")"},
        {"a b.png", "url(\"a%20b.png\")"},
        {"a%20b.png", "url(\"a%2520b.png\")"},
        {"a#b.png", "url(\"a%23b.png\")"},
        {"a?b.png", "url(\"a%3Fb.png\")"},
        {"c:b.png", "url(\"c%3Ab.png\")"},
        {"a\\b.png", "url(\"a%5Cb.png\")"},
        {"a \"b\".png", "url(\"a%20%22b%22.png\")"},
        {"tab\there\n.png", "url(\"tab%09here%0A.png\")"},
        {"caf\xc3\xa9 @2x.png", "url(\"caf\xc3\xa9%20@2x.png\")"},
    };
    // A colon is escaped because "c:" at the start would be read as a scheme, and quotes because
    // they would end the string. UTF-8 bytes and "@" pass unchanged, the latter matters for the
    // names with "@2x".
    for (const auto& [in, out] : urls) {
        EXPECT_EQ(SetStyleSheet::url(in), out) << in;
    }
}

TEST(SetStyleSheet, SheetMovesTheBackgroundToEachStatesCell) {
    SetStyleSheet::Sheet s;
    s.className = "set";
    s.image = "set.png";
    s.width = 80;
    s.height = 50;
    // The order is deliberately not the default one: it puts pressed at 0, normal at -50, disabled
    // at -100 and hover at -150 pixels. Offsets tied to the state instead of its place in the list
    // would fail.
    s.states = {State::Pressed, State::Normal, State::Disabled, State::Hover};
    const std::string css = SetStyleSheet::sheet(s);
    EXPECT_NE(css.find(".set {\n"), std::string::npos) << css;
    EXPECT_NE(css.find("  width: 80px;\n  height: 50px;\n"), std::string::npos) << css;
    EXPECT_NE(css.find("  background-image: url(\"set.png\");\n"), std::string::npos) << css;
    // One button wide and four states of 50 pixels high.
    EXPECT_NE(css.find("  background-size: 80px 200px;\n"), std::string::npos) << css;
    // The normal state has no rule of its own; its offset stands in the base rule, which applies
    // whenever none of the state rules does.
    EXPECT_NE(css.find("  background-position: 0 -50px;\n  image-rendering: pixelated;\n}"),
              std::string::npos)
        << css;
    const std::size_t hover = css.find(".set:hover {\n  background-position: 0 -150px;\n}");
    const std::size_t active = css.find(".set:active {\n  background-position: 0 0;\n}");
    const std::size_t disabled =
        css.find(".set:disabled,\n.set.disabled {\n  background-position: 0 -100px;\n}");
    ASSERT_NE(hover, std::string::npos) << css;
    ASSERT_NE(active, std::string::npos) << css;
    ASSERT_NE(disabled, std::string::npos) << css;
    // Later rules win: a held button shows pressed while hovered, a disabled one neither.
    EXPECT_LT(hover, active);
    EXPECT_LT(active, disabled);
    EXPECT_EQ(css.find("image-set"), std::string::npos);

    // The larger picture is offered as a second source only. The background size stays in the
    // units of the 1x sheet, now 80 x 50 for a single state, so the browser shrinks the 2x picture
    // to the same place.
    s.hiDpiImage = "set@2x.png";
    s.scale = 2;
    s.states = {State::Normal};
    const std::string hi = SetStyleSheet::sheet(s);
    EXPECT_NE(hi.find("  background-image: image-set(url(\"set.png\") 1x, url(\"set@2x.png\") "
                      "2x);\n"),
              std::string::npos)
        << hi;
    EXPECT_NE(hi.find("  background-size: 80px 50px;\n"), std::string::npos) << hi;
    // A state missing from the sheet must not get a rule, because there is no cell it could point
    // to.
    EXPECT_EQ(hi.find(":hover"), std::string::npos) << hi;
}

TEST(SetStyleSheet, NineSliceKeepsTheLayoutBorderAndSwitchesTheImage) {
    SetStyleSheet::Nine n;
    n.className = "nine";
    n.width = 80;
    n.height = 50;
    // Insets are given as left, top, right, bottom, but CSS writes top, right, bottom, left, so
    // {8, 8, 6, 6} appears as 8 6 6 8. The third group is the caption's colour.
    n.states = {{State::Pressed, "nine-pressed.png", {8, 8, 6, 6}, {0, 0, 0}},
                {State::Normal, "nine-normal.png", {8, 8, 8, 8}, {10, 20, 30}}};
    const std::string css = SetStyleSheet::nineSlice(n);
    EXPECT_NE(css.find(".nine {\n"), std::string::npos) << css;
    // The layout border comes from the normal state even though pressed is listed first.
    EXPECT_NE(css.find("  border-width: 8px 8px 8px 8px;\n  border-image: url(\"nine-normal.png\") "
                       "8 8 8 8 fill / 8px 8px 8px 8px stretch;\n  color: rgb(10, 20, 30);\n"),
              std::string::npos)
        << css;
    // Only the image's own border width changes when the button is held. The layout border stays
    // at 8 pixels, so the caption does not jump when the insets differ.
    EXPECT_NE(css.find(".nine:active {\n  border-image: url(\"nine-pressed.png\") 8 6 6 8 fill "
                       "/ 8px 6px 6px 8px stretch;\n"),
              std::string::npos)
        << css;
    EXPECT_NE(css.find("  min-width: 80px;\n  min-height: 50px;\n"), std::string::npos) << css;
    EXPECT_EQ(css.find(":hover"), std::string::npos) << css;
}

TEST(SetStyleSheet, FocusVisibleShowsTheMark) {
    SetStyleSheet::Sheet s;
    s.className = "set";
    s.image = "set.png";
    s.width = 80;
    s.height = 50;
    // Focus is the fourth cell here, which gives the offset of -150 pixels. The rule also removes
    // the browser's outline, since the dotted ring in the picture takes its place.
    s.states = {State::Normal, State::Hover, State::Pressed, State::Focus};
    const std::string css = SetStyleSheet::sheet(s);
    const std::size_t hover = css.find(".set:hover {");
    const std::size_t focus =
        css.find(".set:focus-visible {\n  background-position: 0 -150px;\n  outline: none;\n}");
    const std::size_t active = css.find(".set:active {\n  background-position: 0 -100px;\n}");
    ASSERT_NE(focus, std::string::npos) << css;
    // Keyboard focus over hover; a held button shows pressed.
    EXPECT_LT(hover, focus);
    EXPECT_LT(focus, active);

    // A 9-slice button draws the ring itself over its look, inside its layout border.
    SetStyleSheet::Nine n;
    n.className = "nine";
    n.width = 80;
    n.height = 50;
    n.states = {{State::Normal, "nine-normal.png", {8, 8, 8, 8}, {0, 0, 0}}};
    // Consists of the ring's distances from the button's edge and its colour.
    n.focus = SetStyleSheet::FocusMark{{8, 8, 8, 8}, {10, 20, 30}};
    const std::string nine = SetStyleSheet::nineSlice(n);
    EXPECT_NE(nine.find(".nine:focus-visible {\n  position: relative;\n  outline: none;\n}\n"
                        ".nine:focus-visible::after {\n  content: \"\";\n  position: absolute;\n"
                        "  top: 0;\n  right: 0;\n  bottom: 0;\n  left: 0;\n"),
              std::string::npos)
        << nine;
    EXPECT_NE(nine.find("fill='rgb(10, 20, 30)'"), std::string::npos) << nine;
    // An absolutely placed box is measured from the inside of the layout border, so each offset is
    // the ring's distance minus that border: top 1 - 4, right 1 - 5, bottom 1 - 6, left 1 - 3. In
    // the first sheet both were 8, hence the zeros.
    n.states.front().insets = {3, 4, 5, 6};
    n.focus->ring = {1, 1, 1, 1};
    EXPECT_NE(SetStyleSheet::nineSlice(n).find(
                  "  top: -3px;\n  right: -4px;\n  bottom: -5px;\n  left: -2px;\n"),
              std::string::npos);
    // Without a focus mark the pseudo-element must vanish altogether.
    n.focus.reset();
    EXPECT_EQ(SetStyleSheet::nineSlice(n).find("::after"), std::string::npos);
}

// High-contrast modes: the last rules of each sheet replace the pictures by a bordered,
// system-coloured button, over every state's rule.
TEST(SetStyleSheet, ForcedColoursKeepABorderAndAReadableCaption) {
    SetStyleSheet::Sheet s;
    s.className = "set";
    s.image = "set.png";
    s.width = 80;
    s.height = 50;
    s.states = {State::Normal, State::Disabled};
    const std::string sheet = SetStyleSheet::sheet(s);
    const std::size_t media = sheet.find("@media (forced-colors: active) {\n  .set {\n"
                                         "    background-image: none;\n");
    ASSERT_NE(media, std::string::npos) << sheet;
    // The block has to come after the state rules, since among rules of equal weight the later one
    // wins.
    EXPECT_GT(media, sheet.find(".set:disabled,\n.set.disabled {"));
    // The search starts at the block's position, so a match elsewhere in the sheet does not count.
    EXPECT_NE(sheet.find("    border: 1px solid ButtonText;\n    color: ButtonText;\n", media),
              std::string::npos);
    // With the picture gone, a button whose caption was only painted would be blank; its
    // accessible label is shown in its place.
    EXPECT_NE(sheet.find("  .set:empty::before {\n    content: attr(aria-label);\n  }\n", media),
              std::string::npos);
    EXPECT_NE(sheet.find("    color: GrayText;\n", media), std::string::npos);

    SetStyleSheet::Nine n;
    n.className = "nine";
    n.width = 80;
    n.height = 50;
    n.states = {{State::Normal, "nine-normal.png", {8, 8, 8, 8}, {0, 0, 0}},
                {State::Hover, "nine-hover.png", {8, 8, 8, 8}, {0, 0, 0}},
                {State::Pressed, "nine-pressed.png", {8, 7, 6, 5}, {0, 0, 0}}};
    const std::string nine = SetStyleSheet::nineSlice(n);
    // The selector names each state because the state rules set border-image themselves and
    // outrank a plain class. Listing only .nine would leave the hover and pressed pictures in
    // place.
    const std::size_t nineMedia = nine.find("@media (forced-colors: active) {\n  .nine,\n"
                                            "  .nine:hover,\n  .nine:active {\n"
                                            "    border-image: none;\n");
    ASSERT_NE(nineMedia, std::string::npos) << nine;
    EXPECT_GT(nineMedia, nine.find(".nine:active {\n  border-image"));
    // A one-pixel border and the rest of the layout border as padding: the text stays put.
    EXPECT_NE(
        nine.find("    border: 1px solid ButtonText;\n    padding: 7px 7px 7px 7px;\n", nineMedia),
        std::string::npos)
        << nine;
}

TEST(SetAtlas, HashLayoutWithBordersOnlyWhereThePictureStretches) {
    SetAtlas::Atlas a;
    a.image = "set.png";
    a.width = 80;
    a.height = 100;
    // A frame holds its name, position, size, insets and exactness. The first one cannot be
    // stretched, so it gets no borders and no slice although its insets are filled in.
    a.frames = {{"set-normal", 0, 0, 80, 50, {8, 8, 8, 8}, NineSlice::Exactness::None},
                {"set-pressed", 0, 50, 80, 50, {8, 8, 6, 6}, NineSlice::Exactness::SameParity}};
    // Compared as one text, so key order and white space count. For the pressed frame the middle
    // is 80 - 8 - 6 = 66 by 50 - 8 - 6 = 36, and the slice's frame number 1 is its index in the
    // list, with bounds relative to the frame itself.
    EXPECT_EQ(SetAtlas::json(a), std::string(R"({
  "frames": {
    "set-normal": {
      "frame": {"x": 0, "y": 0, "w": 80, "h": 50},
      "rotated": false,
      "trimmed": false,
      "spriteSourceSize": {"x": 0, "y": 0, "w": 80, "h": 50},
      "sourceSize": {"w": 80, "h": 50},
      "exact": "none"
    },
    "set-pressed": {
      "frame": {"x": 0, "y": 50, "w": 80, "h": 50},
      "rotated": false,
      "trimmed": false,
      "spriteSourceSize": {"x": 0, "y": 0, "w": 80, "h": 50},
      "sourceSize": {"w": 80, "h": 50},
      "borders": {"left": 8, "top": 8, "right": 6, "bottom": 6},
      "scale9Borders": {"x": 8, "y": 8, "w": 66, "h": 36},
      "exact": "same-parity"
    }
  },
  "meta": {
    "app": "Tessaly",
    "version": ")") + TESSALY_VERSION +
                                     R"(",
    "image": "set.png",
    "format": "RGBA8888",
    "size": {"w": 80, "h": 100},
    "scale": "1",
    "slices": [
      {"name": "set-pressed", "color": "#0000ffff", "keys": [{"frame": 1, "bounds": {"x": 0, "y": 0, "w": 80, "h": 50}, "center": {"x": 8, "y": 8, "w": 66, "h": 36}}]}
    ]
  }
}
)");
    // The same frames as the libGDX/Spine text atlas, one page per sheet.
    SetAtlas::Atlas second;
    second.image = "set-2.png";
    second.width = 16;
    second.height = 8;
    second.frames = {{"b-normal", 2, 3, 10, 5, {1, 1, 1, 1}, NineSlice::Exactness::Any}};
    // Pages are separated by an empty line. This format wants split and pad as left, right, top,
    // bottom, so the insets {8, 8, 6, 6} are written 8, 6, 8, 6.
    EXPECT_EQ(SetAtlas::gdxAtlas({a, second}), R"(set.png
size: 80, 100
format: RGBA8888
filter: Nearest, Nearest
repeat: none
set-normal
bounds: 0, 0, 80, 50
set-pressed
bounds: 0, 50, 80, 50
split: 8, 6, 8, 6
pad: 8, 6, 8, 6

set-2.png
size: 16, 8
format: RGBA8888
filter: Nearest, Nearest
repeat: none
b-normal
bounds: 2, 3, 10, 5
split: 1, 1, 1, 1
pad: 1, 1, 1, 1
)");
    // The quote and the control byte must be escaped for the file to stay valid JSON.
    a.image = "n\"\x01.png";
    a.scale = 2;
    // All insets are 0 here and yet the borders are written: the exactness decides whether they
    // appear, not their size.
    a.frames = {{"a\\b", 1, 2, 3, 4, {}, NineSlice::Exactness::Any}};
    a.relatedMultiPacks = {"ui-2.json", "ui-3.json"};
    const std::string other = SetAtlas::json(a);
    EXPECT_NE(other.find(R"("image": "n\"\u0001.png",)"), std::string::npos) << other;
    EXPECT_NE(other.find(R"(    "a\\b": {)"), std::string::npos) << other;
    EXPECT_NE(other.find(R"("borders": {"left": 0, "top": 0, "right": 0, "bottom": 0},)"),
              std::string::npos)
        << other;
    EXPECT_NE(other.find("    \"scale\": \"2\",\n    \"related_multi_packs\": [\"ui-2.json\", "
                         "\"ui-3.json\"],\n    \"slices\": [\n      {\"name\": \"a\\\\b\""),
              std::string::npos)
        << other;
}

// ---- the set's files -----------------------------------------------------------------

TEST(SetExport, NamesFollowTheOutput) {
    SetExport::Request sheet;
    sheet.css = sheet.atlas = true;
    sheet.scale = 2;
    // The 2x picture and the 2x atlas get their own files, but there is one style sheet, because
    // it refers to both pictures.
    EXPECT_EQ(SetExport::paths(sheet, "web/set.png"),
              (std::vector<std::string>{"web/set.png", "web/set@2x.png", "web/set.css",
                                        "web/set.json", "web/set@2x.json"}));
    sheet.scale = 1;
    sheet.atlas = false;
    // Only the last extension is cut, so dots in the folder and in the rest of the name survive.
    EXPECT_EQ(SetExport::paths(sheet, "a.b/set.v2.png"),
              (std::vector<std::string>{"a.b/set.v2.png", "a.b/set.v2.css"}));
    SetExport::Request nine;
    nine.kind = SetExport::Kind::NineSlice;
    nine.states = {State::Pressed, State::Normal};
    nine.atlas = true;
    // Pictures come in the order the states were asked for. The atlas needs one image to refer to,
    // so nine.png, with the states stacked, is added for it.
    EXPECT_EQ(
        SetExport::paths(nine, "nine.png"),
        (std::vector<std::string>{"nine-pressed.png", "nine-normal.png", "nine.png", "nine.json"}));
    // The nine-patch files follow the plain pictures and precede the stacked sheet.
    nine.ninePatch = true;
    EXPECT_EQ(SetExport::paths(nine, "nine.png"),
              (std::vector<std::string>{"nine-pressed.png", "nine-normal.png", "nine-pressed.9.png",
                                        "nine-normal.9.png", "nine.png", "nine.json"}));
    // A dot in a folder's name is not the start of an extension.
    EXPECT_EQ(SetExport::stem("dir.x/file"), "dir.x/file");
}

// A batch renders a set with its PNG pictures left unencoded and encodes them on another
// thread: the files must come out as the set encoded at once does, and a set written
// with pictures still unencoded encodes them first.
struct DeferredCase {
    const char* name;
    SetExport::Kind kind;
    bool extras;           // CSS, atlas and (sheet) the 2x twin or (9-slice) the nine-patch files
    std::size_t unencoded; // PNG files left to encode
};

class SetExportDeferred : public ::testing::TestWithParam<DeferredCase> {};

TEST_P(SetExportDeferred, EncodedLaterGivesTheSameFiles) {
    const DeferredCase& c = GetParam();
    FakeTextRenderer text;
    SetExport exporter(text);
    const ButtonDesign d = design(40, 20, 3);
    const ButtonDesign twice = SetExport::scaled(d, 2);
    SetExport::Request r;
    r.kind = c.kind;
    r.css = r.atlas = c.extras;
    // The two extras exclude each other by kind: the twin at double size belongs to a sheet, the
    // nine-patch files to a 9-slice set.
    r.scale = c.extras && c.kind == SetExport::Kind::Sheet ? 2 : 1;
    r.ninePatch = c.extras && c.kind == SetExport::Kind::NineSlice;
    const SetExport::Prepared now = exporter.prepare(d, twice, r, "set.png");
    SetExport::Prepared later =
        exporter.prepare(d, twice, r, "set.png", SetExport::Encoding::Deferred);
    ASSERT_EQ(later.files.size(), now.files.size());
    // A file that still waits holds its picture and has no bytes. Text files have their bytes from
    // the start and are not counted.
    const auto waiting = std::count_if(later.files.begin(), later.files.end(), [](const auto& f) {
        return f.picture.has_value() && f.bytes.empty();
    });
    EXPECT_EQ(std::size_t(waiting), c.unencoded);

    const std::string dir = testing::makeTempFolder("tessaly-deferred");
    ASSERT_FALSE(dir.empty());
    // Writes straight from the deferred state, without calling encode() first. The folder differs
    // from that of the set encoded at once, so the equal bytes below also prove that style sheet
    // and atlas refer to pictures by name and not by path.
    exporter.prepare(d, twice, r, dir + "/set.png", SetExport::Encoding::Deferred).write();
    for (std::size_t i = 0; i < now.files.size(); ++i) {
        SCOPED_TRACE(now.files[i].path);
        EXPECT_EQ(testing::readAll(dir + "/" + now.files[i].path), now.files[i].bytes);
        // Encoding fills the bytes and drops the picture, which frees its memory and marks the
        // file as done.
        later.files[i].encode();
        EXPECT_FALSE(later.files[i].picture.has_value());
        EXPECT_EQ(later.files[i].bytes, now.files[i].bytes);
    }
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Sets, SetExportDeferred,
    ::testing::Values(DeferredCase{"Sheet", SetExport::Kind::Sheet, false, 1},
                      DeferredCase{"SheetTwinCssAtlas", SetExport::Kind::Sheet, true, 2},
                      DeferredCase{"NineSlice", SetExport::Kind::NineSlice, false, 4},
                      // The atlas's stacked sheet too; the nine-patch files are encoded
                      // at once.
                      DeferredCase{"NineSliceEverything", SetExport::Kind::NineSlice, true, 5}),
    [](const ::testing::TestParamInfo<DeferredCase>& p) { return std::string(p.param.name); });

TEST(SetExport, WritesWhatItRenders) {
    const std::string dir = testing::makeTempFolder("tessaly-sets");
    ASSERT_FALSE(dir.empty());
    FakeTextRenderer text;
    SetExport exporter(text);
    ButtonSet set(text);
    const ButtonDesign d = design(40, 20, 3);
    // The larger design is built by hand and its caption sizes stay as they are. The 2x sheet must
    // be a render of this design as given, not of one the exporter scales itself.
    ButtonDesign twice = d;
    twice.buttonwidth = 80;
    twice.buttonheight = 40;
    twice.depth = 6;

    SetExport::Request r;
    r.css = r.atlas = true;
    r.scale = 2;
    const auto result = exporter.prepare(d, twice, r, dir + "/set.png").write();
    EXPECT_EQ(result.statusText, "Button exported as a button set");
    // Sheet, 2x sheet, style sheet and the two atlases.
    ASSERT_EQ(result.files.size(), 5u);
    EXPECT_EQ(testing::readAll(dir + "/set.png"),
              SetExport::encodePng(set.sheet(d, ButtonSet::allStates())));
    EXPECT_EQ(testing::readAll(dir + "/set@2x.png"),
              SetExport::encodePng(set.sheet(twice, ButtonSet::allStates())));
    EXPECT_NE(testing::readAll(dir + "/set.css").find("url(\"set@2x.png\") 2x"), std::string::npos);
    // Four states of 20 rows make 80; the twin has 4 x 40 = 160.
    EXPECT_NE(testing::readAll(dir + "/set.json").find("\"size\": {\"w\": 40, \"h\": 80}"),
              std::string::npos);
    EXPECT_NE(testing::readAll(dir + "/set@2x.json").find("\"size\": {\"w\": 80, \"h\": 160}"),
              std::string::npos);

    SetExport::Request n;
    n.kind = SetExport::Kind::NineSlice;
    n.states = {State::Normal, State::Pressed};
    n.css = true;
    const auto nine = exporter.prepare(d, d, n, dir + "/nine.png").write();
    EXPECT_EQ(nine.statusText, "Button exported as a 9-slice set");
    EXPECT_EQ(testing::readAll(dir + "/nine-pressed.png"),
              SetExport::encodePng(set.render(ButtonSet::withoutCaption(d), State::Pressed)));
    // Guards the check above: with a design whose caption leaves no trace, a file exported with
    // the caption would pass as well.
    EXPECT_NE(set.render(d, State::Pressed),
              set.render(ButtonSet::withoutCaption(d), State::Pressed));
    // No atlas was requested, so the name passed to prepare() serves only as the stem and no file
    // of that name may appear.
    EXPECT_FALSE(std::filesystem::exists(dir + "/nine.png"));

    // A missing folder fails with the export's text, before anything is written.
    try {
        exporter.prepare(d, d, r, dir + "/missing/set.png").write();
        // Reached only if write() returned normally.
        ADD_FAILURE() << "no error";
    } catch (const ExportError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Datei " + dir + "/missing/set.png kann nicht erstellt werden");
    }
    std::filesystem::remove_all(dir);
}

// A set is replaced as a unit: when one of its files cannot be written, every file of the
// previous set stays as it was, byte for byte, and no temporary file is left.
struct BrokenSetCase {
    const char* name;
    const char* broken; ///< the file of set.png's set that cannot be written
    bool device;        ///< a link to /dev/full (every write fails), else a folder
    const char* error;
};

class SetWriteFailure : public ::testing::TestWithParam<BrokenSetCase> {};

TEST_P(SetWriteFailure, LeavesThePreviousSetWhole) {
    const BrokenSetCase& c = GetParam();
    // The device exists on Linux, where opening it works and writing to it reports a full disk.
    // Elsewhere the case is skipped instead of failing for the wrong reason.
    if (c.device && ::access("/dev/full", W_OK) != 0) {
        GTEST_SKIP() << "/dev/full is not writable here";
    }
    const std::string dir = testing::makeTempFolder("tessaly-setunit");
    ASSERT_FALSE(dir.empty());
    FakeTextRenderer text;
    SetExport exporter(text);
    SetExport::Request r;
    r.css = r.atlas = true;
    r.scale = 2;
    // The set is prepared first because its list of paths tells which old files to lay out. They
    // are put in place before write() runs, which must then replace all of them or none.
    const auto prepared =
        exporter.prepare(design(40, 20, 3), design(80, 40, 6), r, dir + "/set.png");
    std::set<std::string> before;
    for (const auto& f : prepared.files) {
        const std::string name = std::filesystem::path(f.path).filename().string();
        if (name == c.broken) {
            if (c.device) {
                // The link opens like an ordinary file and fails only on writing, so the failure
                // comes later than with a folder, which cannot be replaced by a file at all.
                std::filesystem::create_symlink("/dev/full", f.path);
            } else {
                std::filesystem::create_directory(f.path);
            }
        } else {
            testing::writeRaw(f.path, "previous " + name);
        }
        before.insert(name);
    }
    std::string failed;
    try {
        prepared.write(&failed);
        ADD_FAILURE() << "no error";
    } catch (const ExportError& e) {
        // "create" stands for the message that contains the path, which is known only at run time
        // because the folder is temporary. Any other value is compared as it is.
        EXPECT_EQ(std::string(e.what()),
                  std::string(c.error) == "create"
                      ? "Datei " + dir + "/" + c.broken + " kann nicht erstellt werden"
                      : std::string(c.error));
    }
    // write() reports the path of the failing file through its argument, in addition to the
    // exception.
    EXPECT_EQ(failed, dir + "/" + c.broken);
    std::set<std::string> after;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        after.insert(name);
        // The broken entry is left out because a folder cannot be read as a file and /dev/full
        // yields zeros without end.
        if (name != c.broken) {
            EXPECT_EQ(testing::readAll(entry.path().string()), "previous " + name);
        }
    }
    // Comparing the names in both directions catches a leftover temporary file as well as an old
    // file that was removed and not put back.
    EXPECT_EQ(after, before) << "a temporary file was left";
    // Removing the folder deletes the link itself and not the device behind it.
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SetWriteFailure,
    ::testing::Values(BrokenSetCase{"AtlasIsAFolder", "set.json", false, "create"},
                      BrokenSetCase{"HiDpiIsAFolder", "set@2x.png", false, "create"},
                      BrokenSetCase{"AtlasOnAFullDisk", "set.json", true, "Stream-Write-Fehler"}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

} // namespace
} // namespace tessaly
