#pragma once
// The bevel formulas: a pixel's edge distance and light offset, and its channel values
// in the normal and the pressed look. Everything in extended precision, rounded half
// to even, in the order written.

#include <cstdint>
#include <vector>

#include "core/buttondesign.h"

namespace tessaly {

struct EdgeDistance {
    uint16_t edgedist = 0;   ///< distance to the nearest edge, stored in 16 bits
    int32_t lightoffset = 0; ///< added to the channels; 0 unless the left or top edge is nearest
};

/// Light offset of the lit bevels: Round((255 - max(red, green, blue)) * (light * 0.01)).
int32_t lightOffset(const ButtonDesign& design);

/// Edge distance of the pixel in column x, row y (1-based) of a w x h button. The
/// comparisons are signed, so x = w + 1 or y = h + 1 gives 0.
EdgeDistance edgedistance(int64_t x, int64_t y, uint32_t w, uint32_t h, int32_t lightoffset);

/// Normal look of one channel c, before it is stored in 8 bits:
/// Round((edgedist / depth) * (c * 0.7) + c * 0.3 + lightoffset) on the bevel, else c.
int64_t normalChannel(uint16_t edgedist, int32_t depth, int64_t c, int32_t lightoffset);

/// Pressed look: Round(c - ((edgedist * 0.6) / depth) * c + lightoffset * 0.7) on the
/// bevel, else Round(c * 0.5).
int64_t pressedChannel(uint16_t edgedist, int32_t depth, int64_t c, int32_t lightoffset);

/// The colours of one render, computed once: every pixel's three channels depend only
/// on (edge distance, lit or not), so the formulas run once per distinct pair instead
/// of three times per pixel.
class BevelShader {
public:
    enum class Look { Normal, Pressed };

    /// maxEdge: the largest edge distance the render can meet.
    BevelShader(const ButtonDesign& design, Look look, uint32_t maxEdge);

    /// Pixel (0xFFRRGGBB) for an edge distance and whether the pixel is lit.
    uint32_t colour(uint32_t edgedist, bool lit) const {
        if (edgedist < bevelEntries_) {
            return table_[edgedist * 2 + (lit ? 1 : 0)];
        }
        return face_;
    }
    /// Colour of the face (edge distance at or beyond the depth).
    uint32_t face() const { return face_; }
    /// Number of edge distances that are bevel (min(depth, maxEdge + 1), at least 0).
    uint32_t bevelEntries() const { return bevelEntries_; }

private:
    std::vector<uint32_t> table_; ///< [edgedist * 2 + lit]
    uint32_t face_ = 0;
    uint32_t bevelEntries_ = 0;
};

} // namespace tessaly
