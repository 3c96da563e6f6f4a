// The atlas a set writes, read the way an engine reads it: the JSON parsed, the sheet it
// names decoded, and every frame's rectangle compared with the state's own picture.

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "core/sets/buttonset.h"
#include "core/sets/nineslice.h"
#include "core/sets/setexport.h"
#include "faketextrenderer.h"

#include "support/pngdecode.h"
#include "support/sampledesign.h"

namespace tessaly {
namespace {

using State = ButtonSet::State;
using Json = nlohmann::ordered_json;

// Cases differ in size, depth and caption alone; the other arguments of the sample design stay
// fixed.
ButtonDesign design(uint32_t w, uint32_t h, int32_t depth, std::string caption) {
    return testing::sampleDesign(w, h, depth, {90, 140, 200}, 60, std::move(caption));
}

// One row of the parameter table. It is an aggregate, so a row may leave out the last value and
// gets the Godot 4 theme. The order of `states` matters, because the frames are expected in that
// order.
struct AtlasCase {
    const char* name;
    SetExport::Kind kind;
    uint32_t w, h;
    int32_t depth;
    std::vector<State> states;
    uint32_t scale;
    int godot = 4; ///< the version of the theme written beside the atlas
};

// Numbers after "KEY:" or "KEY = Ctor(" on a line, in order: "split: 1, 2, 3, 4",
// "region_rect = Rect2( 0, 20, 40, 20 )", "margin_left = 3.0".
std::vector<int64_t> numbers(const std::string& line) {
    std::vector<int64_t> out;
    std::string digits;
    // With neither sign on the line, find_first_of gives npos, and npos + 1 wraps to 0, so the
    // whole line is scanned.
    const std::size_t start = line.find_first_of(":=");
    // Runs one step past the end, where a blank stands in for the character, so that a number
    // closing the line is still pushed.
    for (std::size_t i = start + 1; i <= line.size(); ++i) {
        const char c = i < line.size() ? line[i] : ' ';
        // A digit straight after a letter does not start a number. In "region_rect = Rect2( 0, 20,
        // 40, 20 )" the 2 of Rect2 is passed over and the result is 0, 20, 40, 20.
        const bool inWord = i > 0 && std::isalpha(static_cast<unsigned char>(line[i - 1]));
        if (c >= '0' && c <= '9' && (inWord ? !digits.empty() : true)) {
            digits += c;
        } else if (c == '.' && !digits.empty()) {
            // "3.0": Godot's real numbers, whole in every margin written
            EXPECT_EQ(line.substr(i, 2), ".0") << line;
            // Steps over the zero after the point. The digits before it stay collected, so "3.0"
            // is pushed as 3 at the next character.
            ++i;
        } else if (!digits.empty()) {
            out.push_back(std::stoll(digits));
            digits.clear();
        }
    }
    return out;
}

// The text atlas's regions: name -> field -> numbers, and the pages' image names.
struct GdxAtlas {
    // Image names in the order of the pages; a sheet set is expected to have exactly one.
    std::vector<std::string> pages;
    std::map<std::string, std::map<std::string, std::vector<int64_t>>> regions;
};
GdxAtlas readGdx(const std::string& text) {
    // Reads line by line with two pieces of state: whether the next non-empty line opens a page,
    // and which region the fields belong to. An empty line ends a page, the line after it is the
    // image name, a line without a colon opens a region, and a line with one is a field.
    GdxAtlas out;
    std::istringstream in(text);
    std::string line, region;
    bool pageStart = true;
    while (std::getline(in, line)) {
        if (line.empty()) {
            pageStart = true;
        } else if (pageStart) {
            out.pages.push_back(line);
            pageStart = false;
            // Forgets the region of the page before, so that the new page's own fields, which come
            // ahead of its first region, are dropped and not added to that region.
            region.clear();
        } else if (line.find(':') == std::string::npos) {
            region = line;
            EXPECT_EQ(out.regions.count(region), 0u) << "one region per frame: " << region;
            // The bare subscript creates the entry, so a region without any fields still counts in
            // regions.size() and in the duplicate check above.
            out.regions[region];
        } else if (!region.empty()) {
            out.regions[region][line.substr(0, line.find(':'))] = numbers(line);
        }
    }
    return out;
}

// The theme's style boxes by the Button style naming them: property -> numbers.
std::map<std::string, std::map<std::string, std::vector<int64_t>>>
readGodot(const std::string& text, int version) {
    // Boxes are gathered under their ids first, and a style line then copies the box it refers to.
    // This needs every box to stand before the styles in the text, which the count check on the id
    // enforces.
    std::map<std::string, std::map<std::string, std::vector<int64_t>>> boxes; // by id
    std::map<std::string, std::map<std::string, std::vector<int64_t>>> styles;
    std::istringstream in(text);
    std::string line, box;
    std::getline(in, line);
    EXPECT_EQ(line.find("[gd_resource type=\"Theme\""), 0u) << line;
    // The header carries the file format's number, 2 for a Godot 3 theme and 3 for a Godot 4 one.
    EXPECT_NE(line.find(version == 3 ? " format=2]" : " format=3]"), std::string::npos) << line;
    const std::string prefix = "Button/styles/";
    while (std::getline(in, line)) {
        if (line.rfind("[sub_resource type=\"StyleBoxTexture\" id=", 0) == 0) {
            // Takes what follows "id=" and drops the closing bracket. Quotes around an id are
            // kept, here and in the reference below, so both spell the same key.
            box = line.substr(line.find("id=") + 3);
            box.pop_back();
        } else if (line.rfind(prefix, 0) == 0) {
            // The state is the text between the prefix and the next blank: "Button/styles/normal =
            // ..." gives "normal".
            const std::string state = line.substr(prefix.size(), line.find(' ') - prefix.size());
            std::string id = line.substr(line.find("SubResource(") + 12);
            // The reference may be written with blanks inside its parentheses, as in "SubResource(
            // 1 )", or without them; cutting at both ends gives the same id either way.
            id = id.substr(id.find_first_not_of(' '));
            id = id.substr(0, id.find_first_of(" )"));
            EXPECT_EQ(boxes.count(id), 1u) << line;
            styles[state] = boxes[id];
        } else if (line.find(" = ") != std::string::npos && !box.empty() &&
                   line.rfind("texture = ", 0) != 0) {
            // The texture line is kept out because it refers to a resource and holds no measure.
            boxes[box][line.substr(0, line.find(' '))] = numbers(line);
        } else if (line.rfind("[", 0) == 0) {
            // Another section's header ends the box, so properties that follow it are not taken
            // for the box's own.
            box.clear();
        }
    }
    return styles;
}

class SetAtlasFrames : public ::testing::TestWithParam<AtlasCase> {};

// Prepares the files in memory and checks them from the outside in: the atlas's meta block, the
// sheet it names, then each frame's pixels, borders and engine texts against values worked out
// from the design.
TEST_P(SetAtlasFrames, EveryFrameIsTheStatesPicture) {
    const AtlasCase& c = GetParam();
    testing::FakeTextRenderer text;
    SetExport exporter(text);
    // Draws the expected pictures apart from the exporter, so the sheet is compared with a second
    // rendering and not with itself.
    ButtonSet set(text);
    const ButtonDesign d = design(c.w, c.h, c.depth, "OK");
    // The design at the case's scale, whatever that is: three times the size in SheetTwinAtlas,
    // despite the variable's name.
    const ButtonDesign twice = SetExport::scaled(d, c.scale);
    SetExport::Request r;
    r.kind = c.kind;
    r.states = c.states;
    r.atlas = true;
    r.scale = c.scale;
    r.texts = {SetAtlas::Text::GdxAtlas,
               c.godot == 3 ? SetAtlas::Text::GodotTheme3 : SetAtlas::Text::GodotTheme4};
    const SetExport::Prepared prepared = exporter.prepare(d, twice, r, "out/ui.png");
    // Keyed by path, so that the image named in an atlas can be looked up. The subscripts further
    // down would create an empty entry for an absent path, hence the count checks ahead of them.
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
        // Nine-slice pictures leave the caption out, so the expected picture must as well. The
        // borders further down are still asked of `drawn`.
        const ButtonDesign look = nine ? ButtonSet::withoutCaption(drawn) : drawn;
        const uint32_t w = drawn.buttonwidth;
        const uint32_t h = drawn.buttonheight;

        const Json& meta = j.at("meta");
        EXPECT_EQ(meta.at("app"), "Tessaly");
        EXPECT_EQ(meta.at("version"), TESSALY_VERSION);
        EXPECT_EQ(meta.at("format"), "RGBA8888");
        EXPECT_EQ(meta.at("scale"), std::to_string(scale));
        const std::string image = "out/" + meta.at("image").get<std::string>();
        ASSERT_EQ(files.count(image), 1u) << image;
        const testing::DecodedPng sheet = testing::decodePng(files[image]);
        ASSERT_GT(sheet.width, 0u);
        // An ordered_json keeps its members in the order written and compares them in that order,
        // so this also fixes w before h.
        EXPECT_EQ(meta.at("size"), (Json{{"w", sheet.width}, {"h", sheet.height}}));

        const Json& frames = j.at("frames");
        ASSERT_EQ(frames.size(), c.states.size());
        // The engine texts describe the 1x sheet only.
        const bool texts = scale == 1;
        ASSERT_EQ(files.count("out/ui.atlas"), 1u);
        ASSERT_EQ(files.count("out/ui.tres"), 1u);
        // Parsed again for each atlas, though the comparisons with the frames run for the 1x sheet
        // alone.
        const GdxAtlas gdx = readGdx(files["out/ui.atlas"]);
        auto godot = readGodot(files["out/ui.tres"], c.godot);
        if (texts) {
            EXPECT_EQ(gdx.pages, std::vector<std::string>{meta.at("image").get<std::string>()});
            EXPECT_EQ(gdx.regions.size(), frames.size());
            EXPECT_EQ(godot.size(), frames.size());
        }
        // The quotes are part of the search text, so the name must match as a whole. The twin's
        // image must not turn up in the theme at all.
        const std::string texturePath = "path=\"" + meta.at("image").get<std::string>() + "\"";
        EXPECT_EQ(files["out/ui.tres"].find(texturePath) != std::string::npos, texts);
        const Json& slices = meta.at("slices");
        // Counted apart from the frames, since a frame without borders has no slice and the two
        // indices drift apart.
        std::size_t nextSlice = 0;
        auto it = frames.begin();
        for (const State state : c.states) {
            const std::string stateName(ButtonSet::name(state));
            SCOPED_TRACE(stateName);
            EXPECT_EQ(it.key(), "ui-" + stateName) << "frames in the order of the states";
            const Json& f = it.value();
            // Moves on before the checks, so from here `it` points past the current frame; the
            // slice's frame index below therefore takes one off the distance.
            ++it;
            const Json& rect = f.at("frame");
            const uint32_t x = rect.at("x"), y = rect.at("y");
            ASSERT_EQ(rect.at("w"), w);
            ASSERT_EQ(rect.at("h"), h);
            // These stop the test, because the rectangle is read out of the sheet below and has to
            // lie inside it.
            ASSERT_LE(x + w, sheet.width);
            ASSERT_LE(y + h, sheet.height);
            EXPECT_EQ(f.at("rotated"), false);
            EXPECT_EQ(f.at("trimmed"), false);
            EXPECT_EQ(f.at("spriteSourceSize"), (Json{{"x", 0}, {"y", 0}, {"w", w}, {"h", h}}));
            EXPECT_EQ(f.at("sourceSize"), (Json{{"w", w}, {"h", h}}));

            const Picture expected = set.render(look, state);
            EXPECT_EQ(sheet.region(x, y, w, h), expected);
            // The comparison above is with a Picture, which has colour only, so opacity is checked
            // on its own.
            EXPECT_TRUE(sheet.opaque(x, y, w, h));
            if (nine) {
                // The CSS's separate picture holds the same pixels.
                const testing::DecodedPng own =
                    testing::decodePng(files["out/ui-" + stateName + ".png"]);
                ASSERT_EQ(own.width, w);
                EXPECT_EQ(own.region(0, 0, w, h), expected);
            }

            // The last argument is true for a sheet, whose frames show the caption, and false for
            // a nine-slice, whose pictures do not.
            const NineSlice::Exactness exact = NineSlice::exactness(drawn, state, !nine);
            EXPECT_EQ(f.at("exact"), std::string(NineSlice::name(exact)));
            const bool borders = exact != NineSlice::Exactness::None;
            const NineSlice::Insets in = NineSlice::insets(drawn, state);
            // Signed and wide, so that taking the insets off the sides cannot wrap around.
            const int64_t iw = int64_t(w), ih = int64_t(h);

            // Aseprite's slice of a frame that can stretch, in the frames' order.
            if (borders) {
                // Stops before at() could throw when there are fewer slices than frames with
                // borders.
                ASSERT_LT(nextSlice, slices.size());
                const Json& slice = slices.at(nextSlice++);
                EXPECT_EQ(slice.at("name"), "ui-" + stateName);
                EXPECT_EQ(slice.at("color"), "#0000ffff");
                ASSERT_EQ(slice.at("keys").size(), 1u);
                const Json& key = slice.at("keys").at(0);
                EXPECT_EQ(key.at("frame"), std::distance(frames.begin(), it) - 1);
                EXPECT_EQ(key.at("bounds"), (Json{{"x", 0}, {"y", 0}, {"w", w}, {"h", h}}));
                // The centre is given as origin and size, not as far edges: insets of 4 on each
                // side of a 40 x 20 frame would give x 4, y 4, w 32, h 12.
                EXPECT_EQ(key.at("center"), (Json{{"x", in.left},
                                                  {"y", in.top},
                                                  {"w", iw - in.left - in.right},
                                                  {"h", ih - in.top - in.bottom}}));
            }

            if (texts) {
                // The text atlas: split (left, right, top, bottom) where the JSON has borders,
                // pad the face, which is the same middle.
                const auto& region = gdx.regions.at("ui-" + stateName);
                EXPECT_EQ(region.at("bounds"), (std::vector<int64_t>{x, y, w, h}));
                EXPECT_EQ(region.count("split"), borders ? 1u : 0u);
                EXPECT_EQ(region.count("pad"), borders ? 1u : 0u);
                // Here the order is left, right, top, bottom; the theme's list further down goes
                // left, top, right, bottom. Swapping the two would go unnoticed only with equal
                // insets.
                const std::vector<int64_t> lrtb{in.left, in.right, in.top, in.bottom};
                if (borders) {
                    EXPECT_EQ(region.at("split"), lrtb);
                    EXPECT_EQ(region.at("pad"), lrtb);
                }

                // The theme: the style named after the state, its region the frame.
                const auto& box = godot.at(stateName);
                EXPECT_EQ(box.at("region_rect"), (std::vector<int64_t>{x, y, w, h}));
                const std::string margin = c.godot == 3 ? "margin_" : "texture_margin_";
                // Decided apart from `borders`: content margins are written wherever the state has
                // a middle, even if the frame may not be stretched and so has no texture margins.
                const bool face = NineSlice::hasMiddle(drawn, state);
                const std::vector<int64_t> ltrb{in.left, in.top, in.right, in.bottom};
                const char* const sides[] = {"left", "top", "right", "bottom"};
                for (int k = 0; k < 4; ++k) {
                    SCOPED_TRACE(sides[k]);
                    EXPECT_EQ(box.count(margin + sides[k]), borders ? 1u : 0u);
                    if (borders) {
                        EXPECT_EQ(box.at(margin + sides[k]), std::vector<int64_t>{ltrb[k]});
                    }
                    EXPECT_EQ(box.count(std::string("content_margin_") + sides[k]), face ? 1u : 0u);
                    if (face) {
                        EXPECT_EQ(box.at(std::string("content_margin_") + sides[k]),
                                  std::vector<int64_t>{ltrb[k]});
                    }
                }
            }
            EXPECT_EQ(f.contains("borders"), exact != NineSlice::Exactness::None);
            EXPECT_EQ(f.contains("scale9Borders"), exact != NineSlice::Exactness::None);
            if (exact != NineSlice::Exactness::None) {
                EXPECT_EQ(f.at("borders"), (Json{{"left", in.left},
                                                 {"top", in.top},
                                                 {"right", in.right},
                                                 {"bottom", in.bottom}}));
                // The middle rectangle, which must be non-empty for an engine to repeat it;
                // never as tall as the frame, which Phaser takes for a 3-slice of fixed height.
                const Json& mid = f.at("scale9Borders");
                // With no top or bottom border the middle would be as tall as the frame, so one
                // row less is expected: a frame 21 high gives 21 - 0 - 0 - 1 = 20.
                const bool allRows = in.top == 0 && in.bottom == 0;
                EXPECT_EQ(mid.at("x"), in.left);
                EXPECT_EQ(mid.at("y"), in.top);
                EXPECT_EQ(mid.at("w").get<int64_t>(), int64_t(w) - in.left - in.right);
                EXPECT_EQ(mid.at("h").get<int64_t>(),
                          int64_t(h) - in.top - in.bottom - (allRows ? 1 : 0));
                EXPECT_LT(mid.at("h").get<int64_t>(), int64_t(h));
                // Together with the check on the height below, this makes borders without a middle
                // to repeat a failure.
                EXPECT_GT(mid.at("w").get<int64_t>(), 0);
                EXPECT_GT(mid.at("h").get<int64_t>(), 0);
            }
        }
        // Catches slices left over at the end; the assertion inside the loop catches ones that are
        // short.
        EXPECT_EQ(nextSlice, slices.size()) << "a slice for each frame with borders, no more";
    }
}

// The twin case is the only one with a scale above 1, and it asks for Pressed before Normal to
// show that the requested order is kept. The rows ending in a lone 3 after the scale read the
// Godot 3 theme. The names become part of the test names, so they must be unique and hold no
// blanks.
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
        AtlasCase{"NineEvenSides", SetExport::Kind::NineSlice, 40, 20, 4, ButtonSet::allStates(), 1,
                  3},
        AtlasCase{"NineOddSides",
                  SetExport::Kind::NineSlice,
                  33,
                  17,
                  3,
                  {State::Disabled, State::Pressed},
                  1,
                  3},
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
        AtlasCase{"NineNoMiddle", SetExport::Kind::NineSlice, 40, 9, 5, ButtonSet::allStates(), 1,
                  3}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

} // namespace
} // namespace tessaly
