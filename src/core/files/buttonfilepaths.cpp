// Texture paths in a button file: made whole, compared with the file's folder, stored
// relative to it when they lie below it.
#include "core/files/buttonfilepaths.h"

#include <filesystem>
#include <system_error>

namespace tessaly::buttonfileparts {

namespace {

namespace fs = std::filesystem;

/// path made whole from the working folder when it is relative; nothing else changes
/// ("." stands for the working folder itself).
std::string wholePath(const std::string& path) {
    if (isAbsolute(path)) {
        return path;
    }
    std::error_code error;
    const std::string cwd = fs::current_path(error).string();
    if (error) {
        return path;
    }
    return path.empty() || path == "." ? cwd : cwd + "/" + path;
}

/// What follows folder in path when path begins with folder's text and a slash; the
/// kernel resolves folder + "/" + the rest exactly as it resolves path, whatever links,
/// "." or ".." either holds. Empty when path does not begin so.
std::string rest(const std::string& path, const std::string& folder) {
    if (folder.empty() || path.compare(0, folder.size(), folder) != 0 ||
        (folder.back() != '/' && (path.size() == folder.size() || path[folder.size()] != '/'))) {
        return {};
    }
    const std::size_t start = path.find_first_not_of('/', folder.size());
    return start == std::string::npos ? std::string() : path.substr(start);
}

} // namespace

bool isAbsolute(std::string_view path) {
    return !path.empty() && path.front() == '/';
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return "";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string storedPath(const std::string& path, const std::string& folder) {
    // No folder: the design's bytes alone, not a file, so nothing to be relative to (the
    // working folder would make an absolute path relative, and the bytes read back
    // elsewhere would name another picture).
    if (folder.empty()) {
        return path;
    }
    const std::string base = wholePath(folder);
    const std::string full = wholePath(path);
    if (std::string below = rest(full, base); !below.empty()) {
        return below;
    }
    // Below it once both are resolved (the folder or the picture named through a link).
    std::error_code error;
    const fs::path realBase = fs::canonical(base, error);
    if (!error) {
        const fs::path realFull = fs::canonical(full, error);
        if (!error) {
            if (std::string below = rest(realFull.string(), realBase.string()); !below.empty()) {
                return below;
            }
        }
    }
    return full;
}

} // namespace tessaly::buttonfileparts
