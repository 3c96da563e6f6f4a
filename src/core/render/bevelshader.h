#pragma once
// The bevel formulas: a pixel's edge distance and light offset, and its channel values
// in the normal and the pressed look. Everything in extended precision, rounded half
// to even, in the order written.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/base/picture.h"
#include "core/render/buttondesign.h"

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

    constexpr bool operator==(const BevelLights&) const = default;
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

/// What a look does to one channel of one pixel, said once. The flat colour's table, the
/// textured shading's fixed point and its exact fallback, and the caption's box all take
/// their values from here: a feature of the look is a change in this class alone.
///
/// A pixel whose edge distance is below the depth is bevel, every other one face. A bevel
/// channel c lit with the offset o has the value, before rounding half to even,
///   normal:  k * (c * a) + c * b + o,   k = profiled(edgedist), a = (100 - F) / 100 and
///            b = F / 100 for the fade-out F (each quotient rounded once, so F = 30 gives
///            exactly 0.7 and 0.3)
///   pressed: c - k * c + o * 0.7,       k = (edgedist * 0.6) / depth for the linear
///            profile (the classic expression), profiled(edgedist) * 0.6 for the others
/// and a face channel is c (normal) or Round(c * 0.5) (pressed). Only the low byte of a
/// channel is stored.
class LookFormula {
public:
    enum class Look : uint8_t { Normal, Pressed };

    LookFormula(const ButtonDesign& design, Look look);
    LookFormula(Look look, int32_t depth, int32_t light, BevelProfile profile, int32_t fadeout);

    Look look() const { return look_; }
    /// Whether a pixel at edgedist is bevel (edgedist below the depth).
    bool onBevel(int64_t edgedist) const { return edgedist < depth_; }
    /// Light offset of a bevel lit at level for a colour whose brightest channel is m.
    int32_t lightOffset(int32_t m, Light level) const { return lightOffsetOf(m, light_, level); }
    /// The factor k the bevel formula takes from the edge distance (a bevel one).
    long double edgeFactor(uint16_t edgedist) const;
    /// A bevel channel's value before rounding, k from edgeFactor().
    long double bevel(long double k, int64_t c, int32_t offset) const;
    /// bevel() is linear in c, its offset term the same at every edge distance:
    /// bevel(k, c, o) = c * slope(k) + offsetTerm(o) up to its own evaluation's rounding.
    /// The textured fixed point is built from these two parts.
    long double slope(long double k) const { return bevel(k, 1, 0); }
    long double offsetTerm(int32_t offset) const { return bevel(0.0L, 0, offset); }
    /// A face channel.
    int64_t face(int64_t c) const;
    /// One channel as drawn, before its low byte is kept: the bevel rounded, or the face.
    int64_t shade(uint16_t edgedist, int64_t c, int32_t offset) const;
    /// The face pixel (0xFFRRGGBB) of the colour (r, g, b).
    uint32_t faceColour(int64_t r, int64_t g, int64_t b) const;
    /// The caption's colour in this look: the design's caption colour (normal), each
    /// channel halved and rounded half to even (pressed), as the face is.
    Rgb captionColour(const ButtonDesign& design) const;

private:
    Look look_;
    int32_t depth_;
    int32_t light_;
    BevelProfile profile_;
    /// The fade-out's factors a and b (normal look).
    long double fadeA_;
    long double fadeB_;
};

/// The shade of the normal look (LookFormula) for one channel c:
/// Round(p * (c * a) + c * b + lightoffset) on the bevel, p = profiled(edgedist, depth,
/// profile), else c.
int64_t normalShade(uint16_t edgedist, int32_t depth, int64_t c, int32_t lightoffset,
                    BevelProfile profile, int32_t fadeout);
/// The shade of the pressed look (LookFormula) for one channel c:
/// Round(c - k * c + lightoffset * 0.7) on the bevel, else Round(c * 0.5).
int64_t pressedShade(uint16_t edgedist, int32_t depth, int64_t c, int32_t lightoffset,
                     BevelProfile profile);

