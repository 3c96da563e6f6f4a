// Known-answer pixels of the normal and pressed look, and the proof that the fast
// renderer equals the per-pixel formula over the range the sliders and files allow.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "classicreference.h"
#include "core/render/bevelshader.h"
#include "core/render/buttonrenderer.h"
#include "core/render/renderstate.h"
#include "core/render/surface.h"
#include "faketextrenderer.h"
#include "support/sampledesign.h"

namespace tessaly {
namespace {

using testing::FakeTextRenderer;

ButtonDesign defaultDesign() {
    ButtonDesign d = ButtonDesign::startup();
    d.buttontext.clear();
    return d;
}

ButtonDesign smallDesign() { // 10 x 6, depth 3, colour 200, 100, 50, light 50
    return testing::sampleDesign(10, 6, 3, Rgb{200, 100, 50}, 50, "");
}

struct Rendered {
    Surface surface;
    RenderState state;
    FakeTextRenderer text;
};

// The normal button's pixel (c, r), 1-based.
Rgb normalPixel(const Surface& s, const ButtonDesign& d, int c, int r) {
    return s.pixel(ButtonRenderer::left0(d.buttonwidth) + c, ButtonRenderer::top0(d.buttonheight) + r);
}
// The pressed drawing's pixel (e, f), 1-based, mirrored through the centre.
Rgb pressedPixel(const Surface& s, const ButtonDesign& d, int e, int f) {
    return s.pixel(int(d.buttonwidth / 2) + 241 - e, int(d.buttonheight / 2) + 91 - f);
}

Rgb grey(uint8_t v) { return Rgb{v, v, v}; }

TEST(LightOffset, FromBrightestChannel) {
    EXPECT_EQ(lightOffset(defaultDesign()), 74); // Round(105 * 0.7) = Round(73.5)
    EXPECT_EQ(lightOffset(smallDesign()), 28);   // Round(55 * 0.5) = Round(27.5)
    ButtonDesign bright = defaultDesign();
    bright.red = 300; // a file may hold it: the offset goes negative
    EXPECT_EQ(lightOffset(bright), -32); // Round(-45 * 0.7) = Round(-31.5), to even
}

TEST(EdgeDistance, TiesAndSignedComparisons) {
    struct Case {
        int64_t x, y;
        uint32_t w, h;
        uint16_t dist;
        bool lit;
    };
    const Case cases[] = {
        {1, 1, 80, 50, 1, true},    // top-left corner: lit
        {80, 1, 80, 50, 1, false},  // top-right: the right edge wins the tie
        {1, 50, 80, 50, 1, false},  // bottom-left
        {80, 50, 80, 50, 1, false}, // bottom-right
        {5, 5, 10, 10, 5, true},    // nearer the left/top than the right/bottom
        {6, 6, 10, 10, 5, false},   // the right edge at distance 5 wins the tie
        {81, 25, 80, 50, 0, false}, // one past the right edge: 0
        {25, 51, 80, 50, 0, false}, // one past the bottom edge
        {9, 25, 80, 50, 9, true},
    };
    for (const Case& c : cases) {
        const EdgeDistance e = edgedistance(c.x, c.y, c.w, c.h, 74);
        EXPECT_EQ(e.edgedist, c.dist) << c.x << "," << c.y;
        EXPECT_EQ(e.lightoffset, c.lit ? 74 : 0) << c.x << "," << c.y;
    }
}

TEST(DrawButton, DefaultDesignRow25) {
    const ButtonDesign d = defaultDesign();
    Rendered r;
    ButtonRenderer(d, r.state, r.surface, r.text).drawbutton(0);
    const uint8_t left[] = {132, 145, 158, 172, 185, 198, 211, 150, 150};
    for (int c = 1; c <= 9; ++c) {
        EXPECT_EQ(normalPixel(r.surface, d, c, 25), grey(left[c - 1])) << "column " << c;
    }
    const uint8_t right[] = {150, 150, 137, 124, 111, 98, 84, 71, 58};
    for (int c = 72; c <= 80; ++c) {
        EXPECT_EQ(normalPixel(r.surface, d, c, 25), grey(right[c - 72])) << "column " << c;
    }
    // Corners: only the top-left one is lit.
    EXPECT_EQ(normalPixel(r.surface, d, 1, 1), grey(132));
    EXPECT_EQ(normalPixel(r.surface, d, 80, 1), grey(58));
    EXPECT_EQ(normalPixel(r.surface, d, 1, 50), grey(58));
    EXPECT_EQ(normalPixel(r.surface, d, 80, 50), grey(58));
    EXPECT_EQ(r.state.lastwidth, 80u);
    EXPECT_EQ(r.state.lastheight, 50u);
    EXPECT_FALSE(r.state.pressedshown);
}

TEST(DrawButtonPressed, DefaultDesignRow25) {
    const ButtonDesign d = defaultDesign();
    Rendered r;
    ButtonRenderer(d, r.state, r.surface, r.text).drawbuttonpressed();
    const uint8_t left[] = {191, 179, 168, 157, 146, 134, 123, 75, 75};
    for (int e = 1; e <= 9; ++e) {
        EXPECT_EQ(pressedPixel(r.surface, d, e, 25), grey(left[e - 1])) << "e " << e;
    }
    const uint8_t right[] = {75, 75, 71, 82, 94, 105, 116, 128, 139, 150};
    for (int e = 72; e <= 81; ++e) {
        EXPECT_EQ(pressedPixel(r.surface, d, e, 25), grey(right[e - 72])) << "e " << e;
    }
    // e = 1 is the rightmost column on screen (x = 280), e = 81 the extra column on the
    // left (x = 200 = left0); f = 25 is row y = 91.
    EXPECT_EQ(r.surface.pixel(280, 91), grey(191));
    EXPECT_EQ(r.surface.pixel(200, 91), grey(150));
    EXPECT_TRUE(r.state.pressedshown);
}

TEST(DrawButton, SmallDesignKnownAnswers) {
    const ButtonDesign d = smallDesign();
    Rendered r;
    ButtonRenderer renderer(d, r.state, r.surface, r.text);
    renderer.drawbutton(0);
    for (int c = 1; c <= 9; ++c) {
        EXPECT_EQ(normalPixel(r.surface, d, c, 1), (Rgb{135, 81, 55})) << c;
    }
    EXPECT_EQ(normalPixel(r.surface, d, 10, 1), (Rgb{107, 53, 27}));
    const Rgb row3[] = {{135, 81, 55},  {181, 105, 66}, {200, 100, 50}, {200, 100, 50},
                        {200, 100, 50}, {200, 100, 50}, {200, 100, 50}, {200, 100, 50},
                        {153, 77, 38},  {107, 53, 27}};
    for (int c = 1; c <= 10; ++c) {
        EXPECT_EQ(normalPixel(r.surface, d, c, 3), row3[c - 1]) << c;
    }

    renderer.drawbuttonpressed();
    const Rgb pressed3[] = {{180, 100, 60}, {140, 80, 50}, {100, 50, 25}, {100, 50, 25},
                            {100, 50, 25},  {100, 50, 25}, {100, 50, 25}, {100, 50, 25},
                            {120, 60, 30},  {160, 80, 40}, {200, 100, 50}};
    for (int e = 1; e <= 11; ++e) {
        EXPECT_EQ(pressedPixel(r.surface, d, e, 3), pressed3[e - 1]) << e;
    }
}

TEST(DrawButton, DepthZeroIsFlat) {
    ButtonDesign d = smallDesign();
    d.depth = 0;
    Rendered r;
    ButtonRenderer renderer(d, r.state, r.surface, r.text);
    renderer.drawbutton(0);
    for (int c = 1; c <= 10; ++c) {
        for (int row = 1; row <= 6; ++row) {
            ASSERT_EQ(normalPixel(r.surface, d, c, row), (Rgb{200, 100, 50}));
        }
    }
    renderer.drawbuttonpressed();
    for (int e = 1; e <= 11; ++e) {
        for (int f = 1; f <= 7; ++f) { // the extra line is half colour too
            ASSERT_EQ(pressedPixel(r.surface, d, e, f), (Rgb{100, 50, 25}));
        }
    }
}

// The fast renderer draws the formula's pixels, and nothing else around the button.
void expectSameAsFormula(const ButtonDesign& d) {
    for (bool pressed : {false, true}) {
        const Surface reference = testing::classicReference(d, pressed);
        Surface fast(testing::aroundButton(d));
        RenderState state;
        FakeTextRenderer text;
        ButtonRenderer renderer(d, state, fast, text);
        pressed ? renderer.drawbuttonpressed() : renderer.drawbutton(0);
        const uint32_t W = d.buttonwidth + 1;
        const uint32_t H = d.buttonheight + 1;
        const int32_t x0 = ButtonRenderer::left0(d.buttonwidth) - 1;
        const int32_t y0 = ButtonRenderer::top0(d.buttonheight) - 1;
        for (int32_t y = y0; y <= y0 + int32_t(H) + 1; ++y) {
            for (int32_t x = x0; x <= x0 + int32_t(W) + 1; ++x) {
                ASSERT_EQ(fast.pixel(x, y), reference.pixel(x, y))
                    << (pressed ? "pressed " : "normal ") << d.buttonwidth << "x"
                    << d.buttonheight << " depth " << d.depth << " light " << d.light
                    << " colour " << d.red << "," << d.green << "," << d.blue << " at " << x
                    << "," << y;
            }
        }
    }
}

TEST(FastRender, EqualsFormulaForEveryDepthAndOddEvenSizes) {
    // Depths the sliders make (0..74) and beyond, over even, odd, narrow and wide sizes.
    const std::pair<uint32_t, uint32_t> sizes[] = {{80, 50}, {81, 51}, {10, 150}, {200, 10},
                                                   {11, 11}, {1, 1},   {250, 60}};
    for (const auto& [w, h] : sizes) {
        for (int32_t depth = -2; depth <= 80; ++depth) {
            ButtonDesign d = defaultDesign();
            d.buttonwidth = w;
            d.buttonheight = h;
            d.depth = depth;
            d.red = 200;
            d.green = 100;
            d.blue = 50;
            expectSameAsFormula(d);
        }
    }
}

TEST(FastRender, EqualsFormulaForEveryLight) {
    for (int32_t light = 0; light <= 160; ++light) {
        ButtonDesign d = defaultDesign();
        d.buttonwidth = 40;
        d.buttonheight = 30;
        d.depth = 13;
        d.light = light;
        d.red = 90;
        d.green = 140;
        d.blue = 20;
        expectSameAsFormula(d);
    }
}

TEST(FastRender, EqualsFormulaForEveryChannelValue) {
    // Every channel value 0..255 appears in each channel, and values a file may hold.
    for (int32_t v = -20; v <= 300; v += 1) {
        ButtonDesign d = defaultDesign();
        d.buttonwidth = 24;
        d.buttonheight = 18;
        d.depth = 9;
        d.red = v;
        d.green = (v * 7 + 13) % 256;
        d.blue = 255 - (v & 0xFF);
        expectSameAsFormula(d);
    }
}

TEST(ShaderTable, EqualsFormulaOverTheWholeSliderRange) {
    // Every table entry (edge distance, lit) against the formula, for every depth the
    // sliders allow, lights across 0..99 and every channel value 0..255 (each value turns
    // up in one of the three channels). Every light is covered by the render test above.
    const int32_t lights[] = {0, 1, 33, 50, 70, 98, 99};
    for (int32_t depth = 1; depth <= 75; ++depth) {
        for (int32_t light : lights) {
            for (int32_t v = 0; v <= 85; ++v) {
                ButtonDesign d;
                d.depth = depth;
                d.light = light;
                d.red = v;
                d.green = v + 85;
                d.blue = v + 170;
                const int32_t lo = lightOffset(d);
                for (auto look : {BevelShader::Look::Normal, BevelShader::Look::Pressed}) {
                    const BevelShader shader(d, look, 200);
                    auto formula = look == BevelShader::Look::Normal ? normalChannel : pressedChannel;
                    for (int32_t e = 0; e < depth; ++e) {
                        for (bool lit : {false, true}) {
                            const Rgb got = Rgb::fromArgb(shader.colour(uint16_t(e), lit));
                            const int32_t offset = lit ? lo : 0;
                            ASSERT_EQ(got, Rgb::fromChannels(formula(uint16_t(e), depth, d.red, offset),
                                                             formula(uint16_t(e), depth, d.green, offset),
                                                             formula(uint16_t(e), depth, d.blue, offset)))
                                << depth << " " << light << " " << v << " " << e;
                        }
                    }
                    ASSERT_EQ(Rgb::fromArgb(shader.colour(uint16_t(depth), true)),
                              Rgb::fromChannels(formula(uint16_t(depth), depth, d.red, lo),
                                                formula(uint16_t(depth), depth, d.green, lo),
                                                formula(uint16_t(depth), depth, d.blue, lo)));
                }
            }
        }
    }
}

} // namespace
} // namespace tessaly
