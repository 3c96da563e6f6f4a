#include "core/render/buttonrenderer.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/base/exactmath.h"
#include "core/base/unicodetext.h"
#include "core/render/bevelshader.h"
#include "core/render/logfont.h"
#include "core/render/surface.h"
#include "core/render/textrenderer.h"
#include "core/render/texturecache.h"

namespace tessaly {
namespace {

int32_t clampToInt32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

Rect makeRect(int64_t left, int64_t top, int64_t right, int64_t bottom) {
    return Rect{clampToInt32(left), clampToInt32(top), clampToInt32(right), clampToInt32(bottom)};
}

// The grid index range [first, last] visible through the clip: pixels at origin + dir * i
// for i in [1, last], visible where lo <= position < hi.
std::pair<int64_t, int64_t> indexRange(int64_t dir, int64_t origin, int64_t lo, int64_t hi,
                                       int64_t last) {
    int64_t a;
    int64_t b;
    if (dir > 0) {
        a = lo - origin;
        b = hi - 1 - origin;
    } else {
        a = origin - (hi - 1);
        b = origin - lo;
    }
    return {std::max<int64_t>(a, 1), std::min(b, last)};
}

void markShaded(Surface& s, int64_t x0, int64_t y0, int64_t dir, int64_t eBegin, int64_t eEnd,
                int64_t fBegin, int64_t fEnd) {
    const int64_t xa = x0 + dir * eBegin;
    const int64_t xb = x0 + dir * eEnd;
    const int64_t ya = y0 + dir * fBegin;
    const int64_t yb = y0 + dir * fEnd;
    s.markDirty(
        makeRect(std::min(xa, xb), std::min(ya, yb), std::max(xa, xb) + 1, std::max(ya, yb) + 1));
}

// The classic light from the top left: the left or top edge lit, the right or bottom edge
// unlit and winning a tie, exactly the steps of edgedistance(): edgeLight() for kLights,
// in fewer steps.
struct TopLeftLight {
    static constexpr BevelLights kLights{Light::Full, Light::Full, Light::None, Light::None};
    int64_t W;
    int64_t H;
    EdgeLight operator()(int64_t e, int64_t f) const {
        int64_t d = f < e ? f : e;
        Light light = Light::Full;
        if (W - e < d) {
            d = W - e + 1;
            light = Light::None;
        }
        if (H - f < d) {
            d = H - f + 1;
            light = Light::None;
        }
        return EdgeLight{d, light};
    }
};

// Light from any of the eight positions (edgeLight()).
struct AnyLight {
    uint32_t w;
    uint32_t h;
    BevelLights lights;
    EdgeLight operator()(int64_t e, int64_t f) const { return edgeLight(e, f, w, h, lights); }
};

// The columns of row f (indices from 1) that show the face: every column of the clipped
// range eBegin..eEnd without a bevel, depth..W - depth + 1 in a row at least depth from
// the top and bottom edges, none (an empty range) in the bevel rows.
std::pair<int64_t, int64_t> faceColumns(int64_t f, int64_t W, int64_t H, int32_t depth,
                                        int64_t eBegin, int64_t eEnd) {
    if (depth <= 0) {
        return {eBegin, eEnd};
    }
    if (std::min(f, H - f + 1) >= depth) {
        return {depth, W - depth + 1};
    }
    return {std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min()};
}

// Shades a (w + extra) x (h + extra) grid of button pixels in the flat colour, indices e
// and f counted from 1, into the surface at x = x0 + dir * e, y = y0 + dir * f, within the
// surface's clip. Every pixel gets the colour of its edge distance and light exactly as
// the per-pixel formula gives it; rows and columns whose distance reaches the depth are
// filled with the face at once.
template <class Lighting>
void shade(Surface& s, const BevelShader& shader, uint32_t w, uint32_t h, int64_t extra, int64_t x0,
           int64_t y0, int64_t dir, int32_t depth, const Lighting& lighting) {
    const int64_t W = w;
    const int64_t H = h;
    const Rect& clip = s.clip();
    const auto [eBegin, eEnd] = indexRange(dir, x0, clip.left, clip.right, W + extra);
    const auto [fBegin, fEnd] = indexRange(dir, y0, clip.top, clip.bottom, H + extra);
    if (eBegin > eEnd || fBegin > fEnd) {
        return;
    }
    const uint32_t face = shader.face();
    const BevelShader::Flat colours(shader);
    for (int64_t f = fBegin; f <= fEnd; ++f) {
        const auto y = static_cast<int32_t>(y0 + dir * f);
        // Pixel for column e is first[dir * (e - eBegin)], all inside the clipped row.
        uint32_t* const first = s.at(static_cast<int32_t>(x0 + dir * eBegin), y);
        // Columns whose edge distance is at least the depth: the face.
        const std::pair<int64_t, int64_t> faceRange = faceColumns(f, W, H, depth, eBegin, eEnd);
        const int64_t faceLo = faceRange.first;
        const int64_t faceHi = faceRange.second;
        for (int64_t e = eBegin; e <= eEnd; ++e) {
            if (e >= faceLo && e <= faceHi) {
                const int64_t stop = std::min(faceHi, eEnd);
                uint32_t* p = dir > 0 ? first + (e - eBegin) : first - (stop - eBegin);
                std::fill(p, p + (stop - e + 1), face);
                e = stop;
                continue;
            }
            const EdgeLight edge = lighting(e, f);
            first[dir * (e - eBegin)] =
                colours.colour(static_cast<uint16_t>(edge.edgedist), edge.light);
        }
    }
    markShaded(s, x0, y0, dir, eBegin, eEnd, fBegin, fEnd);
}

int64_t floorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0);
}

