// The atlas a set writes, read the way an engine reads it: the JSON parsed, the sheet it
// names decoded, and every frame's rectangle compared with the state's own picture.

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/buttonset.h"
#include "core/nineslice.h"
#include "core/setexport.h"
#include "faketextrenderer.h"

#include "support/pngdecode.h"
#include "support/sampledesign.h"

namespace tessaly {
namespace {

using State = ButtonSet::State;
using Json = nlohmann::ordered_json;

ButtonDesign design(uint32_t w, uint32_t h, int32_t depth, std::string caption) {
    return testing::sampleDesign(w, h, depth, {90, 140, 200}, 60, std::move(caption));
}

struct AtlasCase {
    const char* name;
    SetExport::Kind kind;
    uint32_t w, h;
    int32_t depth;
    std::vector<State> states;
    // With 1 a single atlas is expected; from 2 on, a Sheet case also expects the twin sheet's
    // atlas.
    uint32_t scale;
};

class SetAtlasFrames : public ::testing::TestWithParam<AtlasCase> {};

TEST_P(SetAtlasFrames, EveryFrameIsTheStatesPicture) {
    const AtlasCase& c = GetParam();
    // One renderer serves both the exporter and the reference set, so captions are drawn the same
    // way on both sides of the comparison.
    testing::FakeTextRenderer text;
    SetExport exporter(text);
    ButtonSet set(text);
    const ButtonDesign d = design(c.w, c.h, c.depth, "OK");
    // Scaled by c.scale, so by three in SheetTwinAtlas. prepare takes both designs, and the loop
    // below measures the twin's atlas against this one.
    const ButtonDesign twice = SetExport::scaled(d, c.scale);
    SetExport::Request r;
    r.kind = c.kind;
    r.states = c.states;
    r.atlas = true;
    r.scale = c.scale;
    const SetExport::Prepared prepared = exporter.prepare(d, twice, r, "out/ui.png");
    // The prepared files are held as bytes by path, and the test reads them from this map instead
    // of from the disk.
    std::map<std::string, std::string> files;
    for (const auto& f : prepared.files) {
        files[f.path] = f.bytes;
    }
    const bool nine = c.kind == SetExport::Kind::NineSlice;

    // One atlas per sheet: the set's own, and the twin's at its scale.
    std::vector<std::pair<std::string, uint32_t>> atlases{{"out/ui.json", 1}};
    if (!nine && c.scale >= 2) {
        atlases.emplace_back("out/ui@" + std::to_string(c.scale) + "x.json", c.scale);
    }
    for (const auto& [atlasPath, scale] : atlases) {
        SCOPED_TRACE(atlasPath);
        ASSERT_EQ(files.count(atlasPath), 1u);
        const Json j = Json::parse(files[atlasPath]);
        const ButtonDesign& drawn = scale == 1 ? d : twice;
        // Nine-slice frames are drawn without the caption, since stretching the middle would
        // distort the text. The reference picture has to leave it out as well.
        const ButtonDesign look = nine ? ButtonSet::withoutCaption(drawn) : drawn;
        const uint32_t w = drawn.buttonwidth;
        const uint32_t h = drawn.buttonheight;

        const Json& meta = j.at("meta");
        EXPECT_EQ(meta.at("app"), "Tessaly");
        EXPECT_EQ(meta.at("version"), TESSALY_VERSION);
        EXPECT_EQ(meta.at("format"), "RGBA8888");
        // The scale is a JSON string such as "3"; a number would not compare equal to it.
        EXPECT_EQ(meta.at("scale"), std::to_string(scale));
        // The atlas names its image without the folder, so the folder is put back before the
        // lookup.
        const std::string image = "out/" + meta.at("image").get<std::string>();
        ASSERT_EQ(files.count(image), 1u) << image;
        const testing::DecodedPng sheet = testing::decodePng(files[image]);
        ASSERT_GT(sheet.width, 0u);
        EXPECT_EQ(meta.at("size"), (Json{{"w", sheet.width}, {"h", sheet.height}}));

        const Json& frames = j.at("frames");
        // Must hold before the loop, which advances the iterator once for each state without
        // testing for the end.
        ASSERT_EQ(frames.size(), c.states.size());
        auto it = frames.begin();
        // Follows the request's order, e.g. Pressed before Normal in SheetTwinAtlas. Json is the
        // ordered variant, which keeps the keys as the file has them; the default nlohmann type
        // would sort them and hide a wrong order.
        for (const State state : c.states) {
            const std::string stateName(ButtonSet::name(state));
            SCOPED_TRACE(stateName);
            EXPECT_EQ(it.key(), "ui-" + stateName) << "frames in the order of the states";
            const Json& f = it.value();
            ++it;
            const Json& rect = f.at("frame");
            const uint32_t x = rect.at("x"), y = rect.at("y");
            ASSERT_EQ(rect.at("w"), w);
            ASSERT_EQ(rect.at("h"), h);
            // The rectangle has to lie on the sheet before its pixels are fetched below.
            ASSERT_LE(x + w, sheet.width);
            ASSERT_LE(y + h, sheet.height);
            EXPECT_EQ(f.at("rotated"), false);
            EXPECT_EQ(f.at("trimmed"), false);
            EXPECT_EQ(f.at("spriteSourceSize"), (Json{{"x", 0}, {"y", 0}, {"w", w}, {"h", h}}));
            EXPECT_EQ(f.at("sourceSize"), (Json{{"w", w}, {"h", h}}));

            const Picture expected = set.render(look, state);
            EXPECT_EQ(sheet.region(x, y, w, h), expected);
            // Picture holds three bytes a pixel and no alpha, so the comparison above says nothing
            // about transparency.
            EXPECT_TRUE(sheet.opaque(x, y, w, h));
            if (nine) {
                // The CSS's separate picture holds the same pixels.
                const testing::DecodedPng own =
                    testing::decodePng(files["out/ui-" + stateName + ".png"]);
                ASSERT_EQ(own.width, w);
                EXPECT_EQ(own.region(0, 0, w, h), expected);
            }

            // The last argument is true for sheet frames, which carry the caption, and false for
            // nine-slice frames, which do not. A result of None means that the frame must have
            // neither of the two border entries.
            const NineSlice::Exactness exact = NineSlice::exactness(drawn, state, !nine);
            EXPECT_EQ(f.at("exact"), std::string(NineSlice::name(exact)));
            EXPECT_EQ(f.contains("borders"), exact != NineSlice::Exactness::None);
            EXPECT_EQ(f.contains("scale9Borders"), exact != NineSlice::Exactness::None);
            if (exact != NineSlice::Exactness::None) {
                const NineSlice::Insets in = NineSlice::insets(drawn, state);
                EXPECT_EQ(f.at("borders"), (Json{{"left", in.left},
                                                 {"top", in.top},
                                                 {"right", in.right},
                                                 {"bottom", in.bottom}}));
                // The middle rectangle, which must be non-empty for an engine to repeat it;
                // never as tall as the frame, which Phaser takes for a 3-slice of fixed height.
                const Json& mid = f.at("scale9Borders");
                // Without a top or bottom border the middle would be the full height, so one row
                // is taken off: a frame 21 high gives 21 - 0 - 0 - 1 = 20. With any border on
                // these sides nothing is taken off.
                const bool allRows = in.top == 0 && in.bottom == 0;
                EXPECT_EQ(mid.at("x"), in.left);
                EXPECT_EQ(mid.at("y"), in.top);
                // Computed in signed 64 bits, so insets wider than the frame would show as a
                // negative width and not wrap round to a huge one.
                EXPECT_EQ(mid.at("w").get<int64_t>(), int64_t(w) - in.left - in.right);
                EXPECT_EQ(mid.at("h").get<int64_t>(),
                          int64_t(h) - in.top - in.bottom - (allRows ? 1 : 0));
                EXPECT_LT(mid.at("h").get<int64_t>(), int64_t(h));
                EXPECT_GT(mid.at("w").get<int64_t>(), 0);
                EXPECT_GT(mid.at("h").get<int64_t>(), 0);
            }
        }
    }
}

// The cases cover even and odd sides, because halves round differently there, and state lists that
// are partial or out of the usual order. In NineNoMiddle two bevels of 5 need 10 rows, more than
// the height of 9, so the border checks take the None path.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetAtlasFrames,
    ::testing::Values(
        AtlasCase{"SheetAllStates", SetExport::Kind::Sheet, 41, 20, 3, ButtonSet::allStates(), 1},
        AtlasCase{"SheetTwinAtlas",
                  SetExport::Kind::Sheet,
                  30,
                  17,
                  2,
                  {State::Pressed, State::Normal},
                  3},
        AtlasCase{"NineEvenSides", SetExport::Kind::NineSlice, 40, 20, 4, ButtonSet::allStates(),
                  1},
        AtlasCase{"NineOddSides",
                  SetExport::Kind::NineSlice,
                  33,
                  17,
                  3,
                  {State::Disabled, State::Pressed},
                  1},
        // No top or bottom border: a flat button, and the pressed look of depth 1 on odd
        // sides.
        AtlasCase{"NineFlat", SetExport::Kind::NineSlice, 40, 21, 0, ButtonSet::allStates(), 1},
        AtlasCase{"NineOddDepthOne",
                  SetExport::Kind::NineSlice,
                  33,
                  17,
                  1,
                  {State::Pressed, State::Normal},
                  1},
        // A bevel deeper than half the height leaves no middle: no borders anywhere.
        AtlasCase{"NineNoMiddle", SetExport::Kind::NineSlice, 40, 9, 5, ButtonSet::allStates(), 1}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

} // namespace
} // namespace tessaly
