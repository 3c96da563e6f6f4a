// Every extended field of the design table shows in the picture, in a flat-coloured and a
// textured design alike. The rows are walked, not named: a new look feature that only one
// shading path follows (the flat colour's table, the textured fixed point or its exact
// fallback) fails here as soon as its row is in the table.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/base/picture.h"
#include "core/export/pngwriter.h"
#include "core/files/designfields.h"
#include "core/render/bevelshader.h"
#include "core/render/fonttextrenderer.h"
#include "core/sets/buttonset.h"
#include "support/sampledesign.h"
#include "support/testfiles.h"

namespace tessaly {
namespace {

namespace fs = std::filesystem;
using Row = DesignFields::Row;
using State = ButtonSet::State;

constexpr Rgb kColour{200, 120, 60};

// Texts a Text field is tried with: language tags whose letter forms differ for the Han
// caption below, and a plain word for a field that takes any text.
const std::vector<std::string> kSampleTexts = {"zh-Hans", "ja", "ko", "sr", "word"};

// One design that differs from its base in one field's value.
struct Variant {
    std::string value; // as the button file writes it
    ButtonDesign design;
};

// The values the row takes other than base's, each applied to base: every word of a
// choice; a number's ends and the neighbours of its default within its range; the sample
// texts the field accepts; each given picture for a path.
std::vector<Variant> variants(const Row& row, const ButtonDesign& base,
                              const std::vector<std::string>& pictures) {
    std::vector<Variant> out;
    auto add = [&](ButtonDesign d) {
        if (!(d == base)) {
            out.push_back(Variant{row.format(d), std::move(d)});
        }
    };
    switch (row.type) {
    case DesignFields::Type::Text:
    case DesignFields::Type::Path:
        for (const std::string& v :
             row.type == DesignFields::Type::Path ? pictures : kSampleTexts) {
            if (row.accepts == nullptr || row.accepts(v)) {
                ButtonDesign d = base;
                d.*row.text = v;
                add(d);
            }
        }
        return out;
    case DesignFields::Type::Choice:
        for (std::size_t i = 0; i < row.words.size(); ++i) {
            ButtonDesign d = base;
            row.set(d, int64_t(i));
            add(d);
        }
        return out;
    case DesignFields::Type::Unsigned:
    case DesignFields::Type::Integer:
    case DesignFields::Type::Byte:
    case DesignFields::Type::Flag:
        break;
    }
    const int64_t initial = row.get(ButtonDesign{});
    std::set<int64_t> values{row.low, row.high, initial - 1, initial + 1};
    for (const int64_t v : values) {
        if (v >= row.low && v <= row.high) {
            ButtonDesign d = base;
            row.set(d, v);
            add(d);
        }
    }
    return out;
}

// Whether the field shows in base at all: a field that needs another one set does not
// while that one is at its default (the texture mode of a flat design).
bool canShow(const Row& row, const ButtonDesign& base) {
    if (row.onlyWith.empty()) {
        return true;
    }
    const Row* needed = DesignFields::named(row.onlyWith);
    return needed != nullptr && !needed->isDefault(base);
}

class EveryLookField : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = testing::makeTempFolder("tessaly-lookfields");
        ASSERT_FALSE(dir_.empty());
        // Two textures of different shapes and colours, neither dividing the button's
        // size, so each texture mode places them differently; and one pixel of the
        // button colour, which draws every look as the flat colour does.
        Picture grain(3, 2);
        Picture weave(2, 3);
        for (std::size_t i = 0; i < grain.rgb.size(); ++i) {
            grain.rgb[i] = uint8_t(20 + 37 * i);
            weave.rgb[i] = uint8_t(250 - 23 * i);
        }
        Picture uniform(1, 1);
        uniform.rgb = {kColour.r, kColour.g, kColour.b};
        pictures_ = {dir_ + "/grain.png", dir_ + "/weave.png"};
        uniform_ = dir_ + "/uniform.png";
        testing::writeRaw(pictures_[0], PngWriter::encode(grain));
        testing::writeRaw(pictures_[1], PngWriter::encode(weave));
        testing::writeRaw(uniform_, PngWriter::encode(uniform));
        // A Han caption (its forms follow the language) of a measured width unlike its
        // two character cells times the average width, on a bevel deep enough for every
        // fade-out step to show.
        flat_ = testing::sampleDesign(41, 32, 6, kColour, 50, "\xE7\x9B\xB4", Rgb{250, 250, 250});
        flat_.textwidth = 7;
        flat_.textheight = 18;
        flat_.texthorz = 0;
        flat_.textvert = 0;
        textured_ = flat_;
        textured_.texture = pictures_[0];
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The normal and the pressed picture, as the exporter writes them.
    std::vector<Picture> looks(const ButtonDesign& d) {
        return {set_.render(d, State::Normal), set_.render(d, State::Pressed)};
    }

