// The extended look: light position, fade-out, profile and texture. Defaults draw the
// classic pixels for random designs; each feature has hand-computed pixels.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "classicreference.h"
#include "core/base/error.h"
#include "core/export/pngwriter.h"
#include "core/render/bevelshader.h"
#include "core/render/buttonrenderer.h"
#include "core/render/renderstate.h"
#include "core/render/surface.h"
#include "core/sets/buttonset.h"
#include "core/sets/nineslice.h"
#include "faketextrenderer.h"
#include "support/sampledesign.h"
#include "support/testfiles.h"

namespace tessaly {
namespace {

namespace fs = std::filesystem;
using testing::aroundButton;
using testing::classicReference;
using testing::FakeTextRenderer;

// 10 x 6, depth 3, colour 200, 100, 50, light 50: full offset Round(55 * 0.5) = 28, half
// offset Round(55 * 0.25) = 14. At edge distance 1 of 3 the classic normal look gives
// Round(c / 3 * 0.7 + c * 0.3 + offset): (107, 53, 27) unlit, (121, 67, 41) half lit and
// (135, 81, 55) fully lit.
ButtonDesign smallDesign() {
    return testing::sampleDesign(10, 6, 3, Rgb{200, 100, 50}, 50, "");
}

Surface render(const ButtonDesign& d, bool pressed) {
    Surface s(aroundButton(d));
    RenderState state;
    FakeTextRenderer text;
    ButtonRenderer renderer(d, state, s, text);
    pressed ? renderer.drawbuttonpressed() : renderer.drawbutton(0);
    return s;
}

Rgb normalPixel(const Surface& s, const ButtonDesign& d, int c, int r) {
    return s.pixel(ButtonRenderer::left0(d.buttonwidth) + c,
                   ButtonRenderer::top0(d.buttonheight) + r);
}

void expectSame(const Surface& a, const Surface& b, const ButtonDesign& d, const char* what) {
    const int32_t x0 = ButtonRenderer::left0(d.buttonwidth) - 1;
    const int32_t y0 = ButtonRenderer::top0(d.buttonheight) - 1;
    for (int32_t y = y0; y <= y0 + int32_t(d.buttonheight) + 3; ++y) {
        for (int32_t x = x0; x <= x0 + int32_t(d.buttonwidth) + 3; ++x) {
            ASSERT_EQ(a.pixel(x, y), b.pixel(x, y))
                << what << " " << d.buttonwidth << "x" << d.buttonheight << " depth " << d.depth
                << " light " << d.light << " colour " << d.red << "," << d.green << "," << d.blue
                << " at " << x << "," << y;
        }
    }
}

ButtonDesign randomDesign(std::mt19937& rng) {
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    ButtonDesign d;
    d.buttonwidth = uint32_t(pick(1, 120));
    d.buttonheight = uint32_t(pick(1, 90));
    d.depth = pick(-2, 64);
    d.light = pick(0, 99);
    d.red = pick(0, 255);
    d.green = pick(0, 255);
    d.blue = pick(0, 255);
    d.buttontext.clear();
    return d;
}

TEST(ExtendedDefaults, RandomDesignsDrawTheClassicPixels) {
    std::mt19937 rng(20);
    for (int i = 0; i < 300; ++i) {
        const ButtonDesign d = randomDesign(rng);
        ASSERT_EQ(d.lightposition, LightPosition::TopLeft);
        ASSERT_EQ(d.fadeout, 30);
        ASSERT_EQ(d.profile, BevelProfile::Linear);
        ASSERT_TRUE(d.texture.empty());
        for (bool pressed : {false, true}) {
            expectSame(render(d, pressed), classicReference(d, pressed), d,
                       pressed ? "pressed" : "normal");
        }
    }
}

TEST(ExtendedDefaults, ShadeFormulasAtDefaultsAreTheClassicOnes) {
    for (int32_t depth = 1; depth <= 75; ++depth) {
        for (int32_t e = 0; e <= depth; ++e) {
            for (int64_t c = 0; c <= 255; c += 5) {
                for (int32_t offset : {0, 14, 74, -32}) {
                    const auto ed = uint16_t(e);
                    ASSERT_EQ(normalShade(ed, depth, c, offset, BevelProfile::Linear, 30),
                              normalChannel(ed, depth, c, offset));
                    ASSERT_EQ(pressedShade(ed, depth, c, offset, BevelProfile::Linear),
                              pressedChannel(ed, depth, c, offset));
                }
            }
        }
    }
}

// --- Light position ---------------------------------------------------------------------

TEST(LightPosition, FacingBevelsGetTheOffsetAndTiesGoToTheLessLit) {
    const Rgb unlit{107, 53, 27};
    const Rgb half{121, 67, 41};
    const Rgb full{135, 81, 55};
    struct Case {
        LightPosition position;
        Rgb left;   // (1, 3)
        Rgb top;    // (5, 1)
        Rgb right;  // (10, 3)
        Rgb bottom; // (5, 6)
        Rgb corner; // (1, 1): the left and top bevels meet
    };
    const Case cases[] = {
        {LightPosition::TopLeft, full, full, unlit, unlit, full},
        {LightPosition::Top, half, full, half, unlit, half},
        {LightPosition::TopRight, unlit, full, full, unlit, unlit},
        {LightPosition::Right, unlit, half, full, half, unlit},
        {LightPosition::BottomRight, unlit, unlit, full, full, unlit},
        {LightPosition::Bottom, half, unlit, half, full, unlit},
        {LightPosition::BottomLeft, full, unlit, unlit, full, unlit},
        {LightPosition::Left, full, half, unlit, half, half},
    };
    for (const Case& c : cases) {
        ButtonDesign d = smallDesign();
        d.lightposition = c.position;
        const Surface s = render(d, false);
        const int position = int(c.position);
        EXPECT_EQ(normalPixel(s, d, 1, 3), c.left) << position;
        EXPECT_EQ(normalPixel(s, d, 5, 1), c.top) << position;
        EXPECT_EQ(normalPixel(s, d, 10, 3), c.right) << position;
        EXPECT_EQ(normalPixel(s, d, 5, 6), c.bottom) << position;
        EXPECT_EQ(normalPixel(s, d, 1, 1), c.corner) << position;
    }
}

TEST(LightPosition, PressedLookMirrorsTheNormalOne) {
    // Pressed at edge distance 1 of 3: Round(c - (0.6 / 3) * c + offset * 0.7).
    ButtonDesign d = smallDesign();
    d.lightposition = LightPosition::BottomRight;
    const Surface s = render(d, true);
    // The pressed drawing's (e, f) lies at (W / 2 + 241 - e, H / 2 + 91 - f): e = 10 on the
    // right bevel is fully lit, e = 1 unlit. 160 + 28 * 0.7 = 179.6 -> 180.
    EXPECT_EQ(s.pixel(5 + 241 - 10, 3 + 91 - 3), (Rgb{180, 100, 60}));
    EXPECT_EQ(s.pixel(5 + 241 - 1, 3 + 91 - 3), (Rgb{160, 80, 40}));
}

// --- Fade-out and profile ---------------------------------------------------------------

TEST(FadeOutProfile, HandComputedShades) {
    struct Case {
        uint16_t edgedist;
        int32_t depth;
        int64_t c;
        int32_t offset;
        BevelProfile profile;
        int32_t fadeout;
        int64_t normal;
        int64_t pressed;
    };
    const Case cases[] = {
        // Fade-out 0: Round(t * c): 200 / 3 = 66.67.
        {1, 3, 200, 0, BevelProfile::Linear, 0, 67, 160},
        // Fade-out 100: c + offset whatever the distance.
        {1, 3, 200, 28, BevelProfile::Linear, 100, 228, 180},
        {0, 3, 100, 0, BevelProfile::Linear, 100, 100, 100},
        // Round, t = 1/4: sqrt(0.4375) = 0.66144; 0.66144 * 140 + 60 = 152.60; pressed
        // 200 - 0.66144 * 0.6 * 200 = 120.63.
        {1, 4, 200, 0, BevelProfile::Round, 30, 153, 121},
        // Round, t = 1/2: sqrt(0.75) = 0.86603; 121.24 + 60; 200 - 103.92 = 96.08.
        {2, 4, 200, 0, BevelProfile::Round, 30, 181, 96},
        // Steep, t = 1/4: 0.0625 * 140 + 60 = 68.75; pressed 200 - 7.5 = 192.5, to even.
        {1, 4, 200, 0, BevelProfile::Steep, 30, 69, 192},
        // Steep, t = 1/2: 0.25 * 140 + 60 = 95; pressed 200 - 30 = 170.
        {2, 4, 200, 0, BevelProfile::Steep, 30, 95, 170},
        // Face: the profile does not matter.
        {4, 4, 200, 10, BevelProfile::Round, 50, 200, 100},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(normalShade(c.edgedist, c.depth, c.c, c.offset, c.profile, c.fadeout), c.normal)
            << c.edgedist << "/" << c.depth << " profile " << int(c.profile);
        EXPECT_EQ(pressedShade(c.edgedist, c.depth, c.c, c.offset, c.profile), c.pressed)
            << c.edgedist << "/" << c.depth << " profile " << int(c.profile);
    }
    EXPECT_EQ(profiled(1, 4, BevelProfile::Steep), 0.0625L);
    EXPECT_EQ(profiled(3, 4, BevelProfile::Linear), 0.75L);
    EXPECT_EQ(profiled(4, 4, BevelProfile::Round), 1.0L);
    EXPECT_EQ(profiled(0, 4, BevelProfile::Round), 0.0L);
}

TEST(FadeOutProfile, RendererUsesTheShades) {
    ButtonDesign d = smallDesign();
    d.fadeout = 0;
    d.profile = BevelProfile::Steep;
    const Surface s = render(d, false);
    // Bottom bevel at distance 1 of 3, unlit: Round((1/9) * c).
    EXPECT_EQ(normalPixel(s, d, 5, 6), (Rgb{22, 11, 6}));
    // Top bevel, lit: Round(200 / 9 + 28) = Round(50.2).
    EXPECT_EQ(normalPixel(s, d, 5, 1), (Rgb{50, 39, 34}));
    EXPECT_EQ(normalPixel(s, d, 5, 4), (Rgb{200, 100, 50})); // the face
}

// --- Texture ----------------------------------------------------------------------------

class Texture : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = testing::makeTempFolder("tessaly-extlook");
        ASSERT_FALSE(dir_.empty());
        // 3 x 2, pixel (x, y) = (20 + 80x, 30 + 100y, 60).
        Picture p(3, 2);
        for (uint32_t y = 0; y < 2; ++y) {
            for (uint32_t x = 0; x < 3; ++x) {
                uint8_t* px = p.row(y) + x * 3;
                px[0] = uint8_t(20 + 80 * x);
                px[1] = uint8_t(30 + 100 * y);
                px[2] = 60;
            }
        }
        path_ = dir_ + "/grain.png";
        testing::writeRaw(path_, PngWriter::encode(p));
        Picture flat(2, 2);
        for (std::size_t i = 0; i < flat.rgb.size(); i += 3) {
            flat.rgb[i] = 200;
            flat.rgb[i + 1] = 100;
            flat.rgb[i + 2] = 50;
        }
        flat_ = dir_ + "/flat.png";
        testing::writeRaw(flat_, PngWriter::encode(flat));
    }
    void TearDown() override { fs::remove_all(dir_); }

