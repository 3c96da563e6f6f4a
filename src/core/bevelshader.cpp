/*
 * Works out how a button's bevel is lit and shaded. A pixel's nearest edge gives a distance and a
 * light level; the channel formulas turn these, with the depth and the profile, into a colour.
 * BevelShader runs the formulas ahead for the design's own colour, one entry per distance and
 * light level. For textured buttons, where the colour changes with each texel, it keeps only the
 * factors and light offsets and finishes the sum in texturedColour.
 */
#include "core/bevelshader.h"

#include <algorithm>
#include <cmath>

#include "core/exactmath.h"
#include "core/rgb.h"

namespace tessaly {
namespace {

// The fade-out's factors are quotients rounded once; at the default 30 they are the very
// constants of the classic formula.
static_assert(70.0L / 100.0L == 0.7L && 30.0L / 100.0L == 0.3L,
              "the default fade-out must give the classic constants");

} // namespace

// The values run left, top, right, bottom. A corner position lights its two edges fully; a side
// position lights its own edge fully and both neighbours by half.
BevelLights bevelLights(LightPosition position) {
    constexpr Light N = Light::None;
    constexpr Light H = Light::Half;
    constexpr Light F = Light::Full;
    switch (position) {
    case LightPosition::TopLeft:
        return {F, F, N, N};
    case LightPosition::Top:
        return {H, F, H, N};
    case LightPosition::TopRight:
        return {N, F, F, N};
    case LightPosition::Right:
        return {N, H, F, H};
    case LightPosition::BottomRight:
        return {N, N, F, F};
    case LightPosition::Bottom:
        return {H, N, H, F};
    case LightPosition::BottomLeft:
        return {F, N, N, F};
    case LightPosition::Left:
        return {F, H, N, H};
    }
    return {F, F, N, N};
}

// The light is a share of the room left above the brightest channel, and the same offset serves
// all three. Brightest 155 and light 40 give 100 * 0.4 = 40; with light up to 100 the brightest
// channel plus the offset stays within 255.
int32_t lightOffset(const ButtonDesign& design) {
    const int32_t m = std::max({design.red, design.green, design.blue});
    const long double value =
        static_cast<long double>(255 - static_cast<int64_t>(m)) * (design.light * 0.01L);
    return static_cast<int32_t>(Round(value));
}

// The same offset for a given brightest channel m; half light uses half the percentage, so m 155
// and light 40 give 20 instead of 40.
int32_t lightOffsetOf(int32_t m, int32_t light, Light level) {
    const auto base = static_cast<long double>(255 - static_cast<int64_t>(m));
    switch (level) {
    case Light::Full:
        return static_cast<int32_t>(Round(base * (light * 0.01L)));
    case Light::Half:
        return static_cast<int32_t>(Round(base * (light * 0.005L)));
    case Light::None:
        break;
    }
    return 0;
}

EdgeDistance edgedistance(int64_t x, int64_t y, uint32_t w, uint32_t h, int32_t lightoffset) {
    int64_t d = y < x ? y : x;
    // In whole numbers w - x < d means w - x + 1 <= d, so a tie goes to the right edge and loses
    // the light. For a 100 by 100 button, x 98 and y 50 give distance 3 and offset 0. The bottom
    // edge below works alike.
    if (static_cast<int64_t>(w) - x < d) {
        d = static_cast<int64_t>(w) - x + 1;
        lightoffset = 0;
    }
    if (static_cast<int64_t>(h) - y < d) {
        d = static_cast<int64_t>(h) - y + 1;
        lightoffset = 0;
    }
    return EdgeDistance{static_cast<uint16_t>(d), lightoffset};
}

EdgeLight edgeLight(int64_t x, int64_t y, uint32_t w, uint32_t h, BevelLights lights) {
    EdgeLight e{x, lights.left};
    auto consider = [&e](int64_t distance, Light light) {
        // Where two edges are equally near, the smaller Light value wins, so the order in which
        // the edges are considered does not change the result.
        if (distance < e.edgedist || (distance == e.edgedist && light < e.light)) {
            e = EdgeLight{distance, light};
        }
    };
    consider(y, lights.top);
    consider(static_cast<int64_t>(w) - x + 1, lights.right);
    consider(static_cast<int64_t>(h) - y + 1, lights.bottom);
    return e;
}

// Maps the distance to a fraction of the depth and bends it. Halfway in, Linear gives 0.5, Round
// about 0.87 (a quarter circle, quick to rise at the rim) and Steep 0.25. The depth must not be 0;
// callers ensure this by asking only for distances below it.
long double profiled(uint16_t edgedist, int32_t depth, BevelProfile profile) {
    const long double t = static_cast<long double>(edgedist) / static_cast<long double>(depth);
    switch (profile) {
    case BevelProfile::Round: {
        const long double u = 1.0L - t;
        return std::sqrt(1.0L - u * u);
    }
    case BevelProfile::Steep:
        return t * t;
    case BevelProfile::Linear:
        break;
    }
    return t;
}

// Rises from 30% of the channel at distance 0 towards the full value at the depth, plus the light.
// For c 200, depth 10 and distance 5 that is 0.5 * 140 + 60 = 130 before the offset. From the
// depth inwards the channel is unchanged and unlit.
int64_t normalChannel(uint16_t edgedist, int32_t depth, int64_t c, int32_t lightoffset) {
    if (edgedist < depth) {
        const long double value =
            (static_cast<long double>(edgedist) / static_cast<long double>(depth)) * (c * 0.7L) +
            c * 0.3L + lightoffset;
        return Round(value);
    }
    return c;
}

// The general form of normalChannel: fadeout is the percentage of the colour left at distance 0. A
// linear profile with fadeout 30 gives the same result.
int64_t normalShade(uint16_t edgedist, int32_t depth, int64_t c, int32_t lightoffset,
                    BevelProfile profile, int32_t fadeout) {
    if (edgedist < depth) {
        const long double a = static_cast<long double>(100 - fadeout) / 100.0L;
        const long double b = static_cast<long double>(fadeout) / 100.0L;
        const long double value =
            profiled(edgedist, depth, profile) * (c * a) + c * b + lightoffset;
        return Round(value);
    }
    return c;
}

// Runs the other way from the normal look: the full channel at the rim, falling towards 40% at the
// depth, then a flat face at half. For c 200, depth 10, distance 5 and offset 20 this is 200 - 60
// + 14 = 154.
int64_t pressedChannel(uint16_t edgedist, int32_t depth, int64_t c, int32_t lightoffset) {
    if (edgedist < depth) {
        const long double value =
            c - ((edgedist * 0.6L) / static_cast<long double>(depth)) * c + lightoffset * 0.7L;
        return Round(value);
    }
    return Round(c * 0.5L);
}

int64_t pressedShade(uint16_t edgedist, int32_t depth, int64_t c, int32_t lightoffset,
                     BevelProfile profile) {
    // Linear keeps its own formula because it multiplies by 0.6 before dividing by the depth; the
    // other order could differ in the last bit and tip a rounding.
    if (profile == BevelProfile::Linear) {
        return pressedChannel(edgedist, depth, c, lightoffset);
    }
    if (edgedist < depth) {
        const long double value =
            c - (profiled(edgedist, depth, profile) * 0.6L) * c + lightoffset * 0.7L;
        return Round(value);
    }
    return Round(c * 0.5L);
}

BevelShader::BevelShader(const ButtonDesign& design, Look look, uint32_t maxEdge)
    : look_(look), depth_(design.depth), light_(design.light), fadeout_(design.fadeout),
      profile_(design.profile) {
    const int32_t m = std::max({design.red, design.green, design.blue});
    // Only edge distances below the depth are bevel; beyond maxEdge none occurs.
    const int64_t entries =
        std::clamp<int64_t>(design.depth, 0, static_cast<int64_t>(maxEdge) + 1);
    // A depth of 0 or less leaves no entries, so every pixel is face.
    bevelEntries_ = static_cast<uint32_t>(entries);
    table_.resize(static_cast<std::size_t>(entries) * 3);
    factor_.resize(static_cast<std::size_t>(entries));
    for (int64_t d = 0; d < entries; ++d) {
        const auto e = static_cast<uint16_t>(d);
        // The pressed factors already contain the 0.6, and the linear one keeps pressedChannel's
        // order of operations.
        factor_[static_cast<std::size_t>(d)] =
            look == Look::Normal || profile_ != BevelProfile::Linear
                ? profiled(e, depth_, profile_) * (look == Look::Normal ? 1.0L : 0.6L)
                : (e * 0.6L) / static_cast<long double>(depth_);
        // Three neighbouring entries per distance: no light, half light, full light.
        for (int l = 0; l < 3; ++l) {
            // The classic offset for full light, so the top-left look is the classic one.
            const int32_t offset = l == 2   ? lightOffset(design)
                                   : l == 1 ? lightOffsetOf(m, design.light, Light::Half)
                                            : 0;
            table_[static_cast<std::size_t>(d * 3 + l)] =
                Rgb::fromChannels(channel(e, design.red, offset), channel(e, design.green, offset),
                                  channel(e, design.blue, offset))
                    .argb();
        }
    }
    // The face: edge distance 0 against depth 0 takes the "not bevel" branch.
    face_ = look == Look::Normal
                ? Rgb::fromChannels(design.red, design.green, design.blue).argb()
                : Rgb::fromChannels(halfChannel(design.red), halfChannel(design.green),
                                    halfChannel(design.blue))
                      .argb();
    // A texel's brightest channel can be any of 256 values, so the offsets are tabulated for each
    // with the three light levels. Without a texture the table stays empty, and texturedColour
    // must not be asked for bevel pixels.
    if (!design.texture.empty()) {
        offsets_.resize(256 * 3);
        for (int32_t v = 0; v < 256; ++v) {
            for (int l = 0; l < 3; ++l) {
                offsets_[static_cast<std::size_t>(v * 3 + l)] =
                    lightOffsetOf(v, design.light, static_cast<Light>(l));
            }
        }
    }
}

int64_t BevelShader::channel(uint32_t edgedist, int64_t c, int32_t offset) const {
    const auto e = static_cast<uint16_t>(edgedist);
    return look_ == Look::Normal ? normalShade(e, depth_, c, offset, profile_, fadeout_)
                                 : pressedShade(e, depth_, c, offset, profile_);
}

uint32_t BevelShader::texturedColour(uint32_t edgedist, Light light, uint32_t texel) const {
    const Rgb t = Rgb::fromArgb(texel);
    // The table stops at maxEdge, so edgedist must not exceed the maxEdge given to the
    // constructor: a deeper bevel pixel would be taken for face.
    if (edgedist >= bevelEntries_) {
        if (look_ == Look::Normal) {
            return texel | 0xFF000000u;
        }
        return Rgb::fromChannels(halfChannel(t.r), halfChannel(t.g), halfChannel(t.b)).argb();
    }
    const int32_t m = std::max({t.r, t.g, t.b});
    const int32_t offset = offsets_[static_cast<std::size_t>(m * 3 + static_cast<int>(light))];
    const long double k = factor_[edgedist];
    // Both branches keep the order of operations of the plain formulas, so a texel of the design's
    // own colour comes out like the table's entry.
    if (look_ == Look::Normal) {
        // Round(p * (c * a) + c * b + offset), p the profiled fraction.
        const long double a = static_cast<long double>(100 - fadeout_) / 100.0L;
        const long double b = static_cast<long double>(fadeout_) / 100.0L;
        auto shade = [&](int64_t c) { return Round(k * (c * a) + c * b + offset); };
        return Rgb::fromChannels(shade(t.r), shade(t.g), shade(t.b)).argb();
    }
    // Round(c - k * c + offset * 0.7), k the factor the pressed formula subtracts.
    auto shade = [&](int64_t c) { return Round(c - k * c + offset * 0.7L); };
    return Rgb::fromChannels(shade(t.r), shade(t.g), shade(t.b)).argb();
}

} // namespace tessaly
