/*
 * Drawing into a row-by-row array of 32-bit ARGB pixels. Writes are cut to clip_ and widen dirty_
 * to cover them. takeDirty() hands that rectangle over and starts afresh.
 */
#include "core/surface.h"

#include <algorithm>

namespace tessaly {

// A negative width or height counts as 0, since cast to size_t it would become a huge count.
Surface::Surface(Rect bounds, Rgb buttonFace)
    : bounds_(bounds), clip_(bounds), buttonFace_(buttonFace),
      pixels_(static_cast<std::size_t>(std::max(0, bounds.width())) *
                  static_cast<std::size_t>(std::max(0, bounds.height())),
              buttonFace.argb()) {}

void Surface::fillRect(const Rect& r, Rgb colour) {
    const Rect area = r.intersected(clip_);
    if (area.empty()) {
        return;
    }
    const uint32_t value = colour.argb();
    for (int32_t y = area.top; y < area.bottom; ++y) {
        uint32_t* row = at(area.left, y);
        std::fill(row, row + area.width(), value);
    }
    dirty_ = dirty_.united(area);
}

void Surface::setPixel(int32_t x, int32_t y, Rgb colour) {
    if (!clip_.contains(x, y)) {
        return;
    }
    *at(x, y) = colour.argb();
    dirty_ = dirty_.united(Rect{x, y, x + 1, y + 1});
}

// Ignores clip_, but (x, y) must lie within bounds_: with bounds_ from (10, 5) and stride 20, (12,
// 6) reads index 22.
Rgb Surface::pixel(int32_t x, int32_t y) const {
    return Rgb::fromArgb(pixels_[static_cast<std::size_t>((y - bounds_.top) * stride() +
                                                          (x - bounds_.left))]);
}

Rect Surface::takeDirty() {
    const Rect d = dirty_;
    dirty_ = Rect{};
    return d;
}

} // namespace tessaly
