// The renderers' erasing, the caption's placement, colours, font record and clip.

#include <gtest/gtest.h>

#include <string>

#include "core/render/buttonrenderer.h"

#include "core/base/unicodetext.h"
#include "core/render/renderstate.h"
#include "core/render/surface.h"
#include "faketextrenderer.h"

namespace tessaly {
namespace {

using testing::FakeTextRenderer;

// The surface starts out in this colour and erasing paints it back, so a kFace pixel outside the
// button means that nothing was left behind there.
constexpr Rgb kFace{192, 192, 192};
constexpr Rgb kMark{1, 2, 3};

// One renderer with everything it works on. The tests change design after construction and expect
// the next call to pick the change up, so the renderer reads this object and not a snapshot. The
// order of the members matters, because renderer is built from the four declared above it.
struct Fixture {
    ButtonDesign design = ButtonDesign::startup();
    RenderState state;
    Surface surface{Surface::kClientArea, kFace};
    FakeTextRenderer text;
    ButtonRenderer renderer{design, state, surface, text};

    // Paints the whole client area with a colour no renderer writes.
    void mark() {
        // A full render leaves the surface clipped to the face. Without this reset the fill would
        // mark the face alone, and the counts outside it would be wrong.
        surface.resetClip();
        surface.fillRect(Surface::kClientArea, kMark);
    }
    // The rectangle is half-open: left and top count, right and bottom do not. {195, 60, 285, 120}
    // therefore covers 90 x 60 = 5400 pixels.
    int countInside(const Rect& r, Rgb colour) const {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                n += surface.pixel(x, y) == colour;
            }
        }
        return n;
    }
    int countOutside(const Rect& r, Rgb colour) const {
        // Cutting r down to the client area first keeps the loop from reading pixels beyond the
        // surface when r hangs over its edge.
        const Rect all = Surface::kClientArea;
        return countInside(all, colour) - countInside(r.intersected(all), colour);
    }
};

TEST(Erase, ModeZeroClearsThePreviewAreaOnly) {
    Fixture f;
    f.mark();
    f.renderer.drawbutton(0);
    const Rect preview = ButtonRenderer::kPreviewArea;
    EXPECT_EQ(f.countInside(preview, kMark), 0);
    EXPECT_EQ(f.countOutside(preview, kMark),
              Surface::kClientArea.width() * Surface::kClientArea.height() -
                  preview.width() * preview.height());
}

TEST(Erase, ModeOneClearsOnlyTheLastButtonsErasedRectangle) {
    Fixture f;
    // The full render fixes which button counts as the last one. The marks have to come after it,
    // or its own erasing would already have removed some of them.
    f.renderer.drawbutton(0);
    f.mark();
    f.design.red = 10; // a colour change redraws in mode 1
    f.renderer.drawbutton(1);
    const Rect erase = ButtonRenderer::eraseRect(80, 50);
    // The rectangle is the 80 x 50 button around (240, 90) with 5 pixels more on each side: 240 -
    // 40 - 5 = 195 and 90 + 25 + 5 = 120.
    EXPECT_EQ(erase, (Rect{195, 60, 285, 120}));
    EXPECT_EQ(f.countInside(erase, kMark), 0);
    // The client area has 481 x 387 = 186147 pixels and the erased rectangle 90 x 60 = 5400, so
    // 180747 marks must survive.
    EXPECT_EQ(f.countOutside(erase, kMark),
              481 * 387 - erase.width() * erase.height());
}

TEST(Erase, SmallerButtonAfterLargerLeavesNothingBehind) {
    Fixture f;
    f.design.buttonwidth = 200;
    f.design.buttonheight = 150;
    f.renderer.drawbutton(0);
    f.design.buttonwidth = 20;
    f.design.buttonheight = 20;
    f.design.depth = 4;
    // The second render gets the small size, yet the 200 x 150 picture has to go as well. Erasing
    // by the new size would leave a ring of the old button around the 20 x 20 one.
    f.renderer.drawbutton(0);
    const Rect button = ButtonRenderer::buttonRect(20, 20);
    // Every pixel outside the small button is the face colour again.
    EXPECT_EQ(f.countOutside(button, kFace), 481 * 387 - 20 * 20);
}