    static Rgb texel(int x, int y) { return Rgb{uint8_t(20 + 80 * x), uint8_t(30 + 100 * y), 60}; }

    std::string dir_;
    std::string path_;
    std::string flat_;
};

TEST_F(Texture, ModesPickTheTexel) {
    struct Case {
        TextureMode mode;
        int c, r;   // button pixel, 1-based
        int tx, ty; // texture pixel under it
    };
    // A 10 x 6 face. Tile: (c - 1) mod 3, (r - 1) mod 2. Stretch: (2i + 1) * 3 div 20 and
    // (2j + 1) * 2 div 12 for 0-based i, j. Centre: tiled from (10 - 3) div 2 = 3 and
    // (6 - 2) div 2 = 2.
    const Case cases[] = {
        {TextureMode::Tile, 1, 1, 0, 0},    {TextureMode::Tile, 5, 2, 1, 1},
        {TextureMode::Tile, 10, 6, 0, 1},   {TextureMode::Stretch, 1, 1, 0, 0},
        {TextureMode::Stretch, 4, 3, 1, 0}, {TextureMode::Stretch, 10, 4, 2, 1},
        {TextureMode::Stretch, 7, 6, 1, 1}, {TextureMode::Centre, 4, 3, 0, 0},
        {TextureMode::Centre, 1, 1, 0, 0},  {TextureMode::Centre, 5, 4, 1, 1},
        {TextureMode::Centre, 3, 2, 2, 1},
    };
    for (const Case& c : cases) {
        ButtonDesign d = smallDesign();
        d.depth = 0; // all face: the texture as it is
        d.texture = path_;
        d.texturemode = c.mode;
        const Surface s = render(d, false);
        EXPECT_EQ(normalPixel(s, d, c.c, c.r), texel(c.tx, c.ty))
            << int(c.mode) << " at " << c.c << "," << c.r;
    }
}

