#include "core/temporaryfiles.h"

#include <unistd.h>

namespace tessaly {

std::size_t TemporaryFiles::removeAllAndHold() {
    mutex_.lock(); // never unlocked: see the header
    for (const std::string& path : paths_) {
        ::unlink(path.c_str());
    }
    return paths_.size();
}

} // namespace tessaly
