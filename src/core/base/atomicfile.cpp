#include "core/base/atomicfile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/base/filenames.h"
#include "core/base/temporaryfiles.h"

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

/// A name for the temporary file that no other writer picks: process id and a per-process
/// counter, with the fixed ending that marks it. The file is created with O_EXCL, so a
/// clash (a stale file of a process with the same id) only costs a retry.
std::string temporaryName(const std::string& folder, const std::string& base) {
    static std::atomic<unsigned long> counter{0};
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".%ld-%lu%s", static_cast<long>(::getpid()),
                  counter.fetch_add(1), AtomicFile::kTemporarySuffix);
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

/// What a replacement of path needs to know, found before anything is written.
struct Plan {
    std::string target; ///< path with a symbolic link resolved
    std::string folder;
    std::string base;
    bool exists = false;
    bool inPlace = false; ///< an existing device or FIFO: write it directly
    struct stat existing {};
};

/// The checks of write() before the temporary file is made.
std::optional<Failure> plan(const std::string& path, Plan& p) {
    if (path.empty()) {
        return Failure{Stage::Create, ENOENT};
    }
    p.target = path;
    // lstat first: only a symbolic link needs the second look (and realpath below).
    p.exists = ::lstat(path.c_str(), &p.existing) == 0;
    const bool link = p.exists && S_ISLNK(p.existing.st_mode);
    if (link) {
        p.exists = ::stat(path.c_str(), &p.existing) == 0;
    }
    if (!p.exists && errno != ENOENT) {
        return Failure{Stage::Create, errno}; // ENOTDIR, ELOOP, EACCES on a folder, ...
    }
    if (p.exists) {
        if (S_ISDIR(p.existing.st_mode)) {
            return Failure{Stage::Create, EISDIR};
        }
        if (!S_ISREG(p.existing.st_mode)) {
            p.inPlace = true;
            return std::nullopt;
        }
        if (link) {
            // A link stays a link: replace the file it points to.
            std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                                 &std::free);
            if (!resolved) {
                return Failure{Stage::Create, errno};
            }
            p.target = resolved.get();
        }
        if ((p.existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
            return Failure{Stage::Create, EACCES};
        }
        Descriptor probe(::open(p.target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
        if (probe.get() < 0) {
            return Failure{Stage::Create, errno};
        }
    }

    p.folder = FileNames::folder(p.target);
    if (p.folder.empty()) {
        p.folder.push_back('.'); // a bare name is in the working directory
    }
    p.base = FileNames::name(p.target);
    if (p.base.empty()) {
        return Failure{Stage::Create, EISDIR}; // "folder/" names no file
    }
    return std::nullopt;
}

/// Creates the temporary file for a plan and writes bytes to it, unflushed and still open
/// in fd. registry, when given, notes the name before the file exists. On failure nothing
/// is left behind.
std::optional<Failure> createAndWrite(const Plan& p, std::string_view bytes,
                                      TemporaryFiles* registry, std::string& temporary, int& fd) {
    fd = -1;
    for (unsigned attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = temporaryName(p.folder, p.base);
        std::optional<TemporaryFiles::Section> section;
        if (registry != nullptr) {
            section.emplace(*registry);
            if (section->stopped()) {
                return Failure{Stage::Create, EINTR}; // the run is ending
            }
            registry->add(temporary);
        }
        // New files: 0666 and the kernel applies the umask. Replacements get the old
        // file's bits below; until then only the owner can read the temporary file.
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
                    p.exists ? 0600 : 0666);
        const int error = errno;
        if (fd < 0 && registry != nullptr) {
            registry->forget(temporary);
        }
        if (fd < 0 && error != EEXIST) {
            return Failure{Stage::Create, error};
        }
    }
    if (fd < 0) {
        return Failure{Stage::Create, EEXIST};
    }
    auto fail = [&](Stage stage, int error) {
        ::close(fd);
        fd = -1;
        // Removed before it is forgotten: an interruption in between removes it again.
        ::unlink(temporary.c_str());
        if (registry != nullptr) {
            registry->forget(temporary);
        }
        return Failure{stage, error};
    };
    if (p.exists) {
        // Owner and group only succeed for root or when unchanged; either way the
        // permission bits below are what decides who may use the file.
        if (::fchown(fd, p.existing.st_uid, p.existing.st_gid) != 0) {
            // Not an error: an ordinary user cannot give files away.
        }
        if (::fchmod(fd, p.existing.st_mode & 07777) != 0) {
            return fail(Stage::Create, errno);
        }
    }
    if (const int error = writeAll(fd, bytes); error != 0) {
        return fail(Stage::Write, error);
    }
    return std::nullopt;
}

/// Removes a temporary file that will not be renamed.
void removeTemporary(const std::string& temporary, TemporaryFiles* registry) {
    // Removed before it is forgotten: an interruption in between removes it again.
    ::unlink(temporary.c_str());
    if (registry != nullptr) {
        registry->forget(temporary);
    }
}

/// fdatasync on a file by its name; 0 or errno.
int syncData(const std::string& path) {
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) {
        return errno;
    }
    if (::fdatasync(fd.get()) != 0) {
        return errno;
    }
    return fd.close();
}

} // namespace

std::optional<AtomicFile::Failure> AtomicFile::write(const std::string& path,
                                                     std::string_view bytes) {
    Plan p;
    if (auto failure = plan(path, p)) {
        return failure;
    }
    if (p.inPlace) {
        return writeInPlace(path, bytes);
    }
    std::string temporary;
    int rawFd = -1;
    if (auto failure = createAndWrite(p, bytes, nullptr, temporary, rawFd)) {
        return failure;
    }
    Descriptor fd(rawFd);
    auto fail = [&](int error) {
        if (fd.get() >= 0) {
            fd.close();
        }
        ::unlink(temporary.c_str());
        return Failure{Stage::Write, error};
    };
    // Full durability, one file at a time: the designer's Save has nothing else to wait for.
    if (::fsync(fd.get()) != 0) {
        return fail(errno);
    }
    if (const int error = fd.close(); error != 0) {
        return fail(error);
    }
    if (::rename(temporary.c_str(), p.target.c_str()) != 0) {
        return fail(errno);
    }
    syncFolder(p.folder);
    return std::nullopt;
}

