#include "core/base/streamwrite.h"

#include <cerrno>

namespace tessaly {

int StreamWrite::put(std::FILE* stream, std::string_view text) {
    // errno only where a call failed: a successful first write may leave ENOTTY behind.
    errno = 0;
    const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    int reason = written ? 0 : errno;
    errno = 0;
    const bool flushed = std::fflush(stream) == 0;
    reason = reason != 0 || flushed ? reason : errno;
    if (reason != 0) {
        return reason;
    }
    return written && flushed && std::ferror(stream) == 0 ? 0 : -1;
}

} // namespace tessaly
