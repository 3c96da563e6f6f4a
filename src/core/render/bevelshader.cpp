/*
 * Computes the colours of a button's bevel and face. A pixel position first becomes an edge
 * distance and a light level, and LookFormula turns these and a colour channel into a shade.
 * BevelShader evaluates that formula ahead of time: a flat design gets a table of finished pixels,
 * a textured one gets factors, slopes and offsets that are combined with each texel later. The
 * tables are filled just for the lights that bevelLights() gives the design's light position, so
 * lookups must stay with those.
 */
#include "core/render/bevelshader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/base/exactmath.h"
#include "core/base/rgb.h"

namespace tessaly {
namespace {

// The fade-out's factors are quotients rounded once; at the default 30 they are the very
// constants of the classic formula.
static_assert(70.0L / 100.0L == 0.7L && 30.0L / 100.0L == 0.3L,
              "the default fade-out must give the classic constants");

} // namespace

// The values stand in the order left, top, right, bottom: light from the top gives Half, Full,
// Half, None. A position outside the enumeration is treated as top left.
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

int32_t lightOffset(const ButtonDesign& design) {
    return lightOffsetOf(std::max({design.red, design.green, design.blue}), design.light,
                         Light::Full);
}

// The offset is a share of the room between the brightest channel and 255. For m = 155 and light =
// 50 that room is 100, so Full gives 50 and Half 25; at light = 100 Full lifts the brightest
// channel exactly to 255. Widening before the subtraction keeps an extreme m from overflowing.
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
    // The test leaves out the + 1 of the right edge's distance, so a tie goes to the unlit edge.
    // With w = 9 and x = 5 both sides are 5 away: 4 < 5 holds, the distance stays 5 and the offset
    // becomes 0.
    if (static_cast<int64_t>(w) - x < d) {
        d = static_cast<int64_t>(w) - x + 1;
        lightoffset = 0;
    }
    if (static_cast<int64_t>(h) - y < d) {
        d = static_cast<int64_t>(h) - y + 1;
        lightoffset = 0;
    }
    // The cast keeps the low 16 bits, so a distance of 65536 would become 0.
    return EdgeDistance{static_cast<uint16_t>(d), lightoffset};
}

EdgeLight edgeLight(int64_t x, int64_t y, uint32_t w, uint32_t h, BevelLights lights) {
    EdgeLight e{x, lights.left};
    auto consider = [&e](int64_t distance, Light light) {
        // Light is ordered from the least lit, so on equal distances the smaller value wins, and
        // the order in which the edges are considered does not change the result.
        if (distance < e.edgedist || (distance == e.edgedist && light < e.light)) {
            e = EdgeLight{distance, light};
        }
    };
    consider(y, lights.top);
    consider(static_cast<int64_t>(w) - x + 1, lights.right);
    consider(static_cast<int64_t>(h) - y + 1, lights.bottom);
    return e;
}

// The depth must not be 0. The callers here ask for distances below the depth, which keeps t from
// 0 up to but not including 1 and the root's argument from going negative. At t = 0.5 Round gives
// about 0.866, Steep 0.25 and Linear 0.5.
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

LookFormula::LookFormula(const ButtonDesign& design, Look look)
    : LookFormula(look, design.depth, design.light, design.profile, design.fadeout) {}

LookFormula::LookFormula(Look look, int32_t depth, int32_t light, BevelProfile profile,
                         int32_t fadeout)
    : look_(look), depth_(depth), light_(light), profile_(profile),
      fadeA_(static_cast<long double>(100 - fadeout) / 100.0L),
      fadeB_(static_cast<long double>(fadeout) / 100.0L) {}

long double LookFormula::edgeFactor(uint16_t edgedist) const {
    if (look_ == Look::Normal) {
        return profiled(edgedist, depth_, profile_);
    }
    // Multiplying before dividing can round differently from t * 0.6. This branch keeps the order
    // of pressedChannel(), so the results agree to the last bit.
    if (profile_ == BevelProfile::Linear) {
        return (edgedist * 0.6L) / static_cast<long double>(depth_);
    }
    return profiled(edgedist, depth_, profile_) * 0.6L;
}

long double LookFormula::bevel(long double k, int64_t c, int32_t offset) const {
    if (look_ == Look::Normal) {
        // With c = 200, fade-out 30 and offset 20, the outer edge (k = 0) gives 60 + 20 = 80 and k
        // = 0.5 gives 70 + 60 + 20 = 150. The order of the operations is part of the result, since
        // each one rounds.
        return k * (c * fadeA_) + c * fadeB_ + offset;
    }
    // Here the bevel darkens inwards: with c = 200 and offset 20, k = 0 gives 214 and k = 0.3
    // gives 200 - 60 + 14 = 154.
    return c - k * c + offset * 0.7L;
}

