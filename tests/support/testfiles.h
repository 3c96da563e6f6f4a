#pragma once
// File helpers shared by the tests that write real files.

#include <fstream>
#include <iterator>
#include <string>

#include <stdlib.h>

namespace tessaly::testing {

/// The whole content of a file; empty when it cannot be read.
inline std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// Creates or replaces a file with exactly these bytes, bypassing the code under test.
inline void writeRaw(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

/// A new empty folder /tmp/<prefix>-XXXXXX; empty string when it cannot be made.
inline std::string makeTempFolder(const std::string& prefix) {
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    return ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

} // namespace tessaly::testing
