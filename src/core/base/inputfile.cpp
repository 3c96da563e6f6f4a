#include "core/base/inputfile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/base/error.h"
#include "core/base/errortext.h"

namespace tessaly {

namespace {

/// Throws the refusal of anything but a regular file.
void requireRegularFile(const struct stat& info, const std::string& path) {
    if (S_ISREG(info.st_mode)) {
        return;
    }
    if (S_ISDIR(info.st_mode)) {
        throw Error(fileErrorText(EISDIR), EISDIR);
    }
    const FileKind kind = S_ISFIFO(info.st_mode)                           ? FileKind::Fifo
                          : S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) ? FileKind::Device
                          : S_ISSOCK(info.st_mode)                         ? FileKind::Socket
                                                                           : FileKind::Other;
    throw Error(notAFileText(path, kind));
}

} // namespace

InputFile::InputFile(const std::string& path) {
    // stat first: opening a device can have effects of its own (a tape rewinds), and
    // opening a FIFO without a writer blocks.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        const int error = errno;
        throw Error(pathErrorText(error, path), error);
    }
    requireRegularFile(info, path);
    // O_NONBLOCK so that a FIFO put in place of the file since the stat cannot hang the
    // open; fstat then refuses it. Regular files ignore the flag.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0) {
        const int error = errno;
        throw Error(pathErrorText(error, path), error);
    }
    try {
        if (::fstat(fd_, &info) != 0) {
            const int error = errno;
            throw Error(fileErrorText(error), error);
        }
        requireRegularFile(info, path);
    } catch (...) {
        ::close(fd_);
        throw;
    }
}

InputFile InputFile::standardInput() {
    return InputFile(STDIN_FILENO, false);
}

InputFile::~InputFile() {
    if (owned_) {
        ::close(fd_);
    }
}

bool InputFile::readToTheEnd() const {
    struct stat info {};
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    const off_t at = ::lseek(fd_, 0, SEEK_CUR);
    return at >= 0 && at >= info.st_size;
}

std::size_t InputFile::read(char* buffer, std::size_t size) {
    std::size_t have = 0;
    while (have < size) {
        const std::size_t got = readSome(buffer + have, size - have);
        if (got == 0) {
            break;
        }
        have += got;
    }
    return have;
}

std::size_t InputFile::readSome(char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, size);
        if (got >= 0) {
            return static_cast<std::size_t>(got);
        }
        if (errno != EINTR) {
            const int error = errno;
            throw Error(fileErrorText(error), error);
        }
    }
}

} // namespace tessaly