// On a textured face the caption's cells show the texture: only the glyphs (the fake
// renderer's one row of ink) differ from the button without a caption, in either look.
TEST_F(Texture, CaptionLeavesTheTextureAroundItsGlyphs) {
    for (const bool pressed : {false, true}) {
        ButtonDesign d = testing::sampleDesign(60, 40, 2, Rgb{200, 100, 50}, 50, "");
        d.texture = path_;
        d.textwidth = 6;
        d.textheight = 20;
        d.texthorz = 0;
        d.textvert = 0;
        const Surface bare = render(d, pressed);
        d.buttontext = "ab";
        const Surface captioned = render(d, pressed);
        const int32_t inkRow = ButtonRenderer::kCentreY - 10 + 10;
        int ink = 0;
        const Rect face = ButtonRenderer::faceRect(d);
        for (int32_t y = face.top; y < face.bottom; ++y) {
            for (int32_t x = face.left; x < face.right; ++x) {
                if (captioned.pixel(x, y) != bare.pixel(x, y)) {
                    ASSERT_EQ(y, inkRow) << x << "," << y << (pressed ? " pressed" : "");
                    ++ink;
                }
            }
        }
        EXPECT_EQ(ink, 12) << pressed; // two characters of width 6
    }
}

TEST_F(Texture, BevelRunsTheFormulaOnTheTexel) {
    ButtonDesign d = smallDesign();
    d.texture = path_;
    const Surface s = render(d, false);
    // Top bevel (5, 1) over texel (1, 0) = (100, 30, 60): m = 100, offset
    // Round(155 * 0.5) = Round(77.5) = 78; Round(c / 3 * 0.7 + c * 0.3 + 78).
    EXPECT_EQ(normalPixel(s, d, 5, 1), (Rgb{131, 94, 110}));
    // Bottom bevel (5, 6), unlit, over texel (1, 1) = (100, 130, 60).
    EXPECT_EQ(normalPixel(s, d, 5, 6), (Rgb{53, 69, 32}));
}