bool AtomicFile::writesInPlace(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}

AtomicFile::Batch::Batch(TemporaryFiles* registry) : registry_(registry) {}

AtomicFile::Batch::~Batch() {
    for (const auto& [device, fd] : fileSystems_) {
        ::close(fd);
    }
}

std::optional<AtomicFile::Failure> AtomicFile::Batch::stage(const std::string& path,
                                                            std::string_view bytes, File& file) {
    file = File{};
    Plan p;
    if (auto failure = plan(path, p)) {
        return failure;
    }
    if (p.inPlace) {
        file.target = path;
        return writeInPlace(path, bytes);
    }
    struct stat folder {};
    if (::stat(p.folder.c_str(), &folder) != 0) {
        return Failure{Stage::Create, errno};
    }
    const auto device = static_cast<unsigned long long>(folder.st_dev);
    {
        std::lock_guard lock(mutex_);
        if (fileSystems_.find(device) == fileSystems_.end()) {
            const int fd = ::open(p.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd >= 0) {
                fileSystems_.emplace(device, fd);
            }
        }
    }
    std::string temporary;
    int rawFd = -1;
    if (auto failure = createAndWrite(p, bytes, registry_, temporary, rawFd)) {
        return failure;
    }
    if (::close(rawFd) != 0) {
        const int error = errno;
        removeTemporary(temporary, registry_);
        return Failure{Stage::Write, error};
    }
    file.target = p.target;
    file.temporary = std::move(temporary);
    file.device = device;
    return std::nullopt;
}

std::vector<std::optional<AtomicFile::Failure>>
AtomicFile::Batch::barrier(const std::vector<const File*>& files) {
    std::vector<std::optional<Failure>> results(files.size());
    std::size_t staged = 0;
    for (const File* f : files) {
        staged += f->temporary.empty() ? 0 : 1;
    }
    if (staged == 0) {
        return results;
    }
    if (staged >= kSyncfsFrom) {
        // One flush of each file system the files are on: far cheaper than a journal
        // commit per file, and the kernel reports any write-back error since the folder
        // was opened, which was before the first temporary file on it was written.
        bool allSynced = true;
        std::map<unsigned long long, bool> synced;
        for (const File* f : files) {
            if (f->temporary.empty() || synced.count(f->device) != 0) {
                continue;
            }
            const auto it = fileSystems_.find(f->device);
            const bool ok = it != fileSystems_.end() && ::syncfs(it->second) == 0;
            synced[f->device] = ok;
            allSynced = allSynced && ok;
        }
        if (allSynced) {
            return results;
        }
    }
    // Few files, or syncfs reported an error: each file on its own, so that the ones that
    // failed are known.
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (files[i]->temporary.empty()) {
            continue;
        }
        if (const int error = syncData(files[i]->temporary); error != 0) {
            results[i] = Failure{Stage::Write, error};
        }
    }
    return results;
}

std::optional<AtomicFile::Failure> AtomicFile::Batch::commit(const File& file) {
    return commit(std::span(&file, 1)).failure;
}

AtomicFile::Batch::Committed AtomicFile::Batch::commit(std::span<const File> files) {
    Committed result;
    std::size_t next = 0;
    // Several files are one set: another process renaming the same set at the same time
    // would leave a mix of both. The renames of a set hold an exclusive lock on its folder
    // (flock, which every open of the folder takes on its own), so concurrent writers of a
    // set follow one another and the last one's set is in place whole. Taken before the
    // section, so that an interruption never waits for another process.
    int folderLock = -1;
    if (std::count_if(files.begin(), files.end(),
                      [](const File& f) { return !f.temporary.empty(); }) > 1) {
        const auto first = std::find_if(files.begin(), files.end(),
                                        [](const File& f) { return !f.temporary.empty(); });
        const std::string folder = FileNames::folder(first->target);
        folderLock = ::open(folder.empty() ? "." : folder.c_str(),
                            O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
        if (folderLock >= 0) {
            while (::flock(folderLock, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    struct Unlock {
        int fd;
        ~Unlock() {
            if (fd >= 0) {
                ::close(fd); // releases the lock
            }
        }
    } unlock{folderLock};
    {
        // One section for the whole set: an interruption waits until its renames are
        // done (microseconds each, no wait without bound), or finds none begun.
        std::optional<TemporaryFiles::Section> section;
        if (registry_ != nullptr) {
            section.emplace(*registry_);
            if (section->stopped()) {
                result.stopped = true;
                return result; // the interrupting thread removes the temporary files
            }
        }
        for (; next < files.size(); ++next) {
            const File& file = files[next];
            if (file.temporary.empty()) {
                continue;
            }
            if (::rename(file.temporary.c_str(), file.target.c_str()) != 0) {
                result.failure = Failure{Stage::Write, errno};
                break;
            }
            ++result.renamed;
            if (registry_ != nullptr) {
                registry_->forget(file.temporary);
            }
        }
    }
    // The one that failed and the ones after it keep their previous content.
    for (; next < files.size(); ++next) {
        discard(files[next]);
    }
    return result;
}

void AtomicFile::Batch::discard(const File& file) {
    if (!file.temporary.empty()) {
        removeTemporary(file.temporary, registry_);
    }
}

} // namespace tessaly