TEST(Erase, PressedClearsTheLastButtonAndDrawsTheExtraLine) {
    Fixture f;
    f.renderer.drawbutton(0);
    f.mark();
    // The pressed look takes its erase rectangle from the button drawn before, so it needs the
    // earlier full render, just as mode 1 does.
    f.renderer.drawbuttonpressed();
    const Rect erase = ButtonRenderer::eraseRect(80, 50);
    EXPECT_EQ(f.countOutside(erase, kMark), 481 * 387 - erase.width() * erase.height());
    // The extra column e = W + 1 lies on left0 = 200 and gets the full colour.
    EXPECT_EQ(f.surface.pixel(200, 80), (Rgb{150, 150, 150}));
    EXPECT_TRUE(f.state.pressedshown);
}

TEST(Caption, NothingBeforeTheFirstFullRender) {
    Fixture f;
    f.mark();
    // Both caption entry points must do nothing while no button has been drawn: no call to the
    // text renderer and no changed pixel.
    f.renderer.redrawcaption();
    f.renderer.drawtext(0);
    EXPECT_TRUE(f.text.calls.empty());
    EXPECT_EQ(f.countInside(Surface::kClientArea, kMark), 481 * 387);
}

TEST(Caption, FontRecordFromTheDesign) {
    Fixture f;
    f.design.fontbold = 1;
    f.design.fontitalic = 1;
    f.design.fontunderline = 0;
    f.design.fontname = std::string(40, 'F');
    f.design.textheight = 20;
    f.design.textwidth = 7;
    f.renderer.drawbutton(0);
    ASSERT_EQ(f.text.calls.size(), 1u);
    const LogFont& font = f.text.calls[0].font;
    EXPECT_EQ(font.height, 20);
    EXPECT_EQ(font.width, 7);
    EXPECT_EQ(font.weight, 700);
    EXPECT_EQ(font.italic, 1);
    EXPECT_EQ(font.underline, 0);
    EXPECT_EQ(font.quality, 2);
    EXPECT_EQ(font.pitchAndFamily, 18);
    // The face name is cut to 31 characters, which leaves room for the terminator in the
    // 32-character field of a Windows font record.
    EXPECT_EQ(font.faceName, std::string(31, 'F'));
    f.design.fontbold = 2; // only 1 means bold
    // Redrawing the caption builds the font record anew from the design, so the changed fontbold
    // shows up without a full render.
    f.renderer.redrawcaption();
    EXPECT_EQ(f.text.calls.back().font.weight, 400);
}

// The design's UTF-8 reaches the renderer as it is: the face's first 31 characters, the
// caption's first 79 grapheme clusters, and the caption's language.
TEST(Caption, CaptionFaceAndLanguageReachTheTextRenderer) {
    Fixture f;
    std::string face;
    for (int i = 0; i < 40; ++i) {
        face += "\u5fae";
    }
    f.design.fontname = face;
    std::string caption;
    for (int i = 0; i < 80; ++i) {
        caption += "\U0001F44D\U0001F3FD"; // one cluster of two code points
    }
    f.design.buttontext = caption;
    f.design.captionlanguage = "zh-Hans";
    f.renderer.drawbutton(0);
    ASSERT_EQ(f.text.calls.size(), 1u);
    EXPECT_EQ(f.text.calls[0].font.faceName, face.substr(0, 31 * 3));
    EXPECT_EQ(f.text.calls[0].text, caption.substr(0, 79 * 8));
    EXPECT_EQ(f.text.calls[0].font.language, "zh-Hans");
}

// A design and the place its caption must start at. x and y are the top left corner in client
// coordinates, worked out from the button's centre (240, 90).
struct PlacementCase {
    const char* name;
    uint32_t width, height;
    int32_t depth, texthorz, textvert, textwidth, textheight;
    std::string text;
    int32_t x, y;
};

class CaptionPlacement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(CaptionPlacement, CentredOnTheShiftedCentre) {
    const PlacementCase& c = GetParam();
    Fixture f;
    f.design.buttonwidth = c.width;
    f.design.buttonheight = c.height;
    f.design.depth = c.depth;
    f.design.texthorz = c.texthorz;
    f.design.textvert = c.textvert;
    f.design.textwidth = c.textwidth;
    f.design.textheight = c.textheight;
    f.design.buttontext = c.text;
    f.renderer.drawbutton(0);
    ASSERT_EQ(f.text.calls.size(), 1u);
    EXPECT_EQ(f.text.calls[0].x, c.x);
    EXPECT_EQ(f.text.calls[0].y, c.y);
    EXPECT_EQ(f.text.calls[0].text, std::string(firstClusters(c.text, 79)));
    EXPECT_EQ(f.text.calls[0].clip, ButtonRenderer::faceRect(f.design));
}

