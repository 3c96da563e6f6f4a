#pragma once
// Everything the designer shares between its parts: the one design, the options and
// the run-time flags. The window owns one instance; tests make fresh ones.

#include <string>

#include "core/base/options.h"
#include "core/render/buttondesign.h"
#include "core/render/renderstate.h"

namespace tessaly {

struct DesignerState {
    ButtonDesign design;
    Options options;
    RenderState render;
    bool updating = false; ///< the program itself is moving sliders; their handlers do nothing
    std::string startdir;  ///< working directory at start-up; the options file lives there
};

} // namespace tessaly
