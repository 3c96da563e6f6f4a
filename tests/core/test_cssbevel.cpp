// The CSS-only bevel: its box-shadow rings against the bevel's own colours of a small
// design (the nearest edge's ring on top, a tie to the least lit edge), the pressed look's
// shifted rings, and the designs it refuses. Chromium draws it in tests/web.

#include <gtest/gtest.h>

#include <string>

#include "core/export/exporterror.h"
#include "core/sets/cssbevel.h"
#include "core/sets/setexport.h"
#include "faketextrenderer.h"
#include "support/sampledesign.h"

namespace tessaly {
namespace {

// The declarations of a rule, from its selector to its closing brace.
std::string rule(const std::string& css, const std::string& selector) {
    const std::size_t at = css.find("\n" + selector + " {\n");
    if (at == std::string::npos) {
        return {};
    }
    return css.substr(at + 1, css.find("\n}\n", at) - at);
}

TEST(CssBevel, RingsInTheBevelsOwnColoursNearestEdgeOnTop) {
    // 10 x 6, depth 3, colour 200,100,50, light 50: the normal bevel is 135,81,55 then
    // 181,105,66 from the lit left and top edges, 107,53,27 then 153,77,38 from the others;
    // the pressed drawing 180,100,60 and 140,80,50 from its (mirrored) lit edges, 160,80,40
    // and 120,60,30 from the others, its extra line 200,100,50, its face 100,50,25.
    const ButtonDesign d = testing::sampleDesign(10, 6, 3, {200, 100, 50}, 50, "");
    const std::string css = CssBevel::css(d, "b");
    EXPECT_NE(rule(css, ".b").find("  background-color: rgb(200, 100, 50);\n"
                                   "  box-shadow:\n"
                                   "    inset -1px 0 rgb(107, 53, 27),\n"
                                   "    inset 0 -1px rgb(107, 53, 27),\n"
                                   "    inset 1px 0 rgb(135, 81, 55),\n"
                                   "    inset 0 1px rgb(135, 81, 55),\n"
                                   "    inset -2px 0 rgb(153, 77, 38),\n"
                                   "    inset 0 -2px rgb(153, 77, 38),\n"
                                   "    inset 2px 0 rgb(181, 105, 66),\n"
                                   "    inset 0 2px rgb(181, 105, 66);"),
              std::string::npos)
        << css;
    EXPECT_NE(rule(css, ".b:active")
                  .find("  background-color: rgb(100, 50, 25);\n"
                        "  box-shadow: none;"),
              std::string::npos)
        << css;
    // The drawing's far edges are on the picture's left and top, one pixel further in.
    EXPECT_NE(rule(css, ".b:active::before")
                  .find("  box-shadow:\n"
                        "    inset 1px 0 rgb(200, 100, 50),\n"
                        "    inset 0 1px rgb(200, 100, 50),\n"
                        "    inset 2px 0 rgb(160, 80, 40),\n"
                        "    inset 0 2px rgb(160, 80, 40),\n"
                        "    inset -1px 0 rgb(180, 100, 60),\n"
                        "    inset 0 -1px rgb(180, 100, 60),\n"
                        "    inset 3px 0 rgb(120, 60, 30),\n"
                        "    inset 0 3px rgb(120, 60, 30),\n"
                        "    inset -2px 0 rgb(140, 80, 50),\n"
                        "    inset 0 -2px rgb(140, 80, 50);"),
              std::string::npos)
        << css;
    // Hover lightens the colour, disabled keeps the normal rings with the grey caption.
    EXPECT_NE(rule(css, ".b:hover").find("  background-color: rgb(213, 138, 101);\n"),
              std::string::npos)
        << css;
    EXPECT_NE(css.find(".b:disabled,\n.b.disabled {\n  color: rgb(128, 128, 128);\n"
                       "  text-shadow: 1px 1px 0 rgb(255, 255, 255);\n"
                       "  background-color: rgb(200, 100, 50);\n  box-shadow:\n"
                       "    inset -1px 0 rgb(107, 53, 27),"),
              std::string::npos)
        << css;
    // No bevel: no rings.
    const std::string flat = CssBevel::css(testing::sampleDesign(10, 6, 0, {}, 50, ""), "f");
    EXPECT_NE(rule(flat, ".f").find("  box-shadow: none;"), std::string::npos) << flat;
}

TEST(CssBevel, RefusesWhatRingsCannotDraw) {
    ButtonDesign textured = testing::sampleDesign(40, 20, 4, {}, 50, "");
    textured.texture = "wood.png";
    ButtonDesign deep = testing::sampleDesign(40, 20, CssBevel::kMaxDepth + 1, {}, 50, "");
    ButtonDesign extended = testing::sampleDesign(40, 20, 4, {}, 50, "");
    extended.lightposition = LightPosition::Bottom;
    extended.profile = BevelProfile::Steep;
    extended.fadeout = 0;
    EXPECT_NE(CssBevel::refusal(textured).find("texture"), std::string::npos);
    EXPECT_NE(CssBevel::refusal(deep).find("depth 1025"), std::string::npos);
    EXPECT_EQ(CssBevel::refusal(extended), "");

    // Through the set export: one CSS file named after the output, or the refusal.
    testing::FakeTextRenderer text;
    SetExport sets(text);
    SetExport::Request r;
    r.kind = SetExport::Kind::CssBevel;
    EXPECT_EQ(SetExport::paths(r, "web/buy.png"), std::vector<std::string>{"web/buy.css"});
    const SetExport::Prepared prepared = sets.prepare(extended, extended, r, "web/buy.css");
    ASSERT_EQ(prepared.files.size(), 1u);
    EXPECT_EQ(prepared.files[0].path, "web/buy.css");
    EXPECT_EQ(prepared.files[0].bytes, CssBevel::css(extended, "buy"));
    EXPECT_THROW(sets.prepare(textured, textured, r, "web/buy.css"), ExportError);
}

} // namespace
} // namespace tessaly