int64_t floorMod(int64_t a, int64_t b) {
    return a - floorDiv(a, b) * b;
}

// Which texture pixel lies under each button pixel. Coordinates are counted from the
// button rectangle's top-left pixel (0-based), so the texture stays where it is when the
// pressed look mirrors the bevel; the pressed drawing reaches two pixels beyond the
// rectangle on the left and top (odd sizes) and one on the right and bottom.
class TextureMap {
public:
    TextureMap(const Picture& texture, TextureMode mode, uint32_t w, uint32_t h)
        : texture_(texture), columns_(axis(mode, w, texture.width)),
          rows_(axis(mode, h, texture.height)) {
        for (uint32_t& c : columns_) {
            c *= 3;
        }
    }

    /// The texture row under button row cy, from -2 to height + 1.
    const uint8_t* row(int64_t cy) const {
        return texture_.row(rows_[static_cast<std::size_t>(cy + kBefore)]);
    }
    /// The red, green and blue bytes of a row() under button column cx, from -2 to
    /// width + 1.
    const uint8_t* texel(const uint8_t* row, int64_t cx) const {
        return row + columns_[static_cast<std::size_t>(cx + kBefore)];
    }

private:
    static constexpr int64_t kBefore = 2;

    // Texture index of every button index from -2 to n + 1 along one side of n pixels,
    // the texture's side being t: tile from index 0, centre (tiled from the offset that
    // centres it), or stretch, nearest neighbour of the pixel centres (2i + 1) t / 2n
    // with indices outside the side taking the nearest side pixel's.
    static std::vector<uint32_t> axis(TextureMode mode, uint32_t n, uint32_t t) {
        std::vector<uint32_t> map;
        const auto side = static_cast<int64_t>(n);
        const auto tex = static_cast<int64_t>(t);
        map.reserve(static_cast<std::size_t>(side + kBefore + 2));
        if (mode == TextureMode::Stretch) {
            for (int64_t i = -kBefore; i <= side + 1; ++i) {
                const int64_t c = std::clamp<int64_t>(i, 0, std::max<int64_t>(side - 1, 0));
                const int64_t index =
                    std::min((2 * c + 1) * tex / std::max<int64_t>(2 * side, 1), tex - 1);
                map.push_back(static_cast<uint32_t>(index));
            }
            return map;
        }
        // Tiled, from index 0 or from the offset that centres the texture: one division
        // for the first index, then counting round.
        const int64_t shift = mode == TextureMode::Centre ? floorDiv(side - tex, 2) : 0;
        int64_t index = floorMod(-kBefore - shift, tex);
        for (int64_t i = -kBefore; i <= side + 1; ++i) {
            map.push_back(static_cast<uint32_t>(index));
            index = index + 1 == tex ? 0 : index + 1;
        }
        return map;
    }

    const Picture& texture_;
    std::vector<uint32_t> columns_; ///< byte offsets in a texture row
    std::vector<uint32_t> rows_;
};

