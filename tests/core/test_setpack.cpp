// Packing many designs on shared sheets: the placement (no overlap, padding kept, sheets
// within their limit, ties by name, deterministic) and the files read back as an engine
// reads them (every frame the design's state picture, extrusion and padding as asked).

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/base/error.h"
#include "core/sets/buttonset.h"
#include "core/sets/setpack.h"
#include "core/sets/sheetpacker.h"
#include "faketextrenderer.h"

#include "support/pngdecode.h"

namespace tessaly {
namespace {

using State = ButtonSet::State;
using Json = nlohmann::ordered_json;

// One placement case. The options are given in the order padding, extrusion, largest side, power
// of two; a largest side of 0 sets no limit.
struct PackCase {
    const char* name;
    SheetPacker::Options options;
    std::vector<std::pair<uint32_t, uint32_t>> sizes; // blocks, named b0, b1, ...
    std::size_t sheets;                               // sheets expected
};

class SheetPackerLayout : public ::testing::TestWithParam<PackCase> {};

// Checks the rules a layout must keep and not exact coordinates, so the placement method may
// change as long as these rules and the expected number of sheets hold.
TEST_P(SheetPackerLayout, BlocksKeepApartWithinTheirSheets) {
    const PackCase& c = GetParam();
    std::vector<SheetPacker::Block> blocks;
    for (std::size_t i = 0; i < c.sizes.size(); ++i) {
        blocks.push_back({"b" + std::to_string(i), c.sizes[i].first, c.sizes[i].second});
    }
    const SheetPacker::Layout layout = SheetPacker::place(blocks, c.options);
    ASSERT_EQ(layout.places.size(), blocks.size());
    EXPECT_EQ(layout.sheets.size(), c.sheets);
    // The limit that really applies, which can be lower than the one asked for when sides must be
    // powers of two; 0 means there is none.
    const uint32_t limit = SheetPacker::sideLimit(c.options);
    for (const auto& sheet : layout.sheets) {
        if (limit != 0) {
            EXPECT_LE(sheet.width, limit);
            EXPECT_LE(sheet.height, limit);
        }
        if (c.options.powerOfTwo) {
            // A power of two has a single bit set, so clearing its lowest bit leaves nothing: 256
            // & 255 is 0, while 200 & 199 is 192.
            EXPECT_EQ(sheet.width & (sheet.width - 1), 0u) << sheet.width;
            EXPECT_EQ(sheet.height & (sheet.height - 1), 0u) << sheet.height;
        }
    }
    // Signed copies, so that a block too close to the edge gives a negative number below and not a
    // huge unsigned one.
    const int64_t e = c.options.extrude;
    const int64_t pad = c.options.padding;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const auto& a = layout.places[i];
        // Must stop the test, as the index is used on the sheets right after.
        ASSERT_LT(a.sheet, layout.sheets.size());
        // The block with its extrusion lies on its sheet.
        EXPECT_GE(int64_t(a.x) - e, 0);
        EXPECT_GE(int64_t(a.y) - e, 0);
        // A place is the corner of the block itself, with the extrusion outside it, so the far
        // edge adds `e` once and the near edge takes it off once.
        EXPECT_LE(a.x + blocks[i].width + e, layout.sheets[a.sheet].width);
        EXPECT_LE(a.y + blocks[i].height + e, layout.sheets[a.sheet].height);
        // Looks at each pair once. With padding 3 and extrusion 2, a block 80 wide at x 2 ends at
        // 84 with its extrusion, so a neighbour to the right may start its own extrusion at 87 and
        // its pixels at 89: a gap of 2 + 3 + 2 = 7.
        for (std::size_t j = i + 1; j < blocks.size(); ++j) {
            const auto& b = layout.places[j];
            if (a.sheet != b.sheet) {
                continue;
            }
            // Extruded rectangles at least `padding` apart on one axis.
            const bool apartX = int64_t(a.x) + blocks[i].width + e + pad <= int64_t(b.x) - e ||
                                int64_t(b.x) + blocks[j].width + e + pad <= int64_t(a.x) - e;
            const bool apartY = int64_t(a.y) + blocks[i].height + e + pad <= int64_t(b.y) - e ||
                                int64_t(b.y) + blocks[j].height + e + pad <= int64_t(a.y) - e;
            EXPECT_TRUE(apartX || apartY) << "b" << i << " and b" << j;
        }
    }
    // Deterministic: the same blocks give the same layout.
    const SheetPacker::Layout again = SheetPacker::place(blocks, c.options);
    // The places answer to the blocks by index, so the two layouts can be compared entry by entry.
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(again.places[i].x, layout.places[i].x);
        EXPECT_EQ(again.places[i].y, layout.places[i].y);
        EXPECT_EQ(again.places[i].sheet, layout.places[i].sheet);
    }
}