TEST_F(Texture, UniformTextureDrawsLikeTheFlatColour) {
    std::mt19937 rng(7);
    for (int i = 0; i < 40; ++i) {
        ButtonDesign d = randomDesign(rng);
        d.red = 200;
        d.green = 100;
        d.blue = 50;
        d.lightposition = LightPosition(i % 8);
        d.profile = BevelProfile(i % 3);
        d.fadeout = (i * 13) % 101;
        for (bool pressed : {false, true}) {
            const Surface flat = render(d, pressed);
            ButtonDesign textured = d;
            textured.texture = flat_;
            textured.texturemode = TextureMode(i % 3);
            expectSame(render(textured, pressed), flat, d, pressed ? "pressed" : "normal");
        }
    }
}

TEST_F(Texture, HoverLightensTheTexturePixels) {
    ButtonDesign d = smallDesign();
    d.depth = 0;
    d.texture = path_;
    const ButtonDesign hover = ButtonSet::hoverDesign(d, std::nullopt);
    const Surface s = render(hover, false);
    // c + (255 - c) div 4: texel (1, 1) = (100, 130, 60) -> (138, 161, 108).
    EXPECT_EQ(normalPixel(s, d, 2, 2), (Rgb{138, 161, 108}));
    // texel (0, 0) = (20, 30, 60) -> (78, 86, 108).
    EXPECT_EQ(normalPixel(s, d, 1, 1), (Rgb{78, 86, 108}));
}

