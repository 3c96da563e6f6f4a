#pragma once
// Writing a whole text to a standard stream and learning whether it arrived: the
// programs' --help and --version answers, which must fail (not exit 0) when standard
// output is a full disk or a closed pipe. The core writes only where the caller says;
// the message is the caller's.

#include <cstdio>
#include <string_view>

namespace tessaly {

class StreamWrite {
public:
    /// Writes text to stream and flushes it. 0 when all of it was written; otherwise the
    /// errno of the call that failed, or -1 when the stream reports an error without one.
    static int put(std::FILE* stream, std::string_view text);
};

} // namespace tessaly