// In SeveralSheets a block of 80 x 190 takes 82 x 192 with its extrusion. Two side by side need 82
// + 2 + 82 = 166, a third would bring that to 250, over the limit of 200, and there is no room
// below either, so a second sheet is needed.
INSTANTIATE_TEST_SUITE_P(
    Cases, SheetPackerLayout,
    ::testing::Values(
        PackCase{"OneBlock", {}, {{80, 200}}, 1},
        PackCase{"Mixed", {}, {{80, 200}, {40, 80}, {120, 60}, {33, 17}, {80, 200}, {5, 5}}, 1},
        PackCase{"PaddingAndExtrusion",
                 {3, 2, 0, false},
                 {{80, 200}, {40, 80}, {120, 60}, {33, 17}, {80, 200}},
                 1},
        PackCase{"PowerOfTwo", {1, 0, 0, true}, {{80, 200}, {40, 80}, {33, 17}}, 1},
        PackCase{
            "SeveralSheets", {2, 1, 200, false}, {{80, 190}, {80, 190}, {80, 190}, {30, 30}}, 2},
        // 300 allows 256 only: two 120-wide blocks side by side, the third on a new sheet.
        PackCase{"PowerOfTwoLimit", {0, 0, 300, true}, {{120, 250}, {120, 250}, {120, 250}}, 2}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST(SheetPacker, TiesFallToTheNames) {
    // Equal blocks are placed by name whatever order they come in.
    std::vector<SheetPacker::Block> blocks{{"c", 30, 20}, {"a", 30, 20}, {"b", 30, 20}};
    const auto first = SheetPacker::place(blocks, {});
    // Remembers each place under its block's name, because the index of a block changes once the
    // list is reversed.
    std::map<std::string, std::pair<uint32_t, uint32_t>> at;
    for (std::size_t i = 0; i < 3; ++i) {
        at[blocks[i].name] = {first.places[i].x, first.places[i].y};
    }
    std::reverse(blocks.begin(), blocks.end());
    const auto second = SheetPacker::place(blocks, {});
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& p = second.places[i];
        EXPECT_EQ(at[blocks[i].name], std::make_pair(p.x, p.y)) << blocks[i].name;
    }
    EXPECT_EQ(at["a"], std::make_pair(0u, 0u)) << "the first name takes the first place";
}

TEST(SheetPacker, RefusesABlockLargerThanASheet) {
    // A block exactly as large as the limit still fits.
    EXPECT_TRUE(SheetPacker::fits(100, 100, {0, 0, 100, false}));
    // An extrusion of 1 goes on both sides: 100 + 2 = 102, more than 100.
    EXPECT_FALSE(SheetPacker::fits(100, 100, {0, 1, 100, false})) << "the extrusion counts";
    EXPECT_FALSE(SheetPacker::fits(100, 100, {0, 0, 120, true})) << "120 allows 64";
    // One side over the limit is enough; the height of 10 would fit.
    EXPECT_THROW(SheetPacker::place({{"big", 101, 10}}, {0, 0, 100, false}), Error);
}

// ---- the files ---------------------------------------------------------------------------

ButtonDesign design(uint32_t w, uint32_t h, int32_t depth, std::string caption) {
    // The fields not set here keep the defaults of ButtonDesign, so the cases differ only in size,
    // depth and caption.
    ButtonDesign d;
    d.buttonwidth = w;
    d.buttonheight = h;
    d.depth = depth;
    d.red = 200;
    d.green = 90;
    d.blue = 40;
    d.light = 55;
    d.buttontext = std::move(caption);
    return d;
}

// One case for the files: how the sheets are laid out and how many must come of it. The designs
// are the same in all cases.
struct FilesCase {
    const char* name;
    SheetPacker::Options options;
    std::size_t sheets;
};

class SetPackFiles : public ::testing::TestWithParam<FilesCase> {};

// Each design is rendered into a member, prepare() lays the members out and makes the files, and
// the test reads them back from memory. Every frame found in an atlas is traced to its design and
// state by its key and compared with a fresh rendering.
TEST_P(SetPackFiles, EveryFrameIsItsDesignsStatePicture) {
    const FilesCase& c = GetParam();
    testing::FakeTextRenderer text;
    SetPack pack(text);
    ButtonSet set(text);
    SetPack::Request r;
    r.states = {State::Normal, State::Pressed, State::Disabled};
    r.css = r.atlas = true;
    r.layout = c.options;
    // Sizes and depths are mixed so that the packer has unequal blocks to place. Only "wide" has
    // no caption, which makes it the one design whose frames may carry borders.
    const std::vector<std::pair<std::string, ButtonDesign>> designs{
        {"ok", design(40, 20, 3, "OK")},
        {"wide", design(90, 21, 4, "")},
        {"tiny", design(16, 16, 2, "x")},
        {"cancel", design(40, 20, 5, "Cancel")}};
    std::vector<SetPack::Member> members;
    for (const auto& [name, d] : designs) {
        // Rendered with the same request that prepare() gets below, so the states and the layout
        // agree in both steps.
        members.push_back(pack.render(name, d, r));
    }
    const SetExport::Prepared prepared = SetPack::prepare(members, r, "web/ui.png");
    std::map<std::string, std::string> files;
    std::vector<std::string> order;
    for (const auto& f : prepared.files) {
        files[f.path] = f.bytes;
        order.push_back(f.path);
    }
    // The files come in a fixed order: the sheets, then the one stylesheet, then an atlas for each
    // sheet.
    std::vector<std::string> expected;
    for (std::size_t s = 0; s < c.sheets; ++s) {
        expected.push_back(SetPack::sheetPath("web/ui.png", s, c.sheets));
    }
    expected.push_back("web/ui.css");
    for (std::size_t s = 0; s < c.sheets; ++s) {
        expected.push_back(SetExport::stem(SetPack::sheetPath("web/ui.png", s, c.sheets)) +
                           ".json");
    }
    // Has to stop the test, since the loop below finds its atlas and image by their position in
    // this list.
    ASSERT_EQ(order, expected);
    // A single sheet keeps the plain path; a number is added only when there are several, and it
    // starts at 1.
    if (c.sheets == 1) {
        EXPECT_EQ(order.front(), "web/ui.png");
    } else {
        EXPECT_EQ(order.front(), "web/ui-1.png");
    }

    std::map<std::string, int> seen; // every design's every state, on exactly one sheet
    const std::string& css = files["web/ui.css"];
    for (std::size_t s = 0; s < c.sheets; ++s) {
        // Skips the sheets and the stylesheet: with two sheets the images are at 0 and 1, the CSS
        // at 2 and the atlases at 3 and 4.
        const std::string atlasPath = expected[c.sheets + 1 + s];
        SCOPED_TRACE(atlasPath);
        const Json j = Json::parse(files[atlasPath]);
        const std::string image = "web/" + j["meta"]["image"].get<std::string>();
        EXPECT_EQ(image, expected[s]);
        const testing::DecodedPng sheet = testing::decodePng(files[image]);
        ASSERT_GT(sheet.width, 0u);
        EXPECT_EQ(j["meta"]["size"], (Json{{"w", sheet.width}, {"h", sheet.height}}));
        const uint32_t limit = SheetPacker::sideLimit(c.options);
        if (limit != 0) {
            EXPECT_LE(std::max(sheet.width, sheet.height), limit);
        }
        EXPECT_EQ(j["meta"].contains("related_multi_packs"), c.sheets > 1);
        // Each atlas lists the others but not itself, hence one fewer than there are sheets.
        if (c.sheets > 1) {
            EXPECT_EQ(j["meta"]["related_multi_packs"].size(), c.sheets - 1);
        }
        // Which pixels some frame (with its extrusion) covers; the rest must be clear.
        std::vector<bool> covered(std::size_t(sheet.width) * sheet.height, false);
        const int64_t e = c.options.extrude;
        for (const auto& [key, f] : j["frames"].items()) {
            SCOPED_TRACE(key);
            ++seen[key];
            // Splits at the last dash, since the state comes last: "ok-pressed" gives the design
            // "ok" and the state "pressed".
            const std::size_t dash = key.rfind('-');
            const std::string designName = key.substr(0, dash);
            // parseStates returns a list; a key names a single state, so its first entry is the
            // one wanted.
            const State state = ButtonSet::parseStates(key.substr(dash + 1)).front();
            const auto it = std::find_if(designs.begin(), designs.end(),
                                         [&](const auto& d) { return d.first == designName; });
            ASSERT_NE(it, designs.end());
            const ButtonDesign& d = it->second;
            const uint32_t x = f["frame"]["x"], y = f["frame"]["y"];
            const uint32_t w = f["frame"]["w"], h = f["frame"]["h"];
            // The sizes must match before the pixels are compared, because the loops below use
            // them as bounds for the expected picture too.
            ASSERT_EQ(w, d.buttonwidth);
            ASSERT_EQ(h, d.buttonheight);
            const Picture expectedPicture = set.render(d, state);
            EXPECT_EQ(sheet.region(x, y, w, h), expectedPicture);
            // Every extruded pixel repeats the nearest edge pixel.
            for (int64_t yy = int64_t(y) - e; yy < int64_t(y + h) + e; ++yy) {
                for (int64_t xx = int64_t(x) - e; xx < int64_t(x + w) + e; ++xx) {
                    // Checked before the casts below, which would turn a negative position into a
                    // huge index.
                    ASSERT_GE(xx, 0);
                    ASSERT_GE(yy, 0);
                    covered[std::size_t(yy) * sheet.width + std::size_t(xx)] = true;
                    // Clamping picks the nearest pixel of the picture. For a frame 40 wide at x 10
                    // with extrusion 1, column 9 gives -1 and reads pixel 0, and column 50 gives
                    // 40 and reads pixel 39; inside the frame nothing changes.
                    const auto sx = uint32_t(std::clamp<int64_t>(xx - x, 0, w - 1));
                    const auto sy = uint32_t(std::clamp<int64_t>(yy - y, 0, h - 1));
                    const uint8_t* px = sheet.at(uint32_t(xx), uint32_t(yy));
                    const Rgb want = expectedPicture.pixel(sx, sy);
                    // Compared as ints so that a failure prints numbers and not characters. The
                    // 255 demands full opacity in the extrusion as well as in the frame.
                    ASSERT_EQ((std::vector<int>{px[0], px[1], px[2], px[3]}),
                              (std::vector<int>{want.r, want.g, want.b, 255}))
                        << xx << "," << yy;
                }
            }
            // The design's class shows the same cell.
            if (state == State::Normal) {
                // The class on its own stands for the normal state, so only that frame's cell is
                // looked up under this rule.
                const std::string rule = "." + designName + " {\n";
                const std::size_t at = css.find(rule);
                ASSERT_NE(at, std::string::npos) << css;
                // The offset is negative because the sheet is shifted left and up behind the
                // button, and a zero is written without a sign or unit: a frame at 42, 0 gives
                // "-42px 0".
                const std::string position =
                    "background-position: " + (x == 0 ? "0" : "-" + std::to_string(x) + "px") +
                    " " + (y == 0 ? "0" : "-" + std::to_string(y) + "px") + ";";
                EXPECT_NE(css.find(position, at), std::string::npos) << position;
                EXPECT_NE(css.find("url(\"" + j["meta"]["image"].get<std::string>() + "\")", at),
                          std::string::npos);
            }
            // A caption in the frame: no borders; the caption-less wide one stretches.
            EXPECT_EQ(f.contains("borders"), designName == "wide");
        }
        // Runs after all frames of the sheet are marked, since a pixel outside one frame may
        // belong to another. Only the alpha is checked; the colour beneath a clear pixel does not
        // matter.
        for (uint32_t yy = 0; yy < sheet.height; ++yy) {
            for (uint32_t xx = 0; xx < sheet.width; ++xx) {
                if (!covered[std::size_t(yy) * sheet.width + xx]) {
                    ASSERT_EQ(sheet.at(xx, yy)[3], 0) << "padding at " << xx << "," << yy;
                }
            }
        }
    }
    // Four designs in three states make 12 keys. With the count of 1 for each below, no frame is
    // left out and none is on two sheets.
    EXPECT_EQ(seen.size(), designs.size() * r.states.size());
    for (const auto& [key, count] : seen) {
        EXPECT_EQ(count, 1) << key;
    }
    // The same members give the same bytes.
    const SetExport::Prepared again = SetPack::prepare(members, r, "web/ui.png");
    // The sizes must agree before the files are compared by index.
    ASSERT_EQ(again.files.size(), prepared.files.size());
    for (std::size_t i = 0; i < again.files.size(); ++i) {
        EXPECT_EQ(again.files[i].bytes, prepared.files[i].bytes) << again.files[i].path;
    }
}

// TwoSheets limits the side to 128. With an extrusion of 1, "wide" is 92 across, and a design 40
// wide takes 42, so side by side with a padding of 1 they would need 135.
INSTANTIATE_TEST_SUITE_P(Cases, SetPackFiles,
                         ::testing::Values(FilesCase{"Tight", {}, 1},
                                           FilesCase{"PaddedExtruded", {2, 1, 0, false}, 1},
                                           FilesCase{"PowerOfTwo", {1, 0, 0, true}, 1},
                                           FilesCase{"TwoSheets", {1, 1, 128, false}, 2}),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// The limit is met at render() already, before any sheet is laid out, because the states of one
// design are stacked and must stay together on a sheet.
TEST(SetPack, RefusesADesignLargerThanASheet) {
    testing::FakeTextRenderer text;
    SetPack pack(text);
    SetPack::Request r;
    r.layout.maxSize = 64;
    EXPECT_NO_THROW(pack.render("ok", design(40, 16, 2, ""), r)); // 4 states of 16 = 64
    // Four states have three gaps between them, so one pixel of padding makes the stack 64 + 3 =
    // 67 high, over the limit of 64.
    r.layout.padding = 1;
    // Caught by hand because the message is checked as well as the type.
    try {
        pack.render("ok", design(40, 16, 2, ""), r);
        // Without this the test would pass when nothing is thrown.
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("at most 64 x 64"), std::string::npos) << e.what();
    }
}

} // namespace
} // namespace tessaly
