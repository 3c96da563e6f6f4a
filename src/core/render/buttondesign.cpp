#include "core/render/buttondesign.h"

#include "core/base/exactmath.h"

namespace tessaly {

ButtonDesign ButtonDesign::startup() {
    ButtonDesign d;
    d.depth = depthFromPercent(d.buttonheight, kStartupDepthPercent);
    // What switching the caption on does; buttontext already holds it.
    d.buttontext = kStartupCaptionOn ? "text" : "";
    return d;
}

} // namespace tessaly