// As shade(), with every pixel's colour from the texture pixel under it: the face takes it
// as it is (the pressed look half of it), the bevel runs its formula on its channels.
// A tiled or centred texture repeats every period pixels along a row and every
// rowPeriod rows (0: it does not repeat), and so does the picture wherever the edge
// distance and light stay the same: along a run of them in a row, and between the rows
// whose only bevel is the left and right one. Those pixels are copied, not shaded again.
template <class Lighting>
void shadeTextured(Surface& s, const BevelShader& shader, const TextureMap& texture, uint32_t w,
                   uint32_t h, int64_t extra, int64_t x0, int64_t y0, int64_t dir, int32_t depth,
                   const Lighting& lighting, int64_t period, int64_t rowPeriod) {
    const int64_t W = w;
    const int64_t H = h;
    const Rect& clip = s.clip();
    // Plain variables, not a structured binding: the lambdas below capture them.
    const std::pair<int64_t, int64_t> columns =
        indexRange(dir, x0, clip.left, clip.right, W + extra);
    const std::pair<int64_t, int64_t> rows = indexRange(dir, y0, clip.top, clip.bottom, H + extra);
    const int64_t eBegin = columns.first;
    const int64_t eEnd = columns.second;
    const int64_t fBegin = rows.first;
    const int64_t fEnd = rows.second;
    if (eBegin > eEnd || fBegin > fEnd) {
        return;
    }
    // Button pixel (0, 0) is at (left0 + 1, top0 + 1): grid index e lies over texture
    // column x0 + dir * e - left.
    const int64_t left = ButtonRenderer::left0(w) + 1;
    const int64_t top = ButtonRenderer::top0(h) + 1;
    const auto count = static_cast<std::size_t>(eEnd - eBegin + 1);
    // Rows whose edge distances are the columns' alone: all of them without a bevel.
    auto sidesOnly = [&](int64_t f) { return depth <= 0 || std::min(f, H - f + 1) >= depth; };
    std::vector<BevelShader::Run> sideRuns; // by column, from the first such row

    for (int64_t f = fBegin; f <= fEnd; ++f) {
        const int64_t y = y0 + dir * f;
        // Pixel for column e is first[dir * (e - eBegin)], all inside the clipped row.
        uint32_t* const first = s.at(static_cast<int32_t>(x0 + dir * eBegin), int32_t(y));
        auto out = [first, dir, eBegin](int64_t e) -> uint32_t& {
            return first[dir * (e - eBegin)];
        };
        const uint8_t* const row = texture.row(y - top);
        // The same pixels as rowPeriod rows before, or as the row before when that lies
        // over the same texture row (a stretched texture's pixel covers several rows).
        int64_t back = 0;
        if (sidesOnly(f)) {
            if (rowPeriod > 0 && f - rowPeriod >= fBegin && sidesOnly(f - rowPeriod)) {
                back = rowPeriod;
            } else if (f - 1 >= fBegin && sidesOnly(f - 1) && texture.row(y - dir - top) == row) {
                back = 1;
            }
        }
        if (back > 0) {
            const uint32_t* from =
                s.at(static_cast<int32_t>(x0 + dir * eBegin), static_cast<int32_t>(y - dir * back));
            if (dir > 0) {
                std::copy(from, from + count, first);
            } else {
                std::copy(from - (count - 1), from + 1, first - (count - 1));
            }
            continue;
        }
        // Pixels a..b of one run: at most one period shaded, the rest copied from the
        // pixels one period before, a period at a time.
        auto fill = [&](const BevelShader::Run& run, int64_t a, int64_t b) {
            const int64_t shaded = period > 0 ? std::min(b, a + period - 1) : b;
            const uint8_t* previous = nullptr;
            for (int64_t e = a; e <= shaded; ++e) {
                const uint8_t* p = texture.texel(row, x0 + dir * e - left);
                // A stretched texture's pixel covers several button pixels in a row.
                out(e) = p == previous ? out(e - 1) : run.colour(p[0], p[1], p[2]);
                previous = p;
            }
            for (int64_t e = shaded + 1; e <= b; e += period) {
                const int64_t n = std::min(period, b - e + 1);
                // Pixels e..e + n - 1 lie in memory from the lower of their two ends.
                uint32_t* to = dir > 0 ? &out(e) : &out(e + n - 1);
                std::copy(to - dir * period, to - dir * period + n, to);
            }
        };
        const std::pair<int64_t, int64_t> faceRange = faceColumns(f, W, H, depth, eBegin, eEnd);
        const int64_t faceLo = faceRange.first;
        const int64_t faceHi = faceRange.second;
        if (sidesOnly(f)) {
            // The left and right bevels: every column's edge distance and light is the
            // same in all these rows, their row distances being larger.
            if (sideRuns.empty()) {
                sideRuns.resize(count);
                for (int64_t e = eBegin; e <= eEnd; ++e) {
                    if (e < faceLo || e > faceHi) {
                        const EdgeLight edge = lighting(e, f);
                        sideRuns[static_cast<std::size_t>(e - eBegin)] =
                            shader.run(static_cast<uint16_t>(edge.edgedist), edge.light);
                    }
                }
            }
            for (int64_t e = eBegin; e <= eEnd; ++e) {
                if (e >= faceLo && e <= faceHi) {
                    const int64_t stop = std::min(faceHi, eEnd);
                    fill(shader.faceRun(), e, stop);
                    e = stop;
                    continue;
                }
                const uint8_t* p = texture.texel(row, x0 + dir * e - left);
                out(e) = sideRuns[static_cast<std::size_t>(e - eBegin)].colour(p[0], p[1], p[2]);
            }
            continue;
        }
        // Runs of one edge distance and light. Where the column's distance to the left
        // and right edges exceeds the row's to the top or bottom, the row's edge is the
        // pixel's, the same all along.
        const int64_t rowDistance = std::min(f, H - f + 1);
        EdgeLight edge = lighting(eBegin, f);
        for (int64_t e = eBegin; e <= eEnd;) {
            int64_t stop = e;
            EdgeLight next{};
            if (std::min(e, W - e + 1) > rowDistance) {
                stop = std::min(W - rowDistance, eEnd);
            }
            while (stop < eEnd) {
                next = lighting(stop + 1, f);
                if (next.edgedist != edge.edgedist || next.light != edge.light) {
                    break;
                }
                ++stop;
            }
            fill(shader.run(static_cast<uint16_t>(edge.edgedist), edge.light), e, stop);
            edge = next;
            e = stop + 1;
        }
    }
    markShaded(s, x0, y0, dir, eBegin, eEnd, fBegin, fEnd);
}