// The textured look as written, pixel by pixel: the texture pixel under each button pixel
// by the mapping of its mode, its channels through normalShade or pressedShade with the
// light offset of its own brightest channel at the bevel's light.
Surface texturedReference(const ButtonDesign& d, const Picture& texture, bool pressed) {
    Surface s(aroundButton(d));
    const auto W = int64_t{d.buttonwidth};
    const auto H = int64_t{d.buttonheight};
    const auto tw = int64_t{texture.width};
    const auto th = int64_t{texture.height};
    auto floorMod = [](int64_t a, int64_t b) { return ((a % b) + b) % b; };
    auto index = [&](int64_t i, int64_t n, int64_t t) {
        switch (d.texturemode) {
        case TextureMode::Tile:
            return floorMod(i, t);
        case TextureMode::Centre: {
            const int64_t shift = n - t >= 0 ? (n - t) / 2 : -((t - n + 1) / 2);
            return floorMod(i - shift, t);
        }
        case TextureMode::Stretch:
            return std::min((2 * std::clamp<int64_t>(i, 0, n - 1) + 1) * t / (2 * n), t - 1);
        }
        return int64_t{0};
    };
    const BevelLights lights = bevelLights(d.lightposition);
    const int64_t extra = pressed ? 1 : 0;
    for (int64_t e = 1; e <= W + extra; ++e) {
        for (int64_t f = 1; f <= H + extra; ++f) {
            const int32_t x = pressed ? int32_t(W / 2 + 241 - e)
                                      : ButtonRenderer::left0(d.buttonwidth) + int32_t(e);
            const int32_t y = pressed ? int32_t(H / 2 + 91 - f)
                                      : ButtonRenderer::top0(d.buttonheight) + int32_t(f);
            const int64_t i = x - (ButtonRenderer::left0(d.buttonwidth) + 1);
            const int64_t j = y - (ButtonRenderer::top0(d.buttonheight) + 1);
            const Rgb t = texture.pixel(uint32_t(index(i, W, tw)), uint32_t(index(j, H, th)));
            const int32_t m = std::max({t.r, t.g, t.b});
            const EdgeLight edge = edgeLight(e, f, d.buttonwidth, d.buttonheight, lights);
            const int32_t offset = lightOffsetOf(m, d.light, edge.light);
            auto shade = [&](int64_t c) {
                const auto ed = uint16_t(edge.edgedist);
                return pressed ? pressedShade(ed, d.depth, c, offset, d.profile)
                               : normalShade(ed, d.depth, c, offset, d.profile, d.fadeout);
            };
            s.setPixel(x, y, Rgb::fromChannels(shade(t.r), shade(t.g), shade(t.b)));
        }
    }
    return s;
}

