/*
 * Converts between the program's options and their small file form. Loading runs through read(),
 * which fetches the leading bytes and passes them to decode(); apply() then merges the resulting
 * Content into the live Options. Saving runs through serialize() and an atomic file write.
 * decode(), apply() and serialize() touch no files, and failures of the file system leave as
 * Error.
 */
#include "core/optionsfile.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "core/atomicfile.h"
#include "core/error.h"
#include "core/errortext.h"

namespace tessaly {

namespace {

constexpr uint8_t kCtrlZ = 26;
constexpr std::size_t kDataBytes = 4;

} // namespace

std::string OptionsFile::path(const std::string& startdir) {
    if (startdir.empty()) {
        return kFileName;
    }
    if (startdir.back() == '/') {
        return startdir + kFileName;
    }
    return startdir + "/" + kFileName;
}

OptionsFile::Content OptionsFile::decode(std::string_view bytes) {
    std::array<uint8_t, kDataBytes> data;
    // Filling first lets the loop stop at any point: the bytes 1, 0 alone become 1, 0, 26, 26, so
    // exportpressed is on, the other switches are off and the level is 26.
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
    // Unlike the switches this is unconditional, so even an empty file resets the level, to 26.
    options.compression = content.compression;
}

OptionsFile::Content OptionsFile::read(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        throw Error(pathErrorText(errno, path));
    }
    char buffer[kDataBytes];
    std::size_t have = 0;
    // Holds errno across close(), which may overwrite it, and delays the throw until the
    // descriptor is released.
    int error = 0;
    // read() may deliver fewer bytes than asked for, so it is repeated until four are there or the
    // file ends.
    while (have < kDataBytes) {
        const ssize_t got = ::read(fd, buffer + have, kDataBytes - have);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = errno; // EISDIR for a folder of that name
            break;
        }
        if (got == 0) {
            break;
        }
        have += static_cast<std::size_t>(got);
    }
    ::close(fd);
    if (error != 0) {
        throw Error(fileErrorText(error));
    }
    return decode(std::string_view(buffer, have));
}

std::string OptionsFile::serialize(const Options& options) {
    std::string bytes(6, '\0');
    bytes[0] = options.exportpressed ? 1 : 0;
    bytes[1] = options.showstatus ? 1 : 0;
    bytes[2] = options.progressive ? 1 : 0;
    // Keeps the low byte, so 300 is stored as 44. A level of 26 equals decode()'s end mark and
    // still reads back as 26.
    bytes[3] = static_cast<char>(static_cast<uint8_t>(options.compression & 0xff));
    bytes[4] = 13;
    bytes[5] = 10;
    return bytes;
}

void OptionsFile::write(const std::string& path, const Options& options) {
    if (const auto failure = AtomicFile::write(path, serialize(options))) {
        // A failure in the Create stage is reported together with the path, a later one by its
        // error number alone.
        throw Error(failure->stage == AtomicFile::Stage::Create
                        ? pathErrorText(failure->errnoValue, path)
                        : fileErrorText(failure->errnoValue));
    }
}

} // namespace tessaly
