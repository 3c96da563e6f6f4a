#pragma once
// SIGINT and SIGTERM during an export: the temporary files in flight are removed, every
// finished file stays, a line says how far the run got, and the process ends with
// 128 + the signal's number (130, 143).
//
// The signals are blocked and taken by a thread of their own with sigwait, so the
// clean-up runs as ordinary code (no signal handler), whatever the other threads are
// doing, even while one of them waits on a read that never ends.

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
    /// Call before any other thread starts: the signal mask is inherited. message(signal)
    /// gives the line written to standard error when a signal ends the run.
    InterruptGuard(TemporaryFiles& temporaries, std::function<std::string(int)> message);
    /// Stops watching and restores the signal mask; a signal that came in the meantime is
    /// then delivered as usual.
    ~InterruptGuard();
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

private:
    void watch();

    TemporaryFiles& temporaries_;
    std::function<std::string(int)> message_;
    sigset_t previousMask_;
    sigset_t signals_;
    std::atomic<bool> stopping_{false};
    std::thread watcher_;
};

} // namespace tessaly::cli
