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
    const int32_t m = std::max({design.red, design.green, design.blue});
    const long double value =
        static_cast<long double>(255 - static_cast<int64_t>(m)) * (design.light * 0.01L);
    return static_cast<int32_t>(Round(value));
}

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
        if (distance < e.edgedist || (distance == e.edgedist && light < e.light)) {
            e = EdgeLight{distance, light};
        }
    };
    consider(y, lights.top);
    consider(static_cast<int64_t>(w) - x + 1, lights.right);
    consider(static_cast<int64_t>(h) - y + 1, lights.bottom);
    return e;
}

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

int64_t normalChannel(uint16_t edgedist, int32_t depth, int64_t c, int32_t lightoffset) {
    if (edgedist < depth) {
        const long double value =
            (static_cast<long double>(edgedist) / static_cast<long double>(depth)) * (c * 0.7L) +
            c * 0.3L + lightoffset;
        return Round(value);
    }
    return c;
}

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
      profile_(design.profile), fadeA_(static_cast<long double>(100 - design.fadeout) / 100.0L),
      fadeB_(static_cast<long double>(design.fadeout) / 100.0L) {
    const BevelLights lights = bevelLights(design.lightposition);
    bool used[3] = {};
    for (Light l : {lights.left, lights.top, lights.right, lights.bottom}) {
        used[static_cast<int>(l)] = true;
    }
    const int32_t m = std::max({design.red, design.green, design.blue});
    // The classic offset for full light, so the top-left look is the classic one.
    const int32_t offsets[3] = {0, used[1] ? lightOffsetOf(m, design.light, Light::Half) : 0,
                                used[2] ? lightOffset(design) : 0};
    // Only edge distances below the depth are bevel; beyond maxEdge none occurs.
    const int64_t entries = std::clamp<int64_t>(design.depth, 0, static_cast<int64_t>(maxEdge) + 1);
    bevelEntries_ = static_cast<uint32_t>(entries);
    if (!design.texture.empty()) {
        prepareTexture(design, used);
        return;
    }
    table_.resize(static_cast<std::size_t>(entries) * 3);
    for (int64_t d = 0; d < entries; ++d) {
        const auto e = static_cast<uint32_t>(d);
        for (int l = 0; l < 3; ++l) {
            if (!used[l]) {
                continue;
            }
            table_[static_cast<std::size_t>(d * 3 + l)] =
                Rgb::fromChannels(channel(e, design.red, offsets[l]),
                                  channel(e, design.green, offsets[l]),
                                  channel(e, design.blue, offsets[l]))
                    .argb();
        }
    }
    // The face: edge distance 0 against depth 0 takes the "not bevel" branch.
    face_ = look == Look::Normal
                ? Rgb::fromChannels(design.red, design.green, design.blue).argb()
                : Rgb::fromChannels(halfChannel(design.red), halfChannel(design.green),
                                    halfChannel(design.blue))
                      .argb();
}

void BevelShader::prepareTexture(const ButtonDesign& design, const bool (&usedLights)[3]) {
    if (look_ == Look::Pressed) {
        for (int32_t c = 0; c < 256; ++c) {
            halves_[static_cast<std::size_t>(c)] = static_cast<uint8_t>(halfChannel(c));
        }
    }
    const auto entries = static_cast<std::size_t>(bevelEntries_);
    factor_.resize(entries);
    slope_.resize(entries);
    for (std::size_t d = 0; d < entries; ++d) {
        const auto e = static_cast<uint16_t>(d);
        const long double k =
            look_ == Look::Normal || profile_ != BevelProfile::Linear
                ? profiled(e, depth_, profile_) * (look_ == Look::Normal ? 1.0L : 0.6L)
                : (e * 0.6L) / static_cast<long double>(depth_);
        factor_[d] = k;
        const long double slope = look_ == Look::Normal ? k * fadeA_ + fadeB_ : 1.0L - k;
        slope_[d] = static_cast<uint32_t>(Round(slope * static_cast<long double>(kOne)));
    }
    offsets_.assign(3 * 256, 0);
    scaledOffsets_.assign(3 * 256, kHalf);
    int64_t largest = 0;
    // Unlit bevels have the offset 0 (the tables' start).
    for (int l = 1; l < 3; ++l) {
        if (!usedLights[l]) {
            continue;
        }
        // lightOffsetOf() for every m, its factor light * 0.01 (or 0.005) computed once.
        const long double factor =
            static_cast<Light>(l) == Light::Full ? design.light * 0.01L : design.light * 0.005L;
        for (int32_t m = 0; m < 256; ++m) {
            const auto i = static_cast<std::size_t>(l * 256 + m);
            const auto offset = static_cast<int32_t>(
                Round(static_cast<long double>(255 - static_cast<int64_t>(m)) * factor));
            offsets_[i] = offset;
            const int64_t scaled = look_ == Look::Normal
                                       ? int64_t{offset} * kOne
                                       : Round((offset * 0.7L) * static_cast<long double>(kOne));
            // Modulo 2^32, as the sums it goes into.
            scaledOffsets_[i] = static_cast<uint32_t>(static_cast<uint64_t>(scaled) + kHalf);
            largest = std::max<int64_t>(largest, std::abs(int64_t{offset}));
        }
    }
    fixedPoint_ = fadeout_ >= 0 && fadeout_ <= 100 && largest <= (int64_t{1} << 20);
}

int64_t BevelShader::channel(uint32_t edgedist, int64_t c, int32_t offset) const {
    const auto e = static_cast<uint16_t>(edgedist);
    return look_ == Look::Normal ? normalShade(e, depth_, c, offset, profile_, fadeout_)
                                 : pressedShade(e, depth_, c, offset, profile_);
}

uint32_t BevelShader::texturedChannel(uint32_t edgedist, std::size_t at, uint32_t c) const {
    const int32_t offset = offsets_[at];
    const long double k = factor_[edgedist];
    const auto v = static_cast<int64_t>(c);
    // Normal: Round(p * (c * a) + c * b + offset), p the profiled fraction. Pressed:
    // Round(c - k * c + offset * 0.7), k the factor the pressed formula subtracts.
    const int64_t shade = look_ == Look::Normal ? Round(k * (v * fadeA_) + v * fadeB_ + offset)
                                                : Round(v - k * v + offset * 0.7L);
    return static_cast<uint32_t>(shade) & 0xFF;
}

} // namespace tessaly