/// The classic look as first written, which the formulas above give at their defaults
/// (linear profile, fade-out 30); the tests hold the renderer to them.
/// Normal: Round((edgedist / depth) * (c * 0.7) + c * 0.3 + lightoffset) on the bevel,
/// else c.
int64_t normalChannel(uint16_t edgedist, int32_t depth, int64_t c, int32_t lightoffset);
/// Pressed: Round(c - ((edgedist * 0.6) / depth) * c + lightoffset * 0.7) on the bevel,
/// else Round(c * 0.5).
int64_t pressedChannel(uint16_t edgedist, int32_t depth, int64_t c, int32_t lightoffset);

/// The colours of one render, computed once from its LookFormula: every flat-coloured
/// pixel's channels depend only on (edge distance, light), so the formula runs once per
/// distinct pair instead of three times per pixel. With a texture every pixel has its own
/// colour; the formula's parts that do not depend on it are computed here once (see
/// texturedColour).
class BevelShader {
public:
    using Look = LookFormula::Look;

    /// maxEdge: the largest edge distance the render can meet.
    BevelShader(const ButtonDesign& design, Look look, uint32_t maxEdge);

    /// Pixel (0xFFRRGGBB) of the flat colour for an edge distance and its light. Only the
    /// lights the design's light position gives a bevel are computed, and nothing for a
    /// design with a texture.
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
    /// colour() as a copy of the table's address, size and face: a loop that writes
    /// pixels keeps them in registers (the shader's own members might alias the pixels).
    class Flat {
    public:
        explicit Flat(const BevelShader& shader)
            : table_(shader.table_.data()), entries_(shader.bevelEntries_), face_(shader.face_) {}
        uint32_t colour(uint32_t edgedist, Light light) const {
            return edgedist < entries_ ? table_[edgedist * 3 + static_cast<uint32_t>(light)]
                                       : face_;
        }

    private:
        const uint32_t* table_;
        uint32_t entries_;
        uint32_t face_;
    };

    /// Pixel for an edge distance and light on a texture pixel (0xFFRRGGBB, the top byte
    /// ignored): the formula with the pixel's channels and its own brightest channel.
    /// Only for a design with a texture.
    ///
    /// Each channel's value before rounding, V = c * S + P, is the slope S of the edge
    /// distance times the channel c and the offset term P (LookFormula::slope and
    /// offsetTerm). In fixed point with kFractionBits fraction bits,
    /// c * slope_[edgedist] + scaledOffsets_[light][m] is within 129 units of V: the slope
    /// is rounded to half a unit, times c at most 255, half a unit for the offset term,
    /// and the rounding errors of the long double evaluation below 2^-19 units. So when
    /// that sum plus one half lies at least kMargin = 256 units from an integer, V lies
    /// strictly between the same two halves and Round(V) is the integer part, no tie
    /// possible. Otherwise (rarely) the channel takes the formula itself in long double.
    /// Only the low byte of the channel is kept, so the sums are taken modulo 2^32: bits
    /// 24 to 31 are that byte.
    uint32_t texturedColour(uint32_t edgedist, Light light, uint32_t texel) const {
        return run(edgedist, light).colour((texel >> 16) & 0xFF, (texel >> 8) & 0xFF, texel & 0xFF);
    }

    /// texturedColour() for one edge distance and light, its per-pixel part alone: a run
    /// of pixels that share them keeps what does not depend on the pixel in registers.
    class Run {
    public:
        uint32_t colour(uint32_t r, uint32_t g, uint32_t b) const {
            if (face_) {
                return shader_->texturedFace((r << 16) | (g << 8) | b);
            }
            const uint32_t m = std::max(r, std::max(g, b));
            if (!fixedPoint_) {
                return 0xFF000000u | (exact(r, m) << 16) | (exact(g, m) << 8) | exact(b, m);
            }
            const uint32_t offset = scaledOffsets_[m];
            const uint32_t ur = r * slope_ + offset;
            const uint32_t ug = g * slope_ + offset;
            const uint32_t ub = b * slope_ + offset;
            if ((nearHalf(ur) | nearHalf(ug) | nearHalf(ub)) != 0) {
                return 0xFF000000u | (channel(ur, r, m) << 16) | (channel(ug, g, m) << 8) |
                       channel(ub, b, m);
            }
            return 0xFF000000u | ((ur >> kFractionBits) << 16) | ((ug >> kFractionBits) << 8) |
                   (ub >> kFractionBits);
        }

