#pragma once
// The classic look drawn the slow way, as its formula is written: every pixel column by
// column, edgedistance() once per channel, no tables and no shortcuts. The renderer's
// tests compare its fast paths with this picture pixel for pixel.

#include <algorithm>
#include <cstdint>

#include "core/render/bevelshader.h"
#include "core/render/buttondesign.h"
#include "core/render/buttonrenderer.h"
#include "core/render/surface.h"

namespace tessaly::testing {

/// A surface just large enough for the button, its pressed drawing and a margin of 8.
inline Rect aroundButton(const ButtonDesign& d) {
    const Rect b = ButtonRenderer::buttonRect(d.buttonwidth, d.buttonheight);
    return Rect{std::min(b.left, 130) - 8, std::min(b.top, 10) - 8, std::max(b.right, 352) + 8,
                std::max(b.bottom, 176) + 8};
}

/// The classic normal (or pressed) colour of d's pixel in column c and row r of the
/// formula, both counted from 1 (the pressed look has one column and row more).
inline Rgb classicPixel(const ButtonDesign& d, int64_t c, int64_t r, bool pressed) {
    const int32_t lo = lightOffset(d);
    int64_t ch[3];
    const int64_t colour[3] = {d.red, d.green, d.blue};
    for (int k = 0; k < 3; ++k) {
        const EdgeDistance e = edgedistance(c, r, d.buttonwidth, d.buttonheight, lo);
        ch[k] = pressed ? pressedChannel(e.edgedist, d.depth, colour[k], e.lightoffset)
                        : normalChannel(e.edgedist, d.depth, colour[k], e.lightoffset);
    }
    return Rgb::fromChannels(ch[0], ch[1], ch[2]);
}

/// The classic normal (or pressed) picture of d on a surface of aroundButton(d); the
/// extended fields are not looked at. Pixels the button does not cover stay as a new
/// surface has them.
inline Surface classicReference(const ButtonDesign& d, bool pressed) {
    Surface s(aroundButton(d));
    const uint32_t W = d.buttonwidth;
    const uint32_t H = d.buttonheight;
    const int64_t extra = pressed ? 1 : 0;
    for (int64_t c = 1; c <= W + extra; ++c) {
        for (int64_t r = 1; r <= H + extra; ++r) {
            const Rgb px = classicPixel(d, c, r, pressed);
            if (pressed) {
                s.setPixel(int32_t(W / 2 + 241 - c), int32_t(H / 2 + 91 - r), px);
            } else {
                s.setPixel(ButtonRenderer::left0(W) + int32_t(c),
                           ButtonRenderer::top0(H) + int32_t(r), px);
            }
        }
    }
    return s;
}

} // namespace tessaly::testing