    std::string dir_;
    std::vector<std::string> pictures_;
    std::string uniform_;
    ButtonDesign flat_;
    ButtonDesign textured_;
    FontTextRenderer fonts_;
    ButtonSet set_{fonts_};
};

TEST_F(EveryLookField, ChangesFlatAndTexturedDesignsInTheSameLooks) {
    const std::vector<Picture> flatBase = looks(flat_);
    const std::vector<Picture> texturedBase = looks(textured_);
    for (const Row& row : DesignFields::all()) {
        if (!row.extended()) {
            continue;
        }
        SCOPED_TRACE(std::string(row.name));
        const bool flatShows = canShow(row, flat_);
        ASSERT_TRUE(canShow(row, textured_));
        // Which looks a value changes, by the value as the file writes it.
        std::vector<std::string> flatValues;
        std::vector<std::vector<bool>> flatChanged;
        bool flatAny = false;
        for (const Variant& v : variants(row, flat_, pictures_)) {
            const std::vector<Picture> pictures = looks(v.design);
            flatValues.push_back(v.value);
            flatChanged.push_back({pictures[0] != flatBase[0], pictures[1] != flatBase[1]});
            flatAny = flatAny || flatChanged.back()[0] || flatChanged.back()[1];
            if (!flatShows) {
                EXPECT_FALSE(flatChanged.back()[0] || flatChanged.back()[1])
                    << "a flat design changed by " << v.value;
            }
        }
        bool texturedAny = false;
        for (const Variant& v : variants(row, textured_, pictures_)) {
            const std::vector<Picture> pictures = looks(v.design);
            const std::vector<bool> changed = {pictures[0] != texturedBase[0],
                                               pictures[1] != texturedBase[1]};
            texturedAny = texturedAny || changed[0] || changed[1];
            // A non-text value changes the picture, and the same looks as in the flat
            // design (texts are samples: not every one has to show).
            if (row.numeric()) {
                EXPECT_TRUE(changed[0] || changed[1]) << "textured design kept by " << v.value;
            }
            const auto at = std::find(flatValues.begin(), flatValues.end(), v.value);
            if (flatShows && at != flatValues.end()) {
                const auto i = std::size_t(at - flatValues.begin());
                EXPECT_EQ(changed, flatChanged[i])
                    << v.value << ": normal and pressed changed " << changed[0] << changed[1]
                    << " textured, " << flatChanged[i][0] << flatChanged[i][1] << " flat";
                if (row.numeric()) {
                    EXPECT_TRUE(flatChanged[i][0] || flatChanged[i][1])
                        << "flat design kept by " << v.value;
                }
            }
        }
        EXPECT_TRUE(texturedAny) << "no value changes a textured design";
        EXPECT_EQ(flatAny, flatShows) << "flat design";
    }
}

// A texture of the button colour alone draws every value of every field exactly as the
// flat colour does, in both looks: the textured path computes the same formula.
TEST_F(EveryLookField, UniformTextureDrawsEveryValueAsTheFlatColour) {
    for (const Row& row : DesignFields::all()) {
        if (!row.extended() || row.type == DesignFields::Type::Path) {
            continue;
        }
        SCOPED_TRACE(std::string(row.name));
        for (const Variant& v : variants(row, flat_, pictures_)) {
            ButtonDesign uniform = v.design;
            uniform.texture = uniform_;
            EXPECT_TRUE(looks(uniform) == looks(v.design)) << v.value;
        }
    }
}

// The flat colour's table and the textured fixed point against the formula over every
// pixel value (edge distance, light, brightest channel and each channel up to it), for
// every value of every field: the speed-ups hold for each look feature, not only at the
// defaults.
TEST_F(EveryLookField, ShadersEqualTheFormulaForEveryValue) {
    for (const Row& row : DesignFields::all()) {
        if (!row.extended()) {
            continue;
        }
        SCOPED_TRACE(std::string(row.name));
        for (const Variant& v : variants(row, textured_, pictures_)) {
            const ButtonDesign& textured = v.design;
            ButtonDesign flat = textured;
            flat.texture.clear();
            for (const auto look : {LookFormula::Look::Normal, LookFormula::Look::Pressed}) {
                const LookFormula formula(textured, look);
                const BevelShader flatShader(flat, look, 100);
                const BevelShader texturedShader(textured, look, 100);
                for (uint16_t e = 0; e <= uint16_t(textured.depth); ++e) {
                    // The lights the design's bevels have (the shaders compute no other).
                    const BevelLights lit = bevelLights(textured.lightposition);
                    for (const Light light : {Light::None, Light::Half, Light::Full}) {
                        if (light != lit.left && light != lit.top && light != lit.right &&
                            light != lit.bottom) {
                            continue;
                        }
                        const int32_t lo = formula.lightOffset(kColour.r, light);
                        const Rgb want = Rgb::fromChannels(formula.shade(e, kColour.r, lo),
                                                           formula.shade(e, kColour.g, lo),
                                                           formula.shade(e, kColour.b, lo));
                        ASSERT_EQ(Rgb::fromArgb(flatShader.colour(e, light)), want)
                            << v.value << " edge " << e << " light " << int(light);
                        // Channels c, m and m - c: each value with each brightest channel.
                        // Compared without an assertion per texel, the first difference
                        // reported.
                        std::string first;
                        std::vector<uint8_t> shades(256);
                        for (uint32_t m = 0; m < 256 && first.empty(); ++m) {
                            const int32_t offset = formula.lightOffset(int32_t(m), light);
                            for (uint32_t c = 0; c <= m; ++c) {
                                shades[c] = uint8_t(formula.shade(e, c, offset) & 0xFF);
                            }
                            for (uint32_t c = 0; c <= m; ++c) {
                                const uint32_t texel = (c << 16) | (m << 8) | (m - c);
                                const uint32_t pixel = 0xFF000000u | (uint32_t{shades[c]} << 16) |
                                                       (uint32_t{shades[m]} << 8) | shades[m - c];
                                if (texturedShader.texturedColour(e, light, texel) != pixel) {
                                    first = "texel " + std::to_string(c) + "," + std::to_string(m) +
                                            "," + std::to_string(m - c);
                                    break;
                                }
                            }
                        }
                        ASSERT_EQ(first, "") << v.value << " edge " << e << " light " << int(light)
                                             << " look " << int(look);
                    }
                }
            }
        }
    }
}

} // namespace
} // namespace tessaly