    private:
        friend class BevelShader;
        /// 1 when u's fraction lies within kMargin of an integer, else 0 (an integer, so
        /// three channels are tested with one branch).
        static uint32_t nearHalf(uint32_t u) {
            return (u & kMask) - kMargin > kOne - 2 * kMargin ? 1u : 0u;
        }
        uint32_t channel(uint32_t u, uint32_t c, uint32_t m) const {
            return nearHalf(u) != 0 ? exact(c, m) : u >> kFractionBits;
        }
        uint32_t exact(uint32_t c, uint32_t m) const {
            return shader_->texturedChannel(edgedist_, at_ + m, c);
        }

        const BevelShader* shader_ = nullptr;
        const uint32_t* scaledOffsets_ = nullptr; ///< of the run's light, by m
        std::size_t at_ = 0;                      ///< offsets_ index of the light
        uint32_t edgedist_ = 0;
        uint32_t slope_ = 0;
        bool face_ = false;
        bool fixedPoint_ = false;
    };
    /// The run of the face: texturedFace() per pixel.
    Run faceRun() const {
        Run r;
        r.shader_ = this;
        r.face_ = true;
        return r;
    }
    Run run(uint32_t edgedist, Light light) const {
        Run r;
        r.shader_ = this;
        r.edgedist_ = edgedist;
        r.face_ = edgedist >= bevelEntries_;
        if (!r.face_) {
            r.at_ = static_cast<std::size_t>(light) * 256;
            r.scaledOffsets_ = scaledOffsets_.data() + r.at_;
            r.slope_ = slope_[edgedist];
            r.fixedPoint_ = fixedPoint_;
        }
        return r;
    }
    /// The face on a texture pixel: LookFormula::face of each channel (the pixel itself
    /// in the normal look, half of it in the pressed one).
    uint32_t texturedFace(uint32_t texel) const {
        if (faceIsTexel_) {
            return texel | 0xFF000000u;
        }
        return 0xFF000000u | (uint32_t{faces_[(texel >> 16) & 0xFF]} << 16) |
               (uint32_t{faces_[(texel >> 8) & 0xFF]} << 8) | faces_[texel & 0xFF];
    }

    /// Colour of the face (edge distance at or beyond the depth).
    uint32_t face() const { return face_; }
    /// Number of edge distances that are bevel (min(depth, maxEdge + 1), at least 0).
    uint32_t bevelEntries() const { return bevelEntries_; }

    /// Fixed point of the textured shading: units of 2^-kFractionBits.
    static constexpr int kFractionBits = 24;

private:
    static constexpr uint32_t kOne = uint32_t{1} << kFractionBits;
    static constexpr uint32_t kHalf = kOne / 2;
    static constexpr uint32_t kMask = kOne - 1;
    static constexpr uint32_t kMargin = 256;

    void prepareTexture(const bool (&usedLights)[3]);
    /// The textured formula as written, in long double, for one channel c; at indexes
    /// offsets_ (light and brightest channel). The low byte of the result.
    uint32_t texturedChannel(uint32_t edgedist, std::size_t at, uint32_t c) const;

    LookFormula formula_;
    std::vector<uint32_t> table_; ///< [edgedist * 3 + light]
    uint32_t face_ = 0;
    uint32_t bevelEntries_ = 0;

    // Textured designs only.
    /// Per edge distance below bevelEntries: LookFormula::edgeFactor.
    std::vector<long double> factor_;
    /// Per edge distance: the slope in fixed point, Round(slope * 2^24).
    std::vector<uint32_t> slope_;
    /// Light offsets by light and brightest channel: [light * 256 + m].
    std::vector<int32_t> offsets_;
    /// The offset term in fixed point plus one half, modulo 2^32:
    /// Round(offsetTerm * 2^24) + 2^23, [light * 256 + m].
    std::vector<uint32_t> scaledOffsets_;
    /// LookFormula::face of c = 0..255 (its low byte), and whether that is c itself.
    std::array<uint8_t, 256> faces_{};
    bool faceIsTexel_ = false;
    /// Whether the fixed-point shortcut holds: every slope within 0..1 and every offset
    /// term within 2^20, so every value stays below 2^21 and the error bound above applies.
    bool fixedPoint_ = false;
};

} // namespace tessaly
