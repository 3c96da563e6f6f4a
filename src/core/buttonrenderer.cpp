#include "core/buttonrenderer.h"

#include <algorithm>
#include <limits>
#include <string>

#include "core/bevelshader.h"
#include "core/exactmath.h"
#include "core/logfont.h"
#include "core/surface.h"
#include "core/textrenderer.h"

namespace tessaly {
namespace {

int32_t clampToInt32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

Rect makeRect(int64_t left, int64_t top, int64_t right, int64_t bottom) {
    return Rect{clampToInt32(left), clampToInt32(top), clampToInt32(right), clampToInt32(bottom)};
}

// Shades a (w + extra) x (h + extra) grid of button pixels, indices e and f counted from 1,
// into the surface at x = x0 + dir * e, y = y0 + dir * f, within the surface's clip.
// Every pixel gets the colour of its edge distance exactly as the per-pixel formula gives
// it; rows and columns whose distance reaches the depth are filled with the face at once.
void shade(Surface& s, const BevelShader& shader, uint32_t w, uint32_t h, int64_t extra,
           int64_t x0, int64_t y0, int64_t dir, int32_t depth) {
    const int64_t W = w;
    const int64_t H = h;
    const int64_t lastE = W + extra;
    const int64_t lastF = H + extra;
    // Grid index range visible through the clip, for either direction.
    const Rect& clip = s.clip();
    auto indexRange = [dir](int64_t origin, int64_t lo, int64_t hi, int64_t last) {
        // Pixels at origin + dir * i for i in [1, last]; visible where lo <= pos < hi.
        int64_t a;
        int64_t b;
        if (dir > 0) {
            a = lo - origin;
            b = hi - 1 - origin;
        } else {
            a = origin - (hi - 1);
            b = origin - lo;
        }
        return std::pair<int64_t, int64_t>{std::max<int64_t>(a, 1), std::min(b, last)};
    };
    const auto [eBegin, eEnd] = indexRange(x0, clip.left, clip.right, lastE);
    const auto [fBegin, fEnd] = indexRange(y0, clip.top, clip.bottom, lastF);
    if (eBegin > eEnd || fBegin > fEnd) {
        return;
    }
    const uint32_t face = shader.face();
    for (int64_t f = fBegin; f <= fEnd; ++f) {
        const auto y = static_cast<int32_t>(y0 + dir * f);
        // Pixel for column e is first[dir * (e - eBegin)], all inside the clipped row.
        uint32_t* const first = s.at(static_cast<int32_t>(x0 + dir * eBegin), y);
        // Columns whose edge distance is at least the depth: the face.
        int64_t faceLo = std::numeric_limits<int64_t>::max();
        int64_t faceHi = std::numeric_limits<int64_t>::min();
        if (depth <= 0) {
            faceLo = eBegin;
            faceHi = eEnd;
        } else if (std::min(f, H - f + 1) >= depth) {
            faceLo = depth;
            faceHi = W - depth + 1;
        }
        const int64_t bottomGap = H - f; // the bottom edge's test of step 5
        for (int64_t e = eBegin; e <= eEnd; ++e) {
            if (e >= faceLo && e <= faceHi) {
                const int64_t stop = std::min(faceHi, eEnd);
                uint32_t* p = dir > 0 ? first + (e - eBegin) : first - (stop - eBegin);
                std::fill(p, p + (stop - e + 1), face);
                e = stop;
                continue;
            }
            int64_t d = f < e ? f : e;
            bool lit = true;
            if (W - e < d) {
                d = W - e + 1;
                lit = false;
            }
            if (bottomGap < d) {
                d = bottomGap + 1;
                lit = false;
            }
            first[dir * (e - eBegin)] = shader.colour(static_cast<uint16_t>(d), lit);
        }
    }
    const int64_t xa = x0 + dir * eBegin;
    const int64_t xb = x0 + dir * eEnd;
    const int64_t ya = y0 + dir * fBegin;
    const int64_t yb = y0 + dir * fEnd;
    s.markDirty(makeRect(std::min(xa, xb), std::min(ya, yb), std::max(xa, xb) + 1,
                         std::max(ya, yb) + 1));
}

uint32_t maxEdgeOf(uint32_t w, uint32_t h) {
    const uint64_t m = std::min<uint64_t>(w, h) + 1;
    return static_cast<uint32_t>(std::min<uint64_t>(m, std::numeric_limits<uint16_t>::max()));
}

} // namespace

ButtonRenderer::ButtonRenderer(const ButtonDesign& design, RenderState& state, Surface& target,
                               TextRenderer& text)
    : design_(design), state_(state), target_(target), text_(text) {}

Rect ButtonRenderer::buttonRect(uint32_t width, uint32_t height) {
    const int64_t l = left0(width);
    const int64_t t = top0(height);
    return makeRect(l + 1, t + 1, l + 1 + int64_t(width), t + 1 + int64_t(height));
}

Rect ButtonRenderer::faceRect(const ButtonDesign& d) {
    const int64_t l = left0(d.buttonwidth);
    const int64_t t = top0(d.buttonheight);
    return makeRect(l + d.depth, t + d.depth, l + int64_t(d.buttonwidth) - d.depth,
                    t + int64_t(d.buttonheight) - d.depth);
}

Rect ButtonRenderer::eraseRect(uint32_t lastwidth, uint32_t lastheight) {
    const int64_t l = kCentreX - int64_t(lastwidth / 2);
    const int64_t t = kCentreY - int64_t(lastheight / 2);
    return makeRect(l - 5, t - 5, l + int64_t(lastwidth) + 5, t + int64_t(lastheight) + 5);
}

void ButtonRenderer::drawbutton(int mode) {
    target_.resetClip();
    state_.current = &target_;
    if (mode == 1) {
        target_.fillRect(eraseRect(state_.lastwidth, state_.lastheight), target_.buttonFace());
    } else {
        target_.fillRect(kPreviewArea, target_.buttonFace());
    }
    renderNormal(target_);
    drawtext(0);
    state_.lastwidth = design_.buttonwidth;
    state_.lastheight = design_.buttonheight;
}

void ButtonRenderer::drawbuttonpressed() {
    target_.resetClip();
    state_.current = &target_;
    target_.fillRect(eraseRect(state_.lastwidth, state_.lastheight), target_.buttonFace());
    renderPressed(target_);
    drawtext(1);
    state_.lastheight = design_.buttonheight;
    state_.lastwidth = design_.buttonwidth;
    state_.pressedshown = true;
}

void ButtonRenderer::renderNormal(Surface& s) {
    const uint32_t w = design_.buttonwidth;
    const uint32_t h = design_.buttonheight;
    const BevelShader shader(design_, BevelShader::Look::Normal, maxEdgeOf(w, h));
    shade(s, shader, w, h, 0, left0(w), top0(h), +1, design_.depth);
}

void ButtonRenderer::renderPressed(Surface& s) {
    const uint32_t w = design_.buttonwidth;
    const uint32_t h = design_.buttonheight;
    const BevelShader shader(design_, BevelShader::Look::Pressed, maxEdgeOf(w, h));
    // The pixel for (e, f) lies at ((W div 2) + 241 - e, (H div 2) + 91 - f).
    shade(s, shader, w, h, 1, int64_t(w / 2) + 241, int64_t(h / 2) + 91, -1, design_.depth);
}

void ButtonRenderer::drawtext(int mode) {
    if (state_.current == nullptr) {
        return;
    }
    Surface& s = *state_.current;
    const ButtonDesign& d = design_;

    LogFont font;
    font.height = d.textheight;
    font.width = d.textwidth;
    font.weight = d.fontbold == 1 ? 700 : 400;
    font.italic = d.fontitalic == 1 ? 1 : 0;
    font.underline = d.fontunderline == 1 ? 1 : 0;
    font.faceName = d.fontname.substr(0, kMaxFaceName);
    font.faceName = font.faceName.substr(0, font.faceName.find('\0'));

    Rgb foreground{d.textred, d.textgreen, d.textblue};
    Rgb background = Rgb::fromChannels(d.red, d.green, d.blue);
    if (mode == 1) {
        foreground = Rgb::fromChannels(halfChannel(d.textred), halfChannel(d.textgreen),
                                       halfChannel(d.textblue));
        background =
            Rgb::fromChannels(halfChannel(d.red), halfChannel(d.green), halfChannel(d.blue));
    }

    // The caption goes through an 80-byte buffer: at most 79 bytes, ending at a NUL.
    std::string buffer = d.buttontext.substr(0, kMaxDrawnCaption);
    buffer = buffer.substr(0, buffer.find('\0'));

    const int64_t hx = captionOffset(d.texthorz, d.buttonwidth);
    const int64_t vy = captionOffset(d.textvert, d.buttonheight);

    state_.facerect = faceRect(d);
    s.intersectClip(state_.facerect);

    // Placement estimates the width from the whole caption's length.
    const int64_t length = static_cast<int64_t>(d.buttontext.size());
    const int64_t x = kCentreX + hx - (length * d.textwidth) / 2;
    const int64_t y = kCentreY + vy - d.textheight / 2;
    text_.textOut(s, clampToInt32(x), clampToInt32(y), buffer, font, foreground, background);
}

void ButtonRenderer::redrawcaption() {
    if (state_.current == nullptr) {
        return;
    }
    state_.facerect = faceRect(design_);
    state_.current->fillRect(state_.facerect,
                             Rgb::fromChannels(design_.red, design_.green, design_.blue));
    drawtext(0);
}

} // namespace tessaly
