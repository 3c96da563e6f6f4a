#pragma once
// SIGINT and SIGTERM during an export: the temporary files in flight are removed, every
// finished file stays, a line says how far the run got, and the process ends with
// 128 + the signal's number (130, 143).
//
// The signals are blocked and taken with sigwait, so the clean-up runs as ordinary code
// (no signal handler). A batch has a thread of its own for that, which acts at once
// whatever the other threads are doing; a single export, which only writes one or two
// files and never waits on anything but the disk, looks for a pending signal at its
// checkpoints instead and so starts no thread at all.

#include <atomic>
#include <csignal>
#include <functional>
#include <string>
#include <thread>

namespace tessaly {
class TemporaryFiles;
}

namespace tessaly::cli {

class InterruptGuard {
public:
    enum class Watch {
        Thread,      ///< a thread acts on the signal as it comes
        Checkpoints, ///< checkpoint() and the destructor act on a pending signal
    };
    /// Call before any other thread starts: the signal mask is inherited. message(signal)
    /// gives the line written to standard error when a signal ends the run.
    InterruptGuard(TemporaryFiles& temporaries, std::function<std::string(int)> message,
                   Watch watch);
    /// Acts on a signal that came in the meantime (Checkpoints), stops watching and
    /// restores the signal mask.
    ~InterruptGuard();

    /// With Watch::Checkpoints: when SIGINT or SIGTERM is pending, removes the temporary
    /// files, writes the message and ends the process.
    void checkpoint();
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

private:
    void watch();
    [[noreturn]] void interrupted(int signal);

    TemporaryFiles& temporaries_;
    std::function<std::string(int)> message_;
    sigset_t previousMask_;
    sigset_t signals_;
    std::atomic<bool> stopping_{false};
    std::thread watcher_;
};

} // namespace tessaly::cli
