#pragma once
// A drawing surface in preview coordinates: the pixels of a rectangle of the main
// window's client area (or an off-screen stand-in for export), with the clip state of
// a device context. Writes outside the surface or its clip are dropped silently.

#include <cstdint>
#include <vector>

#include "core/base/rect.h"
#include "core/base/rgb.h"

namespace tessaly {

class Surface {
public:
    /// The main window's client area, 481 x 387, in which the preview is drawn.
    static constexpr Rect kClientArea{0, 0, 481, 387};

    /// bounds: the covered rectangle in preview coordinates. buttonFace: the system
    /// colour used to erase, passed by the window from its palette.
    explicit Surface(Rect bounds = kClientArea, Rgb buttonFace = kDefaultButtonFace);

    const Rect& bounds() const { return bounds_; }
    Rgb buttonFace() const { return buttonFace_; }
    void setButtonFace(Rgb face) { buttonFace_ = face; }

    /// Clip handling as on a freshly obtained device context: resetClip makes the whole
    /// surface drawable; intersectClip narrows it and can never widen it again.
    void resetClip() { clip_ = bounds_; }
    void intersectClip(const Rect& r) { clip_ = clip_.intersected(r); }
    const Rect& clip() const { return clip_; }

    /// Fills r (right and bottom excluded) within the clip.
    void fillRect(const Rect& r, Rgb colour);
    /// Sets one pixel if it lies within the clip.
    void setPixel(int32_t x, int32_t y, Rgb colour);
    /// The pixel at (x, y); (x, y) must lie inside bounds().
    Rgb pixel(int32_t x, int32_t y) const;
    /// True if (x, y) lies inside bounds().
    bool covers(int32_t x, int32_t y) const { return bounds_.contains(x, y); }

    /// Raw rows, 0xFFRRGGBB per pixel, row y of preview coordinates at
    /// data() + (y - bounds().top) * stride(); for blitting and fast fills.
    const uint32_t* data() const { return pixels_.data(); }
    uint32_t* data() { return pixels_.data(); }
    int32_t stride() const { return bounds_.width(); }
    /// Pointer to the pixel at (x, y), which must lie inside bounds().
    uint32_t* at(int32_t x, int32_t y) {
        return pixels_.data() + (y - bounds_.top) * stride() + (x - bounds_.left);
    }

    /// Records that r was written directly (through at()); clipped to bounds.
    void markDirty(const Rect& r) { dirty_ = dirty_.united(r.intersected(bounds_)); }
    /// The rectangle written since the last call, then forgets it. The window repaints it.
    Rect takeDirty();

private:
    Rect bounds_;
    Rect clip_;
    Rgb buttonFace_;
    Rect dirty_;
    std::vector<uint32_t> pixels_;
};

} // namespace tessaly
