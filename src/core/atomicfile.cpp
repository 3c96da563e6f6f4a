#include "core/atomicfile.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaly {

namespace {

using Failure = AtomicFile::Failure;
using Stage = AtomicFile::Stage;

/// Closes a descriptor on every path out of a scope unless released.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int get() const { return fd_; }
    /// Closes now and reports the error of close (0 when it succeeded).
    int close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

private:
    int fd_;
};

/// Writes all bytes, continuing after partial writes and interruptions. 0 or errno.
int writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (written == 0) {
            return EIO; // a regular file never accepts nothing; do not loop forever
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

/// Devices and FIFOs: there is nothing a rename could keep, so they are written directly.
std::optional<Failure> writeInPlace(const std::string& path, std::string_view bytes) {
    // O_NONBLOCK so that a FIFO without a reader fails (ENXIO) instead of hanging.
    Descriptor fd(::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0) {
        return Failure{Stage::Create, errno};
    }
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags >= 0) {
        ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
    }
    if (const int error = writeAll(fd.get(), bytes); error != 0) {
        return Failure{Stage::Write, error};
    }
    if (const int error = fd.close(); error != 0) {
        return Failure{Stage::Write, error};
    }
    return std::nullopt;
}

/// A name for the temporary file that no other writer picks: process id, a per-process
/// counter and the clock. The file is created with O_EXCL, so a clash only costs a retry.
std::string temporaryName(const std::string& folder, const std::string& base, unsigned attempt) {
    static std::atomic<unsigned long> counter{0};
    const auto ticks = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".%ld.%lu.%llx.%u.tmp", static_cast<long>(::getpid()),
                  counter.fetch_add(1), ticks & 0xffffffffULL, attempt);
    // Keep the name well inside NAME_MAX (255) however long the target's name is.
    return folder + "/." + base.substr(0, 120) + suffix;
}

void syncFolder(const std::string& folder) {
    // Makes the rename itself durable. Not every file system allows it; the content is
    // already safe at this point, so a failure here is not reported.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

std::optional<AtomicFile::Failure> AtomicFile::write(const std::string& path,
                                                     std::string_view bytes) {
    if (path.empty()) {
        return Failure{Stage::Create, ENOENT};
    }
    std::string target = path;
    struct stat existing {};
    const bool exists = ::stat(path.c_str(), &existing) == 0;
    if (!exists && errno != ENOENT) {
        return Failure{Stage::Create, errno}; // ENOTDIR, ELOOP, EACCES on a folder, ...
    }
    if (exists) {
        if (S_ISDIR(existing.st_mode)) {
            return Failure{Stage::Create, EISDIR};
        }
        if (!S_ISREG(existing.st_mode)) {
            return writeInPlace(path, bytes);
        }
        // A link stays a link: replace the file it points to.
        std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                             &std::free);
        if (!resolved) {
            return Failure{Stage::Create, errno};
        }
        target = resolved.get();
        if ((existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
            return Failure{Stage::Create, EACCES};
        }
        Descriptor probe(::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
        if (probe.get() < 0) {
            return Failure{Stage::Create, errno};
        }
    }

    const std::size_t slash = target.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : target.substr(0, slash);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    if (base.empty()) {
        return Failure{Stage::Create, EISDIR}; // "folder/" names no file
    }

    std::string temporary;
    int rawFd = -1;
    for (unsigned attempt = 0; attempt < 100 && rawFd < 0; ++attempt) {
        temporary = temporaryName(folder, base, attempt);
        // New files: 0666 and the kernel applies the umask. Replacements get the old
        // file's bits below; until then only the owner can read the temporary file.
        rawFd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
                       exists ? 0600 : 0666);
        if (rawFd < 0 && errno != EEXIST) {
            return Failure{Stage::Create, errno};
        }
    }
    if (rawFd < 0) {
        return Failure{Stage::Create, EEXIST};
    }
    Descriptor fd(rawFd);
    auto fail = [&](Stage stage, int error) {
        if (fd.get() >= 0) {
            fd.close();
        }
        ::unlink(temporary.c_str());
        return Failure{stage, error};
    };

    if (exists) {
        // Owner and group only succeed for root or when unchanged; either way the
        // permission bits below are what decides who may use the file.
        if (::fchown(fd.get(), existing.st_uid, existing.st_gid) != 0) {
            // Not an error: an ordinary user cannot give files away.
        }
        if (::fchmod(fd.get(), existing.st_mode & 07777) != 0) {
            return fail(Stage::Create, errno);
        }
    }
    if (const int error = writeAll(fd.get(), bytes); error != 0) {
        return fail(Stage::Write, error);
    }
    if (::fsync(fd.get()) != 0) {
        return fail(Stage::Write, errno);
    }
    if (const int error = fd.close(); error != 0) {
        return fail(Stage::Write, error);
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        return fail(Stage::Write, errno);
    }
    syncFolder(folder);
    return std::nullopt;
}

} // namespace tessaly
