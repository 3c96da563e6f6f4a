/*
 * Writes recorded flag values into a design through their field rows, numbers by the row's set and
 * texts by its member pointer, then works out any depth percentage.
 */
#include "cli/designedits.h"

#include "core/base/exactmath.h"

namespace tessaly::cli {

void DesignEdits::applyTo(ButtonDesign& d) const {
    for (const Set& set : sets) {
        if (set.field->numeric()) {
            set.field->set(d, set.number);
        } else {
            d.*set.field->text = set.text;
        }
    }
    if (depthPercent) {
        d.depth = cappedDepthFromPercent(d.buttonwidth, d.buttonheight, *depthPercent);
    }
}

} // namespace tessaly::cli