int64_t LookFormula::face(int64_t c) const {
    return look_ == Look::Normal ? c : halfChannel(c);
}

int64_t LookFormula::shade(uint16_t edgedist, int64_t c, int32_t offset) const {
    return onBevel(edgedist) ? Round(bevel(edgeFactor(edgedist), c, offset)) : face(c);
}

uint32_t LookFormula::faceColour(int64_t r, int64_t g, int64_t b) const {
    return Rgb::fromChannels(face(r), face(g), face(b)).argb();
}

Rgb LookFormula::captionColour(const ButtonDesign& design) const {
    if (look_ == Look::Normal) {
        return Rgb{design.textred, design.textgreen, design.textblue};
    }
    return Rgb::fromChannels(halfChannel(design.textred), halfChannel(design.textgreen),
                             halfChannel(design.textblue));
}

int64_t normalShade(uint16_t edgedist, int32_t depth, int64_t c, int32_t lightoffset,
                    BevelProfile profile, int32_t fadeout) {
    // The light strength can be 0 because shade() takes the finished offset; LookFormula uses its
    // own strength just in lightOffset().
    return LookFormula(LookFormula::Look::Normal, depth, 0, profile, fadeout)
        .shade(edgedist, c, lightoffset);
}

int64_t pressedShade(uint16_t edgedist, int32_t depth, int64_t c, int32_t lightoffset,
                     BevelProfile profile) {
    // The pressed look has no fade-out.
    return LookFormula(LookFormula::Look::Pressed, depth, 0, profile, 0)
        .shade(edgedist, c, lightoffset);
}

// Shares no bevel code with LookFormula, so a comparison between the two means something. Keep the
// order of the operations, as regrouping them can change the rounding.
int64_t normalChannel(uint16_t edgedist, int32_t depth, int64_t c, int32_t lightoffset) {
    if (edgedist < depth) {
        const long double value =
            (static_cast<long double>(edgedist) / static_cast<long double>(depth)) * (c * 0.7L) +
            c * 0.3L + lightoffset;
        return Round(value);
    }
    return c;
}

int64_t pressedChannel(uint16_t edgedist, int32_t depth, int64_t c, int32_t lightoffset) {
    if (edgedist < depth) {
        const long double value =
            c - ((edgedist * 0.6L) / static_cast<long double>(depth)) * c + lightoffset * 0.7L;
        return Round(value);
    }
    return Round(c * 0.5L);
}

BevelShader::BevelShader(const ButtonDesign& design, Look look, uint32_t maxEdge)
    : formula_(design, look) {
    const BevelLights lights = bevelLights(design.lightposition);
    bool used[3] = {};
    for (Light l : {lights.left, lights.top, lights.right, lights.bottom}) {
        used[static_cast<int>(l)] = true;
    }
    // Only edge distances below the depth are bevel; beyond maxEdge none occurs.
    const int64_t entries = std::clamp<int64_t>(design.depth, 0, static_cast<int64_t>(maxEdge) + 1);
    // Set before prepareTexture(), which sizes its arrays by it. A depth of 5 with maxEdge 3
    // leaves four entries, the distances 0 to 3; a depth of 0 or less leaves none, and the whole
    // button is face.
    bevelEntries_ = static_cast<uint32_t>(entries);
    if (!design.texture.empty()) {
        prepareTexture(used);
        return;
    }
    const int32_t m = std::max({design.red, design.green, design.blue});
    int32_t offsets[3] = {};
    for (int l = 0; l < 3; ++l) {
        offsets[l] = used[l] ? formula_.lightOffset(m, static_cast<Light>(l)) : 0;
    }
    // Every entry is bevel (below the depth): the formula's factor of the distance once,
    // then each channel's bevel value rounded, as LookFormula::shade gives it.
    table_.resize(static_cast<std::size_t>(entries) * 3);
    for (int64_t d = 0; d < entries; ++d) {
        const long double k = formula_.edgeFactor(static_cast<uint16_t>(d));
        for (int l = 0; l < 3; ++l) {
            // Skipped entries stay 0, which is not a valid opaque pixel. Entries are grouped by
            // distance: distance 4 with Half (1) sits at 4 * 3 + 1 = 13.
            if (!used[l]) {
                continue;
            }
            auto shade = [&](int64_t c) { return Round(formula_.bevel(k, c, offsets[l])); };
            table_[static_cast<std::size_t>(d * 3 + l)] =
                Rgb::fromChannels(shade(design.red), shade(design.green), shade(design.blue))
                    .argb();
        }
    }
    // The face: edge distance 0 against depth 0 is face too.
    face_ = formula_.faceColour(design.red, design.green, design.blue);
}