INSTANTIATE_TEST_SUITE_P(
    Offsets, CaptionPlacement,
    ::testing::Values(
        // 240 + 4 - (4 * 10) div 2, 90 + 1 - 36 div 2
        PlacementCase{"Default", 80, 50, 8, 10, 5, 10, 36, "text", 224, 73},
        // hx = Round(39.6) = 40
        PlacementCase{"Right99", 80, 50, 8, 99, 5, 10, 36, "text", 260, 73},
        PlacementCase{"LeftMinus99", 80, 50, 8, -99, 5, 10, 36, "text", 180, 73},
        // odd product: (3 * 7) div 2 = 10; textheight 25 div 2 = 12; vy = Round(-24.75)
        PlacementCase{"OddSizes", 80, 50, 8, 0, -99, 7, 25, "abc", 230, 53},
        // the placement counts every character, drawing only the first 79
        PlacementCase{"LongCaption", 80, 50, 8, 0, 0, 2, 10, std::string(100, 'x'), 140, 85},
        // character cells: Cyrillic 6, two wide characters 4, "OK " and an emoji 5, a
        // letter with a combining accent 1
        PlacementCase{"Cyrillic", 80, 50, 8, 0, 0, 10, 36, "\u041a\u0443\u043f\u0438\u0442\u044c",
                      210, 72},
        PlacementCase{"Japanese", 80, 50, 8, 0, 0, 10, 36, "\u8cfc\u5165", 220, 72},
        PlacementCase{"Emoji", 80, 50, 8, 0, 0, 10, 36, "OK \U0001F44D", 215, 72},
        PlacementCase{"CombiningMark", 80, 50, 8, 0, 0, 10, 36, "e\u0301", 235, 72}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// Measured placement centres the renderer's advance (the fake's: width per code point)
// on the point the classic estimate is centred on; a flat face keeps the opaque box.
TEST(Caption, MeasuredPlacementCentresTheDrawnAdvance) {
    struct Case {
        const char* text;
        int32_t classicX, measuredX;
    };
    // textwidth 10, no offset: 240 - cells * 10 / 2 and 240 - code points * 10 / 2
    const Case cases[] = {
        {"text", 220, 220},
        {"OK \U0001F44D", 215, 220},
        {"\u8cfc\u5165", 220, 230},
        {"e\u0301", 235, 230},
    };
    using Placement = ::tessaly::CaptionPlacement;
    for (const Case& c : cases) {
        for (const Placement placement : {Placement::Classic, Placement::Measured}) {
            Fixture f;
            f.design.texthorz = 0;
            f.design.buttontext = c.text;
            f.design.captionplacement = placement;
            f.renderer.drawbutton(0);
            f.renderer.drawbuttonpressed();
            ASSERT_EQ(f.text.calls.size(), 2u);
            const int32_t want = placement == Placement::Classic ? c.classicX : c.measuredX;
            EXPECT_EQ(f.text.calls[0].x, want) << c.text;
            EXPECT_EQ(f.text.calls[1].x, want) << c.text;
            EXPECT_EQ(f.text.calls[0].box, TextRenderer::Box::Opaque);
        }
    }
}

TEST(Caption, MissingCharactersOfTheDrawnCaption) {
    struct Missing : FakeTextRenderer {
        Measure measure(std::string_view text, const LogFont& font) override {
            seen = std::string(text);
            language = font.language;
            return Measure{0, {0x202E, 0xE000, 0x200D}};
        }
        std::string seen;
        std::string language;
    } text;
    ButtonDesign d = ButtonDesign::startup();
    d.buttontext = std::string(100, 'x');
    d.captionlanguage = "ja";
    EXPECT_EQ(ButtonRenderer::missingCharacters(d, text), std::vector<char32_t>{0xE000});
    EXPECT_EQ(text.seen, std::string(79, 'x'));
    EXPECT_EQ(text.language, "ja");
    d.buttontext.clear(); // no caption: nothing to ask
    text.seen = "untouched";
    EXPECT_TRUE(ButtonRenderer::missingCharacters(d, text).empty());
    EXPECT_EQ(text.seen, "untouched");
}

TEST(Caption, ColoursNormalAndPressed) {
    struct Case {
        Rgb text;
        Rgb pressedText;
    };
    const Case cases[] = {{{0, 0, 0}, {0, 0, 0}},
                          {{255, 255, 255}, {128, 128, 128}},
                          {{201, 3, 1}, {100, 2, 0}}};
    for (const Case& c : cases) {
        Fixture f;
        f.design.textred = c.text.r;
        f.design.textgreen = c.text.g;
        f.design.textblue = c.text.b;
        f.design.red = 300; // the background takes the low byte (44) normally
        f.renderer.drawbutton(0);
        f.renderer.drawbuttonpressed();
        ASSERT_EQ(f.text.calls.size(), 2u);
        EXPECT_EQ(f.text.calls[0].foreground, c.text);
        EXPECT_EQ(f.text.calls[0].background, (Rgb{44, 150, 150}));
        EXPECT_EQ(f.text.calls[1].foreground, c.pressedText);
        EXPECT_EQ(f.text.calls[1].background, (Rgb{150, 75, 75})); // Round(300 * 0.5) = 150
        // The pressed caption keeps the normal place and clip.
        EXPECT_EQ(f.text.calls[0].tone, TextRenderer::Tone::Normal);
        EXPECT_EQ(f.text.calls[1].tone, TextRenderer::Tone::Pressed);
        EXPECT_EQ(f.text.calls[1].x, f.text.calls[0].x);
        EXPECT_EQ(f.text.calls[1].clip, f.text.calls[0].clip);
    }
}

TEST(Caption, ClipPersistsUntilTheNextFullRender) {
    Fixture f;
    f.renderer.drawbutton(0);
    const Rect face = ButtonRenderer::faceRect(f.design);
    EXPECT_EQ(f.surface.clip(), face);
    // A caption far to the right: the fake paints its box there, but only inside the face.
    f.design.texthorz = 99;
    f.design.buttontext = "a long caption that runs past the face";
    // Marking also drops the clip, so the check after the redraw shows that redrawcaption selects
    // the face again by itself.
    f.mark();
    f.renderer.redrawcaption();
    EXPECT_EQ(f.surface.clip(), face);
    EXPECT_EQ(f.countOutside(face, kMark), 481 * 387 - face.width() * face.height());
    // A full render resets it.
    f.renderer.drawbutton(0);
    EXPECT_EQ(f.surface.clip(), face);
    // A wider button needs a wider clip. If a full render kept the old one, the new face would be
    // cut off at the old width.
    f.design.buttonwidth = 200;
    f.renderer.drawbutton(0);
    EXPECT_EQ(f.surface.clip(), ButtonRenderer::faceRect(f.design));
}

TEST(Caption, EmptyCaptionLeavesOnlyTheFaceFill) {
    Fixture f;
    f.design.buttontext.clear();
    f.renderer.drawbutton(0);
    f.mark();
    f.renderer.redrawcaption();
    const Rect face = ButtonRenderer::faceRect(f.design);
    // The face is filled before the text is drawn, so an empty caption still wipes what stood
    // there. The text renderer is called all the same, with an empty string.
    EXPECT_EQ(f.countInside(face, (Rgb{150, 150, 150})), face.width() * face.height());
    EXPECT_EQ(f.countOutside(face, kMark), 481 * 387 - face.width() * face.height());
    ASSERT_EQ(f.text.calls.size(), 2u);
    EXPECT_TRUE(f.text.calls[1].text.empty());
}

TEST(Caption, DepthZeroFaceReachesOnePixelLeftAndAbove) {
    Fixture f;
    f.design.depth = 0;
    f.design.buttontext.clear();
    f.renderer.drawbutton(0);
    const Rect face = ButtonRenderer::faceRect(f.design);
    // The button itself covers columns 201 to 280 and rows 66 to 115. The face rectangle is
    // shifted one pixel up and left against it, and this is visible at depth 0 because no bevel
    // surrounds it.
    EXPECT_EQ(face, (Rect{200, 65, 280, 115}));
    f.design.red = 10; // the fill uses the new colour; the shaded button keeps the old one
    f.renderer.redrawcaption();
    EXPECT_EQ(f.surface.pixel(200, 65), (Rgb{10, 150, 150}));  // left of and above the button
    EXPECT_EQ(f.surface.pixel(280, 115), (Rgb{150, 150, 150})); // last column and row untouched
    EXPECT_EQ(f.surface.pixel(280, 90), (Rgb{150, 150, 150}));
}

} // namespace
} // namespace tessaly
