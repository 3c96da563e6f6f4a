// Feeds arbitrary bytes to the button file reader. Besides crashes and sanitizer
// reports it checks what a successful read promises: the caption switch was reported
// exactly once, the depth percentage the window shows exists, and writing the design
// and reading it again gives it back unchanged.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/base/error.h"
#include "core/base/exactmath.h"
#include "core/files/buttonfile.h"
#include "core/render/buttondesign.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using tessaly::ButtonDesign;
    using tessaly::ButtonFile;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    ButtonDesign design;
    int switches = 0;
    bool captionOn = false;
    try {
        captionOn = ButtonFile::read(bytes, design, [&switches](bool) { ++switches; });
    } catch (const tessaly::Error&) {
        return 0; // malformed or refused: the expected way to fail
    }
    if (switches != 1) {
        std::abort();
    }
    if (!tessaly::percentFromDepth(design.depth, design.buttonheight)) {
        std::abort();
    }
    // Texts read from a file can never hold CR or Ctrl-Z, so this must not throw.
    const std::string written = ButtonFile::serialize(design, captionOn);
    ButtonDesign back;
    back.buttontext = "different";
    const bool captionBack = ButtonFile::read(written, back);
    if (!(back == design) || captionBack != captionOn) {
        std::abort();
    }
    return 0;
}