TEST_F(Texture, RandomDesignsDrawTheFormulaPerPixel) {
    // Textures of every shape from 1 x 1 up, repeating and stretched over buttons smaller
    // and larger than them, with every light position, profile and mode, lights beyond
    // the sliders' range and depths past the button's half; and the face shaded again
    // by a caption refresh.
    std::mt19937 rng(2020);
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const int32_t lights[] = {0, 1, 30, 50, 99, 160, -45, 3000000};
    for (int i = 0; i < 120; ++i) {
        Picture texture(uint32_t(pick(1, 13)), uint32_t(pick(1, 9)));
        for (uint8_t& c : texture.rgb) {
            c = uint8_t(pick(0, 255));
        }
        const std::string path = dir_ + "/random" + std::to_string(i) + ".png";
        testing::writeRaw(path, PngWriter::encode(texture));
        ButtonDesign d = randomDesign(rng);
        d.light = i % 3 == 0 ? lights[i / 3 % std::size(lights)] : d.light;
        d.lightposition = LightPosition(pick(0, 7));
        d.profile = BevelProfile(pick(0, 2));
        d.fadeout = pick(0, 100);
        d.texture = path;
        d.texturemode = TextureMode(i % 3);
        for (bool pressed : {false, true}) {
            expectSame(render(d, pressed), texturedReference(d, texture, pressed), d,
                       pressed ? "pressed" : "normal");
        }
        Surface s(aroundButton(d));
        RenderState state;
        FakeTextRenderer text;
        ButtonRenderer renderer(d, state, s, text);
        renderer.drawbutton(0);
        renderer.redrawcaption();
        expectSame(s, texturedReference(d, texture, false), d, "caption refresh");
    }
}

// The textured shading against the formula over everything a pixel can bring: every
// edge distance of the bevel, every light, every brightest channel m and every channel
// value up to it, for depths from 1 to the deepest slider bevel, both looks, the three
// profiles, fade-outs and lights across their ranges (and a light whose offsets leave
// the shortcut's range).
TEST(TexturedShade, EqualsTheFormulaForEveryPixelValue) {
    struct Case {
        BevelShader::Look look;
        BevelProfile profile;
        int32_t depth;
        int32_t fadeout;
        int32_t light;
    };
    using L = BevelShader::Look;
    using P = BevelProfile;
    const Case cases[] = {
        {L::Normal, P::Linear, 75, 30, 70},     {L::Pressed, P::Linear, 75, 30, 70},
        {L::Normal, P::Linear, 22, 30, 50},     {L::Pressed, P::Linear, 22, 30, 50},
        {L::Normal, P::Linear, 7, 0, 99},       {L::Normal, P::Linear, 3, 100, 1},
        {L::Normal, P::Round, 22, 30, 70},      {L::Pressed, P::Round, 22, 30, 33},
        {L::Normal, P::Round, 2, 55, 0},        {L::Pressed, P::Round, 7, 30, 160},
        {L::Normal, P::Steep, 22, 30, 70},      {L::Pressed, P::Steep, 22, 30, 98},
        {L::Normal, P::Steep, 1, 13, -45},      {L::Pressed, P::Steep, 3, 30, 10},
        {L::Normal, P::Linear, 5, 30, 9000000}, {L::Pressed, P::Round, 4, 30, -9000000},
    };
    for (const Case& c : cases) {
        ButtonDesign d;
        d.depth = c.depth;
        d.fadeout = c.fadeout;
        d.light = c.light;
        d.profile = c.profile;
        d.lightposition = LightPosition::Top; // all three lights
        d.texture = "texture.png";            // the shader never reads it
        const BevelShader shader(d, c.look, 1000);
        std::vector<int64_t> expected(256);
        for (int32_t e = 0; e < c.depth; ++e) {
            const auto ed = uint16_t(e);
            for (Light light : {Light::None, Light::Half, Light::Full}) {
                for (uint32_t m = 0; m < 256; ++m) {
                    const int32_t offset = lightOffsetOf(int32_t(m), c.light, light);
                    for (uint32_t v = 0; v <= m; ++v) {
                        expected[v] =
                            c.look == L::Normal
                                ? normalShade(ed, c.depth, v, offset, c.profile, c.fadeout)
                                : pressedShade(ed, c.depth, v, offset, c.profile);
                    }
                    for (uint32_t v = 0; v <= m; ++v) {
                        // Channels v, m and m - v: each value with each brightest channel.
                        const uint32_t texel = (v << 16) | (m << 8) | (m - v);
                        const Rgb want =
                            Rgb::fromChannels(expected[v], expected[m], expected[m - v]);
                        ASSERT_EQ(Rgb::fromArgb(shader.texturedColour(ed, light, texel)), want)
                            << "look " << int(c.look) << " profile " << int(c.profile) << " depth "
                            << c.depth << " fadeout " << c.fadeout << " light " << c.light << "/"
                            << int(light) << " edge " << e << " texel " << v << "," << m << ","
                            << m - v;
                    }
                }
            }
        }
    }
}

