#pragma once
// The hand-built design the tests render, export and save: a size, a bevel, a button
// colour, a light and a caption, every other field as a new design has it. Each test
// file picks its own values (its local helper's defaults) so its pictures stay its own.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "core/base/rgb.h"
#include "core/render/buttondesign.h"

namespace tessaly::testing {

/// width x height pixels, depth pixels of bevel, the button colour, light in percent and
/// the caption (empty: none); the caption colour only when given.
inline ButtonDesign sampleDesign(uint32_t width, uint32_t height, int32_t depth, Rgb colour,
                                 int32_t light, std::string caption,
                                 std::optional<Rgb> captionColour = std::nullopt) {
    ButtonDesign d;
    d.buttonwidth = width;
    d.buttonheight = height;
    d.depth = depth;
    d.red = colour.r;
    d.green = colour.g;
    d.blue = colour.b;
    d.light = light;
    d.buttontext = std::move(caption);
    if (captionColour) {
        d.textred = captionColour->r;
        d.textgreen = captionColour->g;
        d.textblue = captionColour->b;
    }
    return d;
}

} // namespace tessaly::testing
