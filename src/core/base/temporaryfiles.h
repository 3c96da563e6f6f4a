#pragma once
// The temporary files a batch has created and not yet renamed into place, so that an
// interrupted run can remove exactly those (and never a finished file), and never stops
// between the renames of one set.

#include <atomic>
#include <cstddef>
#include <mutex>
#include <pthread.h>
#include <string>
#include <unordered_set>

namespace tessaly {

class TemporaryFiles {
public:
    TemporaryFiles();
    ~TemporaryFiles();
    TemporaryFiles(const TemporaryFiles&) = delete;
    TemporaryFiles& operator=(const TemporaryFiles&) = delete;

    /// Held while a temporary file is created and noted, and across all the renames of one
    /// set (with their forgetting): removeAllAndHold() waits until every section has ended,
    /// so it never runs between a creation and its noting, or in the middle of a set.
    /// Sections share the lock (renames of different sets run at once); each lasts a few
    /// file-system calls, never a wait without bound.
    class Section {
    public:
        explicit Section(TemporaryFiles& files);
        ~Section();
        Section(const Section&) = delete;
        Section& operator=(const Section&) = delete;
        /// The run is being interrupted: create and rename nothing more (the interrupting
        /// thread removes what is noted, then ends the process).
        bool stopped() const { return stopped_; }

    private:
        TemporaryFiles& files_;
        bool stopped_;
    };

    /// Within a Section: path is about to be created (noted before it exists, so it is
    /// never missed).
    void add(const std::string& path);
    /// path was renamed or removed. Outside a Section only after the file is gone.
    void forget(const std::string& path);

    /// Waits for the sections in progress (a set whose renames began finishes them), then
    /// removes every noted file that still exists and returns how many were noted. No
    /// section can begin afterwards: the caller must end the process next (this is the
    /// interruption path).
    std::size_t removeAllAndHold();

private:
    /// Shared by sections, taken exclusively (and kept) by removeAllAndHold; writers are
    /// preferred, so a stream of new sections cannot keep the interruption waiting.
    pthread_rwlock_t sections_;
    std::atomic<bool> stopping_{false};
    std::mutex pathsMutex_; ///< guards paths_ only, never held across a system call
    std::unordered_set<std::string> paths_;
};

} // namespace tessaly