TEST(TextureNineSlice, TexturedPicturesAreNeverExact) {
    ButtonDesign d = smallDesign();
    d.buttonwidth = 40;
    d.buttonheight = 30;
    for (auto state : {ButtonSet::State::Normal, ButtonSet::State::Pressed}) {
        EXPECT_NE(NineSlice::exactness(d, state, false), NineSlice::Exactness::None);
        d.texture = "/textures/wood.png";
        EXPECT_EQ(NineSlice::exactness(d, state, false), NineSlice::Exactness::None);
        d.texture.clear();
    }
}

TEST_F(Texture, NineSliceOfATiledSingleColourIsExactLikeTheFlatColour) {
    // flat_ is 2 x 2 of (200, 100, 50): tiled it draws every picture as that colour does,
    // so it stretches as exactly; any other texture or mode is not claimed exact.
    ButtonDesign flat = smallDesign();
    flat.buttonwidth = 40;
    flat.buttonheight = 21;
    struct Case {
        std::string texture;
        TextureMode mode;
        bool asFlat;
    };
    const Case cases[] = {
        {flat_, TextureMode::Tile, true},
        {flat_, TextureMode::Stretch, false},
        {flat_, TextureMode::Centre, false},
        {path_, TextureMode::Tile, false},
        {dir_ + "/nowhere.png", TextureMode::Tile, false},
    };
    FakeTextRenderer text;
    ButtonSet set(text);
    for (const Case& c : cases) {
        ButtonDesign d = flat;
        d.texture = c.texture;
        d.texturemode = c.mode;
        for (const ButtonSet::State state : ButtonSet::allStates()) {
            const auto want =
                c.asFlat ? NineSlice::exactness(flat, state, false) : NineSlice::Exactness::None;
            EXPECT_EQ(NineSlice::exactness(d, state, false), want)
                << c.texture << " mode " << int(c.mode) << " " << ButtonSet::name(state);
        }
    }
    // The pictures the mark speaks for: those of the flat colour at every size and state.
    ButtonDesign tiled = flat;
    tiled.texture = flat_;
    for (const auto& [w, h] : {std::pair{40u, 21u}, {41u, 22u}, {77u, 30u}}) {
        flat.buttonwidth = tiled.buttonwidth = w;
        flat.buttonheight = tiled.buttonheight = h;
        for (const ButtonSet::State state : ButtonSet::allStates()) {
            EXPECT_EQ(set.render(tiled, state), set.render(flat, state))
                << w << "x" << h << " " << ButtonSet::name(state);
        }
    }
}

TEST_F(Texture, MissingTextureIsAnErrorNamingIt) {
    ButtonDesign d = smallDesign();
    d.texture = dir_ + "/nowhere.png";
    Surface s(aroundButton(d));
    RenderState state;
    FakeTextRenderer text;
    ButtonRenderer renderer(d, state, s, text);
    try {
        renderer.drawbutton(0);
        ADD_FAILURE() << "drew without its texture";
    } catch (const Error& e) {
        EXPECT_NE(e.text().find(d.texture), std::string::npos) << e.text();
    }
}

// A texture deleted after it was read draws as it was read (an open design keeps its look
// rather than failing at every redraw); a changed one is read again.
TEST_F(Texture, DeletedTextureDrawsAsItWasRead) {
    ButtonDesign d = smallDesign();
    d.depth = 0; // all face: every pixel is a texel
    d.texture = dir_ + "/passing.png";
    fs::copy_file(path_, d.texture);
    EXPECT_EQ(normalPixel(render(d, false), d, 2, 1), texel(1, 0));
    fs::remove(d.texture);
    EXPECT_EQ(normalPixel(render(d, false), d, 2, 1), texel(1, 0));
    fs::copy_file(flat_, d.texture);
    EXPECT_EQ(normalPixel(render(d, false), d, 2, 1), (Rgb{200, 100, 50}));
}

} // namespace
} // namespace tessaly