// Fills the tables that texturedColour() reads and decides whether its fixed-point shortcut may be
// used. The factors and offsets are stored beside their scaled forms because texturedChannel()
// needs them for the exact calculation.
void BevelShader::prepareTexture(const bool (&usedLights)[3]) {
    faceIsTexel_ = true;
    for (int32_t c = 0; c < 256; ++c) {
        const auto i = static_cast<std::size_t>(c);
        faces_[i] = static_cast<uint8_t>(formula_.face(c) & 0xFF);
        // Stays true only if all 256 values map to themselves, as in the normal look. The pressed
        // look fails at c = 1, where 0.5 rounds to the even 0.
        faceIsTexel_ = faceIsTexel_ && faces_[i] == c;
    }
    bool fits = true;
    const auto entries = static_cast<std::size_t>(bevelEntries_);
    factor_.resize(entries);
    slope_.resize(entries);
    for (std::size_t d = 0; d < entries; ++d) {
        const long double k = formula_.edgeFactor(static_cast<uint16_t>(d));
        factor_[d] = k;
        // With the linear profile and fade-out 30, half the depth gives the slope 0.5 * 0.7 + 0.3
        // = 0.65, stored as 10905190.
        const int64_t slope = Round(formula_.slope(k) * static_cast<long double>(kOne));
        fits = fits && slope >= 0 && slope <= int64_t{kOne};
        // A slope outside the range may wrap here without harm: fits is then false, and
        // Run::colour() takes the exact path before it reads a slope.
        slope_[d] = static_cast<uint32_t>(slope);
    }
    offsets_.assign(3 * 256, 0);
    scaledOffsets_.assign(3 * 256, kHalf);
    // 2^20 in whole channel units, scaled by the fraction bits like the terms compared with it.
    constexpr int64_t kLargestTerm = int64_t{1} << (20 + kFractionBits);
    for (int l = 0; l < 3; ++l) {
        if (!usedLights[l]) {
            continue;
        }
        // Neighbouring m mostly share their offset (an unlit bevel has 0 for all): its
        // term is computed once for each run of them.
        int32_t last = 0;
        uint32_t lastScaled = 0;
        for (int32_t m = 0; m < 256; ++m) {
            const auto i = static_cast<std::size_t>(l * 256 + m);
            const int32_t offset = formula_.lightOffset(m, static_cast<Light>(l));
            offsets_[i] = offset;
            // The test for m == 0 forces the first calculation. Without it an offset of 0 would
            // equal the initial last, and lastScaled would stay 0 instead of holding the added
            // half.
            if (m == 0 || offset != last) {
                const int64_t scaled =
                    Round(formula_.offsetTerm(offset) * static_cast<long double>(kOne));
                fits = fits && scaled >= -kLargestTerm && scaled <= kLargestTerm;
                // Modulo 2^32, as the sums it goes into.
                lastScaled = static_cast<uint32_t>(static_cast<uint64_t>(scaled) + kHalf);
                last = offset;
            }
            // The half included here turns the plain shift in Run::colour() into rounding: 150.3
            // becomes 150.8 and yields 150, 150.7 becomes 151.2 and yields 151.
            scaledOffsets_[i] = lastScaled;
        }
    }
    // One flag serves the whole render, so a single slope or term out of range sends all textured
    // bevel pixels through texturedChannel().
    fixedPoint_ = fits;
}

// The exact path for sums too close to a rounding boundary, or for all of them when fixedPoint_ is
// false. The index at already combines light and brightest channel as light * 256 + m. The mask
// wraps instead of clamping: 256 becomes 0 and -1 becomes 255, which matches the modulo arithmetic
// of the fixed-point sums.
uint32_t BevelShader::texturedChannel(uint32_t edgedist, std::size_t at, uint32_t c) const {
    const int64_t shade = Round(formula_.bevel(factor_[edgedist], c, offsets_[at]));
    return static_cast<uint32_t>(shade) & 0xFF;
}

} // namespace tessaly
