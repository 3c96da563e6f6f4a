#pragma once
// The four options that the options file stores and the export and status bar read.

#include <cstdint>

namespace tessaly {

struct Options {
    bool exportpressed = false; ///< export also writes the pressed picture
    bool showstatus = false;    ///< status bar messages are shown
    bool progressive = false;   ///< JPEG export writes progressive JPEG
    int32_t compression = 0;    ///< 0..100 from the track bar; the file stores the low byte

    bool operator==(const Options&) const = default;
};

} // namespace tessaly
