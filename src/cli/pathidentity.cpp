// What a path stands for when two paths are compared (exportrunparts::PathIdentity).

#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "cli/exportrunparts.h"
#include "core/base/filenames.h"

namespace tessaly::cli::exportrunparts {

// Turns a path into a string that is equal for two paths leading to the same file. What exists is
// identified by device and inode, so links to one file match; what does not exist yet gets its
// folder's resolved path plus its name. Each parent folder is resolved once and kept in folders_,
// so many outputs in one folder cost one resolution.
std::string PathIdentity::operator()(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        return "file " + std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
    }
    const std::string name = FileNames::name(path);
    if (name.empty() || name == "." || name == "..") {
        return "path " + resolved(path);
    }
    const std::string parent = FileNames::folder(path);
    auto [folder, added] = folders_.try_emplace(parent);
    if (added) {
        folder->second = resolved(parent);
    }
    return "path " + folder->second + "/" + name;
}

std::string PathIdentity::resolved(const std::string& folder) {
    std::string absolute = folder.empty() ? "." : folder;
    if (absolute[0] != '/') {
        if (char* cwd = ::getcwd(nullptr, 0)) {
            absolute = std::string(cwd) + "/" + absolute;
            std::free(cwd);
        }
    }
    std::string head = absolute;
    std::string tail; // the part that does not exist (or cannot be resolved)
    // realpath fails on a missing path, so names move from head to tail until head resolves: with
    // only /a existing, /a/new/x ends as head /a and tail new/x. Links in the existing part are
    // thus still followed.
    for (;;) {
        if (char* real = ::realpath(head.c_str(), nullptr)) {
            std::string result(real);
            std::free(real);
            return normal(tail.empty() ? result : result + "/" + tail);
        }
        const std::string parent = FileNames::folder(head);
        if (parent.empty() || head == "/") {
            return normal(absolute);
        }
        const std::string last = FileNames::name(head);
        tail = tail.empty() ? last : last + "/" + tail;
        head = parent;
    }
}

std::string PathIdentity::normal(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string part = path.substr(start, end - start);
        if (part == "..") {
            // A ".." removes the part before it. With none left it is dropped at the root but kept
            // in a relative path: "/../a" gives "/a", "a/../../b" gives "../b".
            if (!parts.empty() && parts.back() != "..") {
                parts.pop_back();
            } else if (path[0] != '/') {
                parts.push_back(part);
            }
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string out = path[0] == '/' ? "/" : "";
    for (const std::string& part : parts) {
        out += (out.empty() || out.back() == '/' ? "" : "/") + part;
    }
    return out.empty() ? "." : out;
}

} // namespace tessaly::cli::exportrunparts
