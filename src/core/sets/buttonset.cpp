/*
 * Produces the picture of a design in each state and stacks such pictures into a sprite sheet.
 * Normal, hover and pressed come straight from the exporter, hover by way of a recoloured design.
 * Focus draws a dotted ring on the normal picture, and disabled draws the button without its
 * caption and then blends a grey caption with a white shadow onto it. sheet() renders normal and
 * pressed together and goes through render() for hover and disabled.
 */
#include "core/sets/buttonset.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/base/error.h"
#include "core/base/errortext.h"
#include "core/render/buttonrenderer.h"
#include "core/render/renderstate.h"
#include "core/render/surface.h"
#include "core/render/texturecache.h"

namespace tessaly {
namespace {

// Indexed by the value of State, and parseStates() turns a position back into a State, so the
// order must be that of the enum.
constexpr std::string_view kNames[] = {"normal", "hover", "pressed", "disabled", "focus"};

// c + (255 - c) div 4 on the low byte of a channel.
uint8_t lighten(int32_t channel) {
    // The mask keeps c within 0..255, so the result cannot pass 255: 192 becomes 192 + 63 / 4 =
    // 207, 0 becomes 63 and 255 stays 255.
    const int32_t c = channel & 0xFF;
    return static_cast<uint8_t>(c + (255 - c) / 4);
}

// Source-over of a colour at coverage a (0..255), rounded to nearest.
uint8_t blend(uint8_t under, uint8_t over, uint32_t a) {
    // Adding 127 before the division does the rounding: 192 under 128 at coverage 100 is (29760 +
    // 12800 + 127) / 255 = 167. Coverage 0 gives exactly under and 255 exactly over. A coverage
    // above 255 would wrap the unsigned subtraction.
    return static_cast<uint8_t>((uint32_t(under) * (255 - a) + uint32_t(over) * a + 127) / 255);
}

void blendPixel(uint8_t* p, Rgb colour, uint32_t a) {
    if (a == 0) {
        return;
    }
    p[0] = blend(p[0], colour.r, a);
    p[1] = blend(p[1], colour.g, a);
    p[2] = blend(p[2], colour.b, a);
}

} // namespace

const std::vector<ButtonSet::State>& ButtonSet::allStates() {
    static const std::vector<State> all{State::Normal, State::Hover, State::Pressed,
                                        State::Disabled};
    return all;
}

std::string_view ButtonSet::name(State state) {
    return kNames[static_cast<int>(state)];
}

// Cuts the list at its commas. "normal,hover" gives the item before position 6, then start = 7 and
// the rest as the last item. An empty list or a trailing comma yields an empty item, which matches
// no name and throws. Names must match exactly, so a space or a capital letter is refused too.
std::vector<ButtonSet::State> ButtonSet::parseStates(std::string_view list) {
    std::vector<State> states;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = list.find(',', start);
        const std::string_view item = list.substr(
            start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        const auto* found = std::find(std::begin(kNames), std::end(kNames), item);
        if (found == std::end(kNames)) {
            throw Error(unknownStateText(item));
        }
        const auto state = static_cast<State>(found - std::begin(kNames));
        if (std::find(states.begin(), states.end(), state) != states.end()) {
            throw Error(stateNamedTwiceText(item));
        }
        states.push_back(state);
        if (comma == std::string_view::npos) {
            break;
        }
        start = comma + 1;
    }
    return states;
}

Rgb ButtonSet::lightened(const ButtonDesign& design) {
    return Rgb{lighten(design.red), lighten(design.green), lighten(design.blue)};
}

// Only the face changes, so caption, bevel and size stay those of the design. With a texture the
// lightened texture is used even when override is given.
ButtonDesign ButtonSet::hoverDesign(const ButtonDesign& design, std::optional<Rgb> override) {
    const Rgb colour = override ? *override : lightened(design);
    ButtonDesign hover = design;
    hover.red = colour.r;
    hover.green = colour.g;
    hover.blue = colour.b;
    if (!design.texture.empty()) {
        // A textured face lightens by the same rule, pixel by pixel.
        hover.texture = TextureCache::lightenedName(design.texture);
    }
    return hover;
}

ButtonDesign ButtonSet::withoutCaption(ButtonDesign design) {
    design.buttontext.clear();
    return design;
}

// The text renderer is kept here as well as in the exporter because disabled() runs a
// ButtonRenderer of its own.
ButtonSet::ButtonSet(TextRenderer& text, Rgb buttonFace)
    : text_(text), exporter_(text, buttonFace) {}

Picture ButtonSet::render(const ButtonDesign& design, State state, std::optional<Rgb> hover) {
    // The bitmap's rectangles (PNG shares them): the pressed cell is the pressed bitmap.
    constexpr PictureFormat kFormat = PictureFormat::Png;
    switch (state) {
    case State::Normal:
        return exporter_.render(design, kFormat, false).normal;
    case State::Hover:
        return exporter_.render(hoverDesign(design, hover), kFormat, false).normal;
    case State::Pressed:
        return exporter_.render(design, kFormat, true).pressed;
    case State::Disabled:
        return disabled(design);
    // The mark is drawn on a fresh normal picture, so nothing but the ring differs from the normal
    // look.
    case State::Focus: {
        Picture picture = exporter_.render(design, kFormat, false).normal;
        drawFocusMark(picture, design);
        return picture;
    }
    }
    return {};
}

// A 75 x 25 design of depth 2 has k = 2 and the ring 2, 2, 72, 22. A width of 4 at the same depth
// gives right = 1, left of left = 2, so the ring is empty. The sums use 64 bits because an
// unsigned width minus 1 + k would wrap on a small button instead of going negative.
ButtonSet::FocusRing ButtonSet::focusRing(const ButtonDesign& design) {
    const int64_t k = std::max<int64_t>(design.depth, 1);
    const auto clampTo = [](int64_t v) {
        return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    };
    return FocusRing{clampTo(k), clampTo(k), clampTo(int64_t(design.buttonwidth) - 1 - k),
                     clampTo(int64_t(design.buttonheight) - 1 - k)};
}

Rgb ButtonSet::focusColour(const ButtonDesign& design) {
    return Rgb{design.textred, design.textgreen, design.textblue};
}

void ButtonSet::drawFocusMark(Picture& picture, const ButtonDesign& design) {
    const FocusRing ring = focusRing(design);
    // The empty test has to come first: a ring that is not empty has right and bottom of at least
    // 1, so the casts to unsigned are sound. A picture too small for the ring is left untouched.
    if (ring.empty() || uint32_t(ring.right) >= picture.width ||
        uint32_t(ring.bottom) >= picture.height) {
        return;
    }
    const Rgb colour = focusColour(design);
    auto dot = [&](int32_t x, int32_t y) {
        if (focusDot(x, y)) {
            uint8_t* p = picture.row(uint32_t(y)) + std::size_t(x) * 3;
            p[0] = colour.r;
            p[1] = colour.g;
            p[2] = colour.b;
        }
    };
    for (int32_t x = ring.left; x <= ring.right; ++x) {
        dot(x, ring.top);
        dot(x, ring.bottom);
    }
    // Starts below the top row and stops above the bottom one, since the loop over x has already
    // handled the corners.
    for (int32_t y = ring.top + 1; y < ring.bottom; ++y) {
        dot(ring.left, y);
        dot(ring.right, y);
    }
}

Picture ButtonSet::sheet(const ButtonDesign& design, const std::vector<State>& states,
                         std::optional<Rgb> hover) {
    const uint32_t w = design.buttonwidth;
    const uint32_t h = design.buttonheight;
    const bool wantNormal = std::find_if(states.begin(), states.end(), [](State s) {
                                return s == State::Normal || s == State::Focus;
                            }) != states.end();
    const bool wantPressed =
        std::find(states.begin(), states.end(), State::Pressed) != states.end();
    // Normal and pressed come out of one off-screen render, as the export's pair does.
    ButtonExporter::Pictures pair;
    // Skipped when the list holds only hover and disabled, which are rendered on their own below.
    if (wantNormal || wantPressed) {
        pair = exporter_.render(design, PictureFormat::Png, wantPressed);
    }
    // Checked in 64 bits before the height is narrowed: three cells of 1,500,000,000 rows make
    // 4,500,000,000, more than 32 bits hold.
    if (uint64_t(h) * states.size() > UINT32_MAX) {
        throw Error(kOutOfMemory);
    }
    Picture out(w, static_cast<uint32_t>(h * states.size()));
    // Three bytes per pixel with no padding between rows, so a whole cell is one block. At 75 x 25
    // a cell takes 5625 bytes and the third starts at byte 11250.
    const std::size_t cellBytes = std::size_t(w) * h * 3;
    for (std::size_t i = 0; i < states.size(); ++i) {
        Picture cell;
        const Picture* source = &cell;
        if (states[i] == State::Normal) {
            source = &pair.normal;
        } else if (states[i] == State::Focus) {
            // A copy, because the mark drawn into pair.normal itself would also show in a normal
            // cell that comes later in the list.
            cell = pair.normal; // the normal look with the mark on it
            drawFocusMark(cell, design);
        } else if (states[i] == State::Pressed) {
            source = &pair.pressed;
        } else {
            cell = render(design, states[i], hover);
        }
        // With a width or height of 0 the vectors may hold no storage, and memcpy must not be
        // given a null pointer even for 0 bytes.
        if (cellBytes != 0) {
            std::memcpy(out.rgb.data() + i * cellBytes, source->rgb.data(), cellBytes);
        }
    }
    return out;
}

// Renders the button without its caption, then draws the caption alone into a mask and uses the
// mask's brightness as coverage for two blends, the shadow and the grey text. Without a caption
// the plain picture is already the result.
Picture ButtonSet::disabled(const ButtonDesign& design) {
    Picture picture = exporter_.render(withoutCaption(design), PictureFormat::Png, false).normal;
    if (design.buttontext.empty()) {
        return picture;
    }
    // The caption's coverage: drawn white on black by the caption routine itself, so font,
    // placement and clip are the normal caption's. Every pixel of the face clip that is
    // not glyph stays 0 (face colour 0, black preview, no light, no texture: a texture's
    // pixels would count as coverage).
    ButtonDesign maskDesign = design;
    maskDesign.red = maskDesign.green = maskDesign.blue = 0;
    maskDesign.texture.clear();
    maskDesign.light = 0;
    maskDesign.textred = maskDesign.textgreen = maskDesign.textblue = 255;
    Surface mask(ButtonExporter::surfaceBounds(design.buttonwidth, design.buttonheight),
                 Rgb{0, 0, 0});
    RenderState state;
    ButtonRenderer(maskDesign, state, mask, text_).drawbutton(0);

    // White text on black makes the red channel the coverage, 0 for none and 255 for full.
    // Positions outside the mask count as 0, which the shadow's lookup one pixel up and left may
    // need.
    auto coverage = [&mask](int32_t x, int32_t y) -> uint32_t {
        return mask.covers(x, y) ? mask.pixel(x, y).r : 0;
    };
    // Picture pixel (0, 0) is the button's column 1, row 1.
    const int32_t x0 = ButtonRenderer::left0(design.buttonwidth) + 1;
    const int32_t y0 = ButtonRenderer::top0(design.buttonheight) + 1;
    // Limits the loops to the part of the face inside the picture, so y - y0 and x - x0 are never
    // negative or past its edge. The shadow is cut off at the face's edge in the same way.
    const Rect face = ButtonRenderer::faceRect(design).intersected(
        Rect{x0, y0, x0 + int32_t(picture.width), y0 + int32_t(picture.height)});
    for (int32_t y = face.top; y < face.bottom; ++y) {
        uint8_t* row = picture.row(static_cast<uint32_t>(y - y0));
        for (int32_t x = face.left; x < face.right; ++x) {
            uint8_t* p = row + std::size_t(x - x0) * 3;
            // The shadow pixel takes its coverage from one pixel up and left, which moves the
            // white copy one right and down. It must be blended before the grey text, or white
            // would cover parts of the letters.
            blendPixel(p, kDisabledShadow, coverage(x - 1, y - 1));
            blendPixel(p, kDisabledText, coverage(x, y));
        }
    }
    return picture;
}

} // namespace tessaly