// One look of the design into the surface, in the flat colour or from its texture.
void shadeLook(Surface& s, const ButtonDesign& d, BevelShader::Look look, uint32_t maxEdge,
               int64_t extra, int64_t x0, int64_t y0, int64_t dir) {
    const uint32_t w = d.buttonwidth;
    const uint32_t h = d.buttonheight;
    const BevelShader shader(d, look, maxEdge);
    const BevelLights lights = bevelLights(d.lightposition);
    if (!d.texture.empty()) {
        // Transparent texture pixels show the button colour.
        const std::shared_ptr<const Picture> texture =
            TextureCache::face(d.texture, Rgb::fromChannels(d.red, d.green, d.blue));
        const TextureMap map(*texture, d.texturemode, w, h);
        // Tiled and centred textures repeat with the texture's size; stretched ones not.
        const bool repeats = d.texturemode != TextureMode::Stretch;
        const int64_t period = repeats ? int64_t{texture->width} : 0;
        const int64_t rowPeriod = repeats ? int64_t{texture->height} : 0;
        if (lights == TopLeftLight::kLights) {
            shadeTextured(s, shader, map, w, h, extra, x0, y0, dir, d.depth, TopLeftLight{w, h},
                          period, rowPeriod);
        } else {
            shadeTextured(s, shader, map, w, h, extra, x0, y0, dir, d.depth, AnyLight{w, h, lights},
                          period, rowPeriod);
        }
    } else if (lights == TopLeftLight::kLights) {
        shade(s, shader, w, h, extra, x0, y0, dir, d.depth, TopLeftLight{w, h});
    } else {
        shade(s, shader, w, h, extra, x0, y0, dir, d.depth, AnyLight{w, h, lights});
    }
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
    shadeLook(s, design_, BevelShader::Look::Normal, maxEdgeOf(w, h), 0, left0(w), top0(h), +1);
}

