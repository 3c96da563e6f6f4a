#pragma once
// What the exporter's run sources share: the fonts a batch worker keeps, and what a path
// stands for when two paths are compared. For ExportRun's own sources.

#include <cstddef>
#include <map>
#include <string>

namespace tessaly::cli::exportrunparts {

// Logical fonts a batch worker keeps set up: varied designs rarely share a size, so a few
// serve the designs that do (a caption table's rows, copies of one design) while each
// thread's fonts hold the same memory after a hundred designs as after ten thousand.
constexpr std::size_t kBatchSizedFonts = 4;

// What a path stands for when two paths are compared: the file itself (device and inode)
// when it exists, so links and different spellings of one file compare equal; otherwise
// its folder resolved (absolute, "." and ".." and symbolic links resolved) and its name.
// Folders are resolved once each (a batch writes every picture into one).
class PathIdentity {
public:
    std::string operator()(const std::string& path);

private:
    /// folder made absolute, with the symbolic links of its longest existing leading part
    /// resolved (realpath), then "." and ".." taken out as written.
    static std::string resolved(const std::string& folder);

    /// path without empty and "." parts, each ".." taking away the part before it.
    static std::string normal(const std::string& path);

    std::map<std::string, std::string> folders_;
};

} // namespace tessaly::cli::exportrunparts
