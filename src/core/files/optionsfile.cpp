/*
 * Locates, reads and writes a small options file: three switch bytes, a compression byte and a
 * closing line end. Reading goes through read() and decode(), and apply() then merges the result
 * into the options; write() saves what serialize() builds.
 */
#include "core/files/optionsfile.h"

#include <array>

#include "core/base/atomicfile.h"
#include "core/base/error.h"
#include "core/base/errortext.h"
#include "core/base/filenames.h"
#include "core/base/inputfile.h"

namespace tessaly {

namespace {

constexpr uint8_t kCtrlZ = 26;
constexpr std::size_t kDataBytes = 4;

} // namespace

std::string OptionsFile::path(const std::string& startdir) {
    return FileNames::join(startdir, kFileName);
}

// A relative or empty XDG folder is skipped in favour of home. An empty result means neither is
// usable, so callers must check for it.
std::string OptionsFile::configPath(const char* xdgConfigHome, const char* home) {
    std::string folder;
    if (xdgConfigHome != nullptr && xdgConfigHome[0] == '/') {
        folder = xdgConfigHome;
    } else if (home != nullptr && home[0] == '/') {
        folder = FileNames::join(home, ".config");
    } else {
        return {};
    }
    return FileNames::join(FileNames::join(folder, "tessaly"), kFileName);
}

// Takes input of any length. Bytes 1, 26, 1, 9 become 1, 26, 26, 26: the first switch is on, the
// others are off, and compression is 26.
OptionsFile::Content OptionsFile::decode(std::string_view bytes) {
    std::array<uint8_t, kDataBytes> data;
    data.fill(kCtrlZ);
    for (std::size_t i = 0; i < kDataBytes && i < bytes.size(); ++i) {
        const auto byte = static_cast<uint8_t>(bytes[i]);
        if (byte == kCtrlZ) {
            break; // the rest stays 26
        }
        data[i] = byte;
    }
    Content content;
    content.exportpressed = data[0] == 1;
    content.showstatus = data[1] == 1;
    content.progressive = data[2] == 1;
    content.compression = data[3];
    return content;
}

// Switches are only turned on, never off, but compression is replaced even when the file was
// empty.
void OptionsFile::apply(const Content& content, Options& options) {
    if (content.exportpressed) {
        options.exportpressed = true;
    }
    if (content.showstatus) {
        options.showstatus = true;
    }
    if (content.progressive) {
        options.progressive = true;
    }
    options.compression = content.compression;
}

OptionsFile::Content OptionsFile::read(const std::string& path) {
    // Four bytes and no more, whatever follows them.
    InputFile file(path);
    char buffer[kDataBytes];
    const std::size_t have = file.read(buffer, kDataBytes);
    // Only the bytes actually read are passed on; the rest of buffer is uninitialised.
    return decode(std::string_view(buffer, have));
}

std::string OptionsFile::serialize(const Options& options) {
    std::string bytes(6, '\0');
    bytes[0] = options.exportpressed ? 1 : 0;
    bytes[1] = options.showstatus ? 1 : 0;
    bytes[2] = options.progressive ? 1 : 0;
    // Keeps the low byte: 300 is written as 44.
    bytes[3] = static_cast<char>(static_cast<uint8_t>(options.compression & 0xff));
    bytes[4] = 13;
    bytes[5] = 10;
    return bytes;
}

void OptionsFile::write(const std::string& path, const Options& options) {
    if (const auto failure = AtomicFile::write(path, serialize(options))) {
        throw Error(saveErrorText(*failure, path), failure->errnoValue);
    }
}

} // namespace tessaly
