#pragma once
// SIGINT, SIGTERM and SIGHUP during an export: the temporary files in flight are removed,
// every finished file stays, a set whose renames have begun finishes them, a line says how
// far the run got, and the process ends with 128 + the signal's number (130, 143, 129).
//
// The signals are blocked and taken as ordinary code (no signal handler), so the clean-up
// may lock and allocate. A batch has a thread of its own for that, which acts at once
// whatever the other threads are doing. A single export looks for a pending signal at its
// checkpoints instead and so starts no thread, as long as it only waits for the disk;
// before a wait without a bound (a FIFO or a device as output) it starts the thread too,
// so that the signals are never held back across such a wait.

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
    /// Stops watching, acts on a signal that came in the meantime (also one that came
    /// while the watching thread was being stopped) and restores the signal mask, unless
    /// completed() was called: then the signals stay blocked until the process ends.
    ~InterruptGuard();

    /// When a signal is pending: removes the temporary files, writes the message and ends
    /// the process.
    void checkpoint();
    /// Starts the watching thread if there is none yet: from now on a signal acts at once.
    /// Throws std::system_error when no thread can be started.
    void watchFromNowOn();
    /// The work is done (every file in place or reported): a signal that has not been
    /// acted on yet is dropped, and so is every later one (the signals stay blocked for
    /// the rest of the process): the run ends as it would have without them. Call it
    /// only when nothing is left that a signal should cut short.
    void completed();

    /// Environment variable for tests: when it holds a signal's number, the guard sends
    /// the process that signal as its watch ends (just after completed() has done its
    /// work, or at the start of the destructor without it), as a user's signal at that
    /// moment would come.
    static constexpr const char* kSignalAtEndVariable = "TESSALY_TEST_SIGNAL_AT_GUARD_END";

    /// The signals the guard takes: SIGINT, SIGTERM and SIGHUP, less those that are
    /// ignored (as inherited from the parent).
    static sigset_t signals();

    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

private:
    void watch();
    /// Ends the watching thread, if any; a signal it took meanwhile is acted on.
    void stopWatching();
    [[noreturn]] void interrupted(int signal);
    /// The test hook: sends the process kSignalAtEndVariable's signal, once.
    void signalAtEnd();

    TemporaryFiles& temporaries_;
    std::function<std::string(int)> message_;
    sigset_t previousMask_;
    sigset_t signals_;
    int signalFd_ = -1;   ///< the signals, read by the watching thread
    int wakeFd_ = -1;     ///< an eventfd: the watching thread stops when it is written
    int signalAtEnd_ = 0; ///< kSignalAtEndVariable's signal, 0 when unset or sent
    bool completed_ = false;
    std::thread watcher_;
};

} // namespace tessaly::cli
