#include "cli/designedits.h"

#include "core/exactmath.h"

namespace tessaly::cli {

bool DesignEdits::any() const {
    return size || colour || depth || depthPercent || light || caption || font || captionSize ||
           captionColour || captionOffset || bold || italic || underline;
}

void DesignEdits::applyTo(ButtonDesign& d) const {
    if (size) {
        d.buttonwidth = static_cast<uint32_t>(size->first);
        d.buttonheight = static_cast<uint32_t>(size->second);
    }
    if (colour) {
        d.red = colour->red;
        d.green = colour->green;
        d.blue = colour->blue;
    }
    if (depth) {
        d.depth = *depth;
    }
    if (depthPercent) {
        d.depth = cappedDepthFromPercent(d.buttonwidth, d.buttonheight, *depthPercent);
    }
    if (light) {
        d.light = *light;
    }
    if (caption) {
        d.buttontext = *caption;
    }
    if (font) {
        d.fontname = *font;
    }
    if (captionSize) {
        d.textwidth = captionSize->first;
        d.textheight = captionSize->second;
    }
    if (captionColour) {
        d.textred = static_cast<uint8_t>(captionColour->red);
        d.textgreen = static_cast<uint8_t>(captionColour->green);
        d.textblue = static_cast<uint8_t>(captionColour->blue);
    }
    if (captionOffset) {
        d.texthorz = captionOffset->first;
        d.textvert = captionOffset->second;
    }
    if (bold) {
        d.fontbold = 1;
    }
    if (italic) {
        d.fontitalic = 1;
    }
    if (underline) {
        d.fontunderline = 1;
    }
}

} // namespace tessaly::cli
