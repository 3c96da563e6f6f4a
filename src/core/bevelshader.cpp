#include "core/bevelshader.h"

#include <algorithm>

#include "core/exactmath.h"
#include "core/rgb.h"

namespace tessaly {

int32_t lightOffset(const ButtonDesign& design) {
    const int32_t m = std::max({design.red, design.green, design.blue});
    const long double value =
        static_cast<long double>(255 - static_cast<int64_t>(m)) * (design.light * 0.01L);
    return static_cast<int32_t>(Round(value));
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

BevelShader::BevelShader(const ButtonDesign& design, Look look, uint32_t maxEdge) {
    auto channel = look == Look::Normal ? normalChannel : pressedChannel;
    const int32_t lit = lightOffset(design);
    // Only edge distances below the depth are bevel; beyond maxEdge none occurs.
    const int64_t entries =
        std::clamp<int64_t>(design.depth, 0, static_cast<int64_t>(maxEdge) + 1);
    bevelEntries_ = static_cast<uint32_t>(entries);
    table_.resize(static_cast<std::size_t>(entries) * 2);
    for (int64_t d = 0; d < entries; ++d) {
        for (int l = 0; l < 2; ++l) {
            const int32_t offset = l ? lit : 0;
            const auto e = static_cast<uint16_t>(d);
            table_[static_cast<std::size_t>(d * 2 + l)] =
                Rgb::fromChannels(channel(e, design.depth, design.red, offset),
                                  channel(e, design.depth, design.green, offset),
                                  channel(e, design.depth, design.blue, offset))
                    .argb();
        }
    }
    // The face: edge distance 0 against depth 0 takes the "not bevel" branch.
    face_ = Rgb::fromChannels(channel(0, 0, design.red, 0), channel(0, 0, design.green, 0),
                              channel(0, 0, design.blue, 0))
                .argb();
}

} // namespace tessaly
