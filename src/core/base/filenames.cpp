/*
 * Derives output names by cutting and joining strings, and refuses outputs that would be hidden or
 * would replace the texture. Two separator rules run through it: nameStart accepts only '/',
 * dialogNameStart also a backslash, and each dot search builds on one of them. Only
 * sameExistingFile, and refuseTextureOverwrite through it, asks the file system.
 */
#include "core/base/filenames.h"

#include <algorithm>
#include <cctype>
#include <sys/stat.h>
#include <utility>

#include "core/base/error.h"
#include "core/base/errortext.h"

namespace tessaly {

namespace {

// Without a separator the name starts at 0; a separator at the very end gives the path's length,
// which substr accepts as an empty name.
std::size_t after(std::size_t separator) {
    return separator == std::string_view::npos ? 0 : separator + 1;
}

} // namespace

std::size_t FileNames::nameStart(std::string_view path) {
    return after(path.find_last_of('/'));
}

std::string FileNames::folder(std::string_view path) {
    const std::size_t start = nameStart(path);
    // The root keeps its slash, since an empty folder would make join return a bare name. "web/ok"
    // has start 4 and gives "web".
    return std::string(start == 0   ? std::string_view()
                       : start == 1 ? path.substr(0, 1)
                                    : path.substr(0, start - 1));
}

std::string FileNames::name(std::string_view path) {
    return std::string(path.substr(nameStart(path)));
}

std::size_t FileNames::dialogNameStart(std::string_view path) {
    return after(path.find_last_of("/\\"));
}

std::string FileNames::cutextension(std::string name) {
    const std::size_t dot = name.find('.', dialogNameStart(name));
    if (dot != std::string::npos) {
        name.erase(dot);
    }
    return name;
}

std::size_t FileNames::extensionDot(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    // A dot ahead of the name belongs to a folder: in "web.v2/ok" the dot is at 3 and the name
    // starts at 7, so there is no extension.
    if (dot == std::string_view::npos || dot < nameStart(path)) {
        return std::string_view::npos;
    }
    return dot;
}

std::string FileNames::extension(std::string_view path) {
    const std::size_t dot = extensionDot(path);
    return dot == std::string_view::npos ? std::string() : std::string(path.substr(dot));
}

std::string FileNames::stem(std::string_view path) {
    std::string_view name = path.substr(nameStart(path));
    // The position counts from the name's start, not the path's, so 0 means a leading dot.
    if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos && dot > 0) {
        name = name.substr(0, dot);
    }
    return std::string(name);
}

std::string FileNames::exportName(std::string fileName, std::string_view extension) {
    std::string name = cutextension(std::move(fileName));
    name.append(extension);
    return name;
}

void FileNames::refuseHiddenExportName(std::string_view fileName) {
    const std::string_view name = fileName.substr(dialogNameStart(fileName));
    // The empty test must come first, because front() on an empty view is undefined.
    if (name.empty() || name.front() == '.') {
        throw Error(dotExportNameText(std::string(name)));
    }
}

std::string FileNames::pressedName(const std::string& exportName, std::string_view extension) {
    // Cuts by length without comparing the text, so exportName must already end in extension. The
    // size test keeps the unsigned subtraction from wrapping.
    const std::size_t keep =
        exportName.size() >= extension.size() ? exportName.size() - extension.size() : 0;
    std::string name = exportName.substr(0, keep) + "pressed";
    name.append(extension);
    return name;
}

std::string FileNames::pressedOutputName(const std::string& output) {
    const std::size_t dot = extensionDot(output);
    if (dot == std::string::npos) {
        return output + "pressed";
    }
    return output.substr(0, dot) + "pressed" + output.substr(dot);
}

std::string FileNames::join(const std::string& folder, const std::string& name) {
    if (folder.empty()) {
        return name;
    }
    if (folder.back() == '/') {
        return folder + name;
    }
    return folder + "/" + name;
}

std::string FileNames::batchOutputName(const std::string& dir, const std::string& design,
                                       std::string_view extension) {
    // stem drops the design's own folder: "in/ok.v2.tl2" with dir "out" and ".jpg" gives
    // "out/ok.v2.jpg".
    std::string name = stem(design);
    name.append(extension);
    return join(dir, name);
}

bool FileNames::sameExistingFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    // A failed stat counts as no match, so an output that does not exist yet passes.
    return !a.empty() && !b.empty() && ::stat(a.c_str(), &first) == 0 &&
           ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

void FileNames::refuseTextureOverwrite(const std::string& texture,
                                       const std::vector<std::string>& outputs) {
    for (const std::string& output : outputs) {
        if (sameExistingFile(texture, output)) {
            throw Error(textureOverwriteText(texture, output));
        }
    }
}

std::string FileNames::rowOutputName(const std::string& output, std::string_view name) {
    const std::size_t dot = extensionDot(output);
    // With no dot the cut falls at the end and the last substr is empty, so one expression serves
    // both cases: "web/ui" and "ok" give "web/ui-ok".
    const std::size_t cut = dot == std::string::npos ? output.size() : dot;
    return output.substr(0, cut) + "-" + std::string(name) + output.substr(cut);
}

} // namespace tessaly
