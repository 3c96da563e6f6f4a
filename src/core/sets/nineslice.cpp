#include "core/sets/nineslice.h"

#include <memory>
#include <string>

#include "core/base/error.h"
#include "core/base/errortext.h"
#include "core/render/texturecache.h"

namespace tessaly {
namespace {

// Pressed insets along one side of extent n for depth > 0. The pressed drawing's index e
// runs from 1 to n + 1 and its edge distances are e and n + 1 - e (0 for the extra line at
// e = n + 1); a column is bevel while either is below the depth. The bitmap rectangle
// holds e = n + 1 down to 2 for an even n (picture column x has e = n + 1 - x) and e = n
// down to 1 for an odd n (e = n - x). So the middle, where both distances reach the depth,
// starts at x = depth for an even n and at depth - 1 for an odd n, and ends depth - 2
// resp. depth - 1 columns before the far side.
struct Pair {
    int32_t nearSide;
    int32_t farSide;
};
Pair pressedSides(uint32_t n, int32_t depth) {
    if (n % 2 == 0) {
        return Pair{depth, depth >= 2 ? depth - 2 : 0};
    }
    return Pair{depth - 1, depth - 1};
}

// Whether every pixel of the design's texture, as its face shows it, has the same colour.
// A texture that cannot be read is not claimed exact (drawing it reports the error).
bool singleColour(const ButtonDesign& design) {
    try {
        const std::shared_ptr<const Picture> picture = TextureCache::face(
            design.texture, Rgb::fromChannels(design.red, design.green, design.blue));
        const std::vector<uint8_t>& rgb = picture->rgb;
        for (std::size_t i = 3; i + 2 < rgb.size(); i += 3) {
            if (rgb[i] != rgb[0] || rgb[i + 1] != rgb[1] || rgb[i + 2] != rgb[2]) {
                return false;
            }
        }
        return true;
    } catch (const Error&) {
        return false;
    }
}

} // namespace

NineSlice::Insets NineSlice::insets(const ButtonDesign& design, ButtonSet::State state) {
    const int32_t depth = design.depth;
    if (depth <= 0) {
        return Insets{};
    }
    if (state != ButtonSet::State::Pressed) {
        return Insets{depth, depth, depth, depth};
    }
    const Pair across = pressedSides(design.buttonwidth, depth);
    const Pair down = pressedSides(design.buttonheight, depth);
    return Insets{across.nearSide, down.nearSide, across.farSide, down.farSide};
}

bool NineSlice::hasMiddle(const ButtonDesign& design, ButtonSet::State state) {
    const Insets in = insets(design, state);
    return int64_t(in.left) + in.right < int64_t(design.buttonwidth) &&
           int64_t(in.top) + in.bottom < int64_t(design.buttonheight);
}

NineSlice::Exactness NineSlice::exactness(const ButtonDesign& design, ButtonSet::State state,
                                          bool withCaption) {
    if (withCaption && !design.buttontext.empty() && design.buttontext.front() != '\0') {
        return Exactness::None;
    }
    if (!hasMiddle(design, state)) {
        return Exactness::None;
    }
    if (state == ButtonSet::State::Focus) {
        // The mark's dots alternate along the middle: a repeated column or row repeats one
        // dot. A page draws the mark itself over the normal look instead.
        return Exactness::None;
    }
    if (!design.texture.empty() &&
        !(design.texturemode == TextureMode::Tile && singleColour(design))) {
        // A repeated middle repeats the texture pixels under it, which a larger picture
        // continues with the texture's next columns and rows instead. Only a tiled texture
        // of one colour draws every picture as that flat colour would.
        return Exactness::None;
    }
    if (state == ButtonSet::State::Pressed && design.depth > 0) {
        // An even side starts with the full-colour line the odd side lacks.
        return Exactness::SameParity;
    }
    return Exactness::Any;
}

std::string_view NineSlice::name(Exactness exactness) {
    switch (exactness) {
    case Exactness::Any:
        return "any";
    case Exactness::SameParity:
        return "same-parity";
    case Exactness::None:
        return "none";
    }
    return "none";
}

std::vector<uint8_t> NineSlice::ninePatch(const Picture& picture, const Insets& in) {
    const int64_t w = picture.width;
    const int64_t h = picture.height;
    if (in.left < 0 || in.top < 0 || in.right < 0 || in.bottom < 0 ||
        int64_t(in.left) + in.right >= w || int64_t(in.top) + in.bottom >= h) {
        throw Error(kNoNinePatchMiddle);
    }
    const auto stride = static_cast<std::size_t>(w + 2);
    std::vector<uint8_t> rgba(stride * static_cast<std::size_t>(h + 2) * 4, 0);
    auto mark = [&](int64_t x, int64_t y) {
        uint8_t* p = rgba.data() + (static_cast<std::size_t>(y) * stride + std::size_t(x)) * 4;
        p[3] = 255; // opaque black
    };
    for (int64_t y = 0; y < h; ++y) {
        for (int64_t x = 0; x < w; ++x) {
            const Rgb c = picture.pixel(uint32_t(x), uint32_t(y));
            uint8_t* p =
                rgba.data() + (static_cast<std::size_t>(y + 1) * stride + std::size_t(x + 1)) * 4;
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = 255;
        }
    }
    for (int64_t x = in.left; x < w - in.right; ++x) {
        mark(x + 1, 0);     // stretch
        mark(x + 1, h + 1); // content: the face
    }
    for (int64_t y = in.top; y < h - in.bottom; ++y) {
        mark(0, y + 1);
        mark(w + 1, y + 1);
    }
    return rgba;
}

} // namespace tessaly
