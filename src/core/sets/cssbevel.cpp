#include "core/sets/cssbevel.h"

#include <algorithm>
#include <vector>

#include "core/render/bevelshader.h"
#include "core/sets/buttonset.h"
#include "core/sets/setstylesheet.h"

namespace tessaly {
namespace {

enum class Side { Left, Top, Right, Bottom };

// One inset shadow: a strip `width` pixels wide along one side of its box.
struct Layer {
    int64_t distance; ///< the edge distance whose ring it draws
    Light light;
    Side side;
    int64_t width;
    Rgb colour;
};

std::string rgb(Rgb c) {
    return "rgb(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) +
           ")";
}

std::string px(int64_t v) {
    return v == 0 ? "0" : std::to_string(v) + "px";
}

// The layers as one box-shadow value. A pixel shows the topmost layer covering it; the
// strip of distance D along a side covers every pixel at most D from that side, so with
// the layers ordered by distance, and at one distance the least lit first, each pixel
// shows its nearest edge's ring, a tie going to the least lit edge as the renderer does.
std::string shadows(std::vector<Layer> layers) {
    std::stable_sort(layers.begin(), layers.end(), [](const Layer& a, const Layer& b) {
        if (a.distance != b.distance) {
            return a.distance < b.distance;
        }
        return a.light < b.light;
    });
    std::string out;
    for (const Layer& l : layers) {
        if (l.width <= 0) {
            continue;
        }
        const std::string w = px(l.width);
        const std::string offset = l.side == Side::Left    ? w + " 0"
                                   : l.side == Side::Top   ? "0 " + w
                                   : l.side == Side::Right ? "-" + w + " 0"
                                                           : "0 -" + w;
        out += (out.empty() ? "\n    inset " : ",\n    inset ") + offset + " " + rgb(l.colour);
    }
    return out.empty() ? " none" : out;
}

Rgb colourOf(const BevelShader& shader, int64_t distance, Light light) {
    return Rgb::fromArgb(shader.colour(static_cast<uint32_t>(distance), light));
}

// The normal look: the ring of edge distance d (1 to depth - 1) is the strip d pixels wide
// along each side, in that side's light.
std::string normalShadows(const ButtonDesign& d) {
    const BevelShader shader(d, BevelShader::Look::Normal, uint32_t(std::max(d.depth, 0)));
    const BevelLights lights = bevelLights(d.lightposition);
    std::vector<Layer> layers;
    for (int64_t e = 1; e < d.depth; ++e) {
        for (const auto& [side, light] : {std::pair{Side::Left, lights.left},
                                          {Side::Top, lights.top},
                                          {Side::Right, lights.right},
                                          {Side::Bottom, lights.bottom}}) {
            layers.push_back({e, light, side, e, colourOf(shader, e, light)});
        }
    }
    return shadows(layers);
}

// The pressed look, drawn on a box of (W + 1) x (H + 1) pixels, the pressed drawing's
// columns e = 1 to W + 1 mirrored (e = 1 at its right) and likewise its rows: the
// picture's right and bottom sides are the drawing's left and top edges, at distance e
// from them, in their light; its left and top sides the drawing's right and bottom edges,
// whose distance is one less than the pixels counted from the box's side (0 on the extra
// line). The box sits on the element's left and top for an even side and one pixel
// beyond them for an odd one, as the pressed picture takes its pixels.
std::string pressedShadows(const ButtonDesign& d) {
    const BevelShader shader(d, BevelShader::Look::Pressed, uint32_t(std::max(d.depth, 0)));
    const BevelLights lights = bevelLights(d.lightposition);
    std::vector<Layer> layers;
    for (int64_t e = 0; e < d.depth; ++e) {
        for (const auto& [side, light, extra] : {std::tuple{Side::Left, lights.right, 1},
                                                 {Side::Top, lights.bottom, 1},
                                                 {Side::Right, lights.left, 0},
                                                 {Side::Bottom, lights.top, 0}}) {
            layers.push_back({e, light, side, e + extra, colourOf(shader, e, light)});
        }
    }
    return shadows(layers);
}

Rgb captionColour(const ButtonDesign& d, bool pressed) {
    return LookFormula(d, pressed ? LookFormula::Look::Pressed : LookFormula::Look::Normal)
        .captionColour(d);
}

} // namespace

std::string CssBevel::refusal(const ButtonDesign& design) {
    if (!design.texture.empty()) {
        return "The design's texture gives its bevel pixels colours of their own, which CSS "
               "box-shadow rings cannot draw: --css-bevel needs a design of a flat colour.";
    }
    if (design.depth > kMaxDepth) {
        return "The bevel (depth " + std::to_string(design.depth) + ") is deeper than the " +
               std::to_string(kMaxDepth) + " rings --css-bevel draws.";
    }
    return {};
}

std::string CssBevel::css(const ButtonDesign& d, const std::string& className,
                          std::optional<Rgb> hover) {
    std::string cls = ".";
    cls += SetStyleSheet::identifier(className);
    const ButtonDesign lit = ButtonSet::hoverDesign(d, hover);
    // The faces of the two looks, as the renderer fills them.
    auto faceOf = [&d](LookFormula::Look look) {
        return Rgb::fromArgb(LookFormula(d, look).faceColour(d.red, d.green, d.blue));
    };
    const Rgb face = faceOf(LookFormula::Look::Normal);
    const Rgb pressedFace = faceOf(LookFormula::Look::Pressed);
    const std::string normal = normalShadows(d);
    const std::string padding = px(std::max(d.depth, 1));

    std::string css = "/* Bevel drawn by CSS alone, made by tessaly-export from a " +
                      std::to_string(d.buttonwidth) + " x " + std::to_string(d.buttonheight) +
                      " design: normal, hover, pressed (:active) and disabled, exactly the "
                      "exporter's bevel at the element's size; the element's own text is the "
                      "caption. */\n";
    css += cls + " {\n  position: relative;\n  display: inline-block;\n  box-sizing: border-box;\n";
    css += "  margin: 0;\n  border: 0;\n  padding: " + padding + ";\n";
    css += "  overflow: hidden;\n  vertical-align: top;\n  appearance: none;\n";
    css += "  color: " + rgb(captionColour(d, false)) + ";\n";
    css += "  background-color: " + rgb(face) + ";\n";
    css += "  box-shadow:" + normal + ";\n}\n";
    css += cls +
           ":hover {\n  background-color: " + rgb(Rgb::fromChannels(lit.red, lit.green, lit.blue)) +
           ";\n";
    css += "  box-shadow:" + normalShadows(lit) + ";\n}\n";
    css += cls + ":active {\n  color: " + rgb(captionColour(d, true)) + ";\n";
    css += "  background-color: " + rgb(pressedFace) + ";\n  box-shadow: none;\n}\n";
    css += cls + ":active::before {\n  content: \"\";\n  position: absolute;\n";
    css += "  left: calc(round(down, 100%, 2px) - 100%);\n";
    css += "  top: calc(round(down, 100%, 2px) - 100%);\n";
    css += "  width: calc(100% + 1px);\n  height: calc(100% + 1px);\n";
    css += "  pointer-events: none;\n";
    css += "  box-shadow:" + pressedShadows(d) + ";\n}\n";
    css += cls + ":disabled,\n" + cls + ".disabled {\n  color: " + rgb(ButtonSet::kDisabledText) +
           ";\n  text-shadow: 1px 1px 0 " + rgb(ButtonSet::kDisabledShadow) + ";\n";
    css += "  background-color: " + rgb(face) + ";\n  box-shadow:" + normal + ";\n}\n";
    css += cls + ":disabled::before,\n" + cls + ".disabled::before {\n  content: none;\n}\n";
    css += "@media (forced-colors: active) {\n  " + cls + ",\n  " + cls + ":hover,\n  " + cls +
           ":active,\n  " + cls + ":disabled,\n  " + cls +
           ".disabled {\n    box-shadow: none;\n    border: 1px solid ButtonText;\n  }\n  " + cls +
           ":active::before {\n    content: none;\n  }\n}\n";
    return css;
}

} // namespace tessaly
