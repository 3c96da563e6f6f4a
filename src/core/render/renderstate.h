#pragma once
// What the renderers keep between calls: the size last drawn (for the partial erase),
// the pressed flag, and the drawing surface the last full render obtained.

#include <cstdint>

#include "core/base/rect.h"

namespace tessaly {

class Surface;

struct RenderState {
    uint32_t lastwidth = 0;     ///< width of the button last rendered
    uint32_t lastheight = 0;    ///< height of the button last rendered
    bool pressedshown = false;  ///< the pressed picture is on the surface
    Surface* current = nullptr; ///< surface of the last full render; not owned
    Rect facerect;              ///< face rectangle, recomputed before each caption draw
};

} // namespace tessaly
