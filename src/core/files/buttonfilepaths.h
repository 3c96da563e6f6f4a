#pragma once
// Texture paths in a button file: the file's folder, and a path as the file stores it
// (relative to that folder when it lies below it). For the button file's own sources only.

#include <string>
#include <string_view>

namespace tessaly::buttonfileparts {

/// Whether path is absolute.
bool isAbsolute(std::string_view path);

/// The folder part of path ("" for a name without one, "/" for a file in the root).
std::string folderOf(const std::string& path);

/// The texture path as the file stores it: relative to the file's folder when it lies
/// below it, absolute otherwise (as held when there is no folder to compare with). Never
/// tidied as text: "link/../t.png" is not "t.png" when link is a symbolic link, so the
/// path keeps the form it has, and is only ever resolved by the file system.
std::string storedPath(const std::string& path, const std::string& folder);

} // namespace tessaly::buttonfileparts