void ButtonRenderer::renderPressed(Surface& s) {
    const uint32_t w = design_.buttonwidth;
    const uint32_t h = design_.buttonheight;
    // The pixel for (e, f) lies at ((W div 2) + 241 - e, (H div 2) + 91 - f).
    shadeLook(s, design_, BevelShader::Look::Pressed, maxEdgeOf(w, h), 1, int64_t(w / 2) + 241,
              int64_t(h / 2) + 91, -1);
}

LogFont ButtonRenderer::captionFont(const ButtonDesign& d) {
    LogFont font;
    font.height = d.textheight;
    font.width = d.textwidth;
    font.weight = d.fontbold == 1 ? 700 : 400;
    font.italic = d.fontitalic == 1 ? 1 : 0;
    font.underline = d.fontunderline == 1 ? 1 : 0;
    // The face-name field holds 31 characters, ending at a NUL.
    font.faceName = std::string(firstCharacters(d.fontname, kMaxFaceName));
    font.faceName = font.faceName.substr(0, font.faceName.find('\0'));
    font.language = d.captionlanguage;
    return font;
}

std::string ButtonRenderer::drawnCaption(const ButtonDesign& d) {
    // At most 79 characters as a reader sees them (for a Windows-1252 caption the 79
    // bytes of an 80-byte buffer), ending at a NUL.
    std::string buffer(firstClusters(d.buttontext, kMaxDrawnCaption));
    return buffer.substr(0, buffer.find('\0'));
}

std::vector<char32_t> ButtonRenderer::missingCharacters(const ButtonDesign& design,
                                                        TextRenderer& text) {
    const std::string caption = drawnCaption(design);
    if (caption.empty()) {
        return {};
    }
    std::vector<char32_t> missing = text.measure(caption, captionFont(design)).missing;
    // Controls, joiners and selectors are never drawn, so no face needs them.
    std::erase_if(missing, isDefaultIgnorable);
    return missing;
}

void ButtonRenderer::drawtext(int mode) {
    if (state_.current == nullptr) {
        return;
    }
    Surface& s = *state_.current;
    const ButtonDesign& d = design_;

    const LogFont font = captionFont(d);

    // The box behind the glyphs is the look's face colour, so on a flat face it blends in.
    const LookFormula look(d, mode == 1 ? LookFormula::Look::Pressed : LookFormula::Look::Normal);
    const Rgb background = Rgb::fromArgb(look.faceColour(d.red, d.green, d.blue));
    const Rgb foreground = look.captionColour(d);

    const std::string buffer = drawnCaption(d);

    const int64_t hx = captionOffset(d.texthorz, d.buttonwidth);
    const int64_t vy = captionOffset(d.textvert, d.buttonheight);

    state_.facerect = faceRect(d);
    s.intersectClip(state_.facerect);

    // Classic placement estimates the width from the whole caption's character cells
    // (for a Windows-1252 caption its length); measured placement takes the drawn text's
    // shaped advance. Either is centred on the same point.
    int64_t width = 0;
    if (d.captionplacement == CaptionPlacement::Measured) {
        width = buffer.empty() ? 0 : text_.measure(buffer, font).advance;
    } else {
        width = captionCells(d.buttontext) * d.textwidth;
    }
    const int64_t x = kCentreX + hx - width / 2;
    const int64_t y = kCentreY + vy - d.textheight / 2;
    // A flat face is the face colour, so the caption's opaque box blends in; a textured
    // face would show the box as a flat rectangle over the texture. Colour glyphs (emoji)
    // darken with the caption colour in the pressed look.
    const TextRenderer::Box box =
        d.texture.empty() ? TextRenderer::Box::Opaque : TextRenderer::Box::None;
    text_.textOut(s, clampToInt32(x), clampToInt32(y), buffer, font, foreground, background, box,
                  mode == 1 ? TextRenderer::Tone::Pressed : TextRenderer::Tone::Normal);
}

void ButtonRenderer::redrawcaption() {
    if (state_.current == nullptr) {
        return;
    }
    state_.facerect = faceRect(design_);
    if (design_.texture.empty()) {
        const LookFormula look(design_, LookFormula::Look::Normal);
        state_.current->fillRect(state_.facerect, Rgb::fromArgb(look.faceColour(
                                                      design_.red, design_.green, design_.blue)));
    } else {
        // The face is the texture: shaded again within the face rectangle, which the
        // caption's clip narrows the surface to anyway.
        state_.current->intersectClip(state_.facerect);
        renderNormal(*state_.current);
    }
    drawtext(0);
}

} // namespace tessaly
