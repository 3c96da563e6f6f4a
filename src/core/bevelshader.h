#pragma once
// The bevel formulas: a pixel's edge distance and light offset, and its channel values
// in the normal and the pressed look. Everything in extended precision, rounded half
// to even, in the order written.

#include <array>
#include <cstdint>
#include <vector>

#include "core/buttondesign.h"
#include "core/picture.h"

namespace tessaly {

struct EdgeDistance {
    uint16_t edgedist = 0;   ///< distance to the nearest edge, stored in 16 bits
    int32_t lightoffset = 0; ///< added to the channels; 0 unless the left or top edge is nearest
};

/// How much of the light a bevel gets; ordered from the least lit.
enum class Light : uint8_t { None, Half, Full };

/// The light of the four bevels, by the edge each one runs along.
struct BevelLights {
    Light left;
    Light top;
    Light right;
    Light bottom;
};

/// Where the light comes from decides which bevels it falls on: from a corner the two
/// bevels facing it get the whole light offset; from a side the bevel facing it gets the
/// whole offset and the two beside it half of it.
BevelLights bevelLights(LightPosition position);

/// Light offset of the lit bevels: Round((255 - max(red, green, blue)) * (light * 0.01)).
int32_t lightOffset(const ButtonDesign& design);
/// Light offset of a bevel lit at level for a colour whose brightest channel is m:
/// Round((255 - m) * (light * 0.01)) for Full, Round((255 - m) * (light * 0.005)) for
/// Half, 0 for None.
int32_t lightOffsetOf(int32_t m, int32_t light, Light level);

/// Edge distance of the pixel in column x, row y (1-based) of a w x h button. The
/// comparisons are signed, so x = w + 1 or y = h + 1 gives 0.
EdgeDistance edgedistance(int64_t x, int64_t y, uint32_t w, uint32_t h, int32_t lightoffset);

/// The edge distance and light of the pixel in column x, row y (1-based) of a w x h
/// button: the smallest of the distances to the left (x), top (y), right (w - x + 1) and
/// bottom (h - y + 1) edges, and of the edges at that distance the least lit one. With
/// the light from the top left this is edgedistance().
struct EdgeLight {
    int64_t edgedist;
    Light light;
};
EdgeLight edgeLight(int64_t x, int64_t y, uint32_t w, uint32_t h, BevelLights lights);

/// The bevel fraction t = edgedist / depth after the profile: t (linear), sqrt(1 - (1 -
/// t)^2) (round; sqrtl is correctly rounded, so exact) or t * t (steep).
long double profiled(uint16_t edgedist, int32_t depth, BevelProfile profile);

/// Normal look of one channel c, before it is stored in 8 bits:
/// Round((edgedist / depth) * (c * 0.7) + c * 0.3 + lightoffset) on the bevel, else c.
int64_t normalChannel(uint16_t edgedist, int32_t depth, int64_t c, int32_t lightoffset);
/// The same with the profile and fade-out F: Round(p * (c * a) + c * b + lightoffset) on
/// the bevel, p = profiled(edgedist, depth, profile), a = (100 - F) / 100 and b = F / 100
/// (each quotient rounded once, so F = 30 gives exactly 0.7 and 0.3), else c.
int64_t normalShade(uint16_t edgedist, int32_t depth, int64_t c, int32_t lightoffset,
                    BevelProfile profile, int32_t fadeout);

/// Pressed look: Round(c - ((edgedist * 0.6) / depth) * c + lightoffset * 0.7) on the
/// bevel, else Round(c * 0.5).
int64_t pressedChannel(uint16_t edgedist, int32_t depth, int64_t c, int32_t lightoffset);
/// The same with the profile: the linear one as pressedChannel, the others
/// Round(c - (p * 0.6) * c + lightoffset * 0.7), p = profiled(edgedist, depth, profile).
int64_t pressedShade(uint16_t edgedist, int32_t depth, int64_t c, int32_t lightoffset,
                     BevelProfile profile);

/// The colours of one render, computed once: every flat-coloured pixel's channels depend
/// only on (edge distance, light), so the formulas run once per distinct pair instead of
/// three times per pixel. With a texture the formulas run per pixel on the texture's
/// colour (texturedColour), with the factors of each edge distance computed here once.
class BevelShader {
public:
    enum class Look { Normal, Pressed };

    /// maxEdge: the largest edge distance the render can meet.
    BevelShader(const ButtonDesign& design, Look look, uint32_t maxEdge);

    /// Pixel (0xFFRRGGBB) of the flat colour for an edge distance and its light.
    uint32_t colour(uint32_t edgedist, Light light) const {
        if (edgedist < bevelEntries_) {
            return table_[edgedist * 3 + static_cast<uint32_t>(light)];
        }
        return face_;
    }
    /// As colour() with the light from the top left: lit is Full, unlit None.
    uint32_t colour(uint32_t edgedist, bool lit) const {
        return colour(edgedist, lit ? Light::Full : Light::None);
    }
    /// Pixel for an edge distance and light on a texture pixel (0xFFRRGGBB): the same
    /// formulas with the pixel's channels and its own brightest channel.
    uint32_t texturedColour(uint32_t edgedist, Light light, uint32_t texel) const;
    /// Colour of the face (edge distance at or beyond the depth).
    uint32_t face() const { return face_; }
    /// Number of edge distances that are bevel (min(depth, maxEdge + 1), at least 0).
    uint32_t bevelEntries() const { return bevelEntries_; }

private:
    int64_t channel(uint32_t edgedist, int64_t c, int32_t offset) const;

    Look look_;
    int32_t depth_;
    int32_t light_;
    int32_t fadeout_;
    BevelProfile profile_;
    std::vector<uint32_t> table_; ///< [edgedist * 3 + light]
    uint32_t face_ = 0;
    uint32_t bevelEntries_ = 0;
    /// Per edge distance below bevelEntries: the profiled fraction (normal look) or the
    /// factor of c subtracted (pressed look), for the textured formulas.
    std::vector<long double> factor_;
    /// Light offsets by a texture pixel's brightest channel: [m * 3 + light].
    std::vector<int32_t> offsets_;
};

} // namespace tessaly
