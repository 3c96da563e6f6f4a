#pragma once
// The temporary files a batch has created and not yet renamed into place, so that an
// interrupted run can remove exactly those (and never a finished file).

#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_set>

namespace tessaly {

class TemporaryFiles {
public:
    TemporaryFiles() = default;
    TemporaryFiles(const TemporaryFiles&) = delete;
    TemporaryFiles& operator=(const TemporaryFiles&) = delete;

    /// Creating and renaming a temporary file both happen while the lock is held, so that
    /// removeAll() never runs between the creation of a file and its noting, or between a
    /// rename and its forgetting.
    std::unique_lock<std::mutex> lock() { return std::unique_lock(mutex_); }
    /// With lock() held: path is about to be created (noted before it exists, so it is
    /// never missed).
    void addLocked(const std::string& path) { paths_.insert(path); }
    /// With lock() held: path was renamed or removed.
    void forgetLocked(const std::string& path) { paths_.erase(path); }

    /// Removes every noted file that still exists and returns how many were noted. The
    /// lock stays held for good: nothing can create or rename a temporary file afterwards,
    /// so the caller must end the process next (this is the interruption path).
    std::size_t removeAllAndHold();

private:
    std::mutex mutex_;
    std::unordered_set<std::string> paths_;
};

} // namespace tessaly
