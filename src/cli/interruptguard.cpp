#include "cli/interruptguard.h"

#include <cerrno>
#include <cstdlib>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <system_error>
#include <unistd.h>

#include "core/base/temporaryfiles.h"

namespace tessaly::cli {

sigset_t InterruptGuard::signals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        // A signal ignored when the program started (nohup, a shell's background job)
        // stays ignored: blocked, it would be queued and taken like any other. Nothing in
        // the program changes these dispositions, so the present one is the inherited one.
        struct sigaction action {};
        if (::sigaction(signal, nullptr, &action) == 0 && action.sa_handler == SIG_IGN) {
            continue;
        }
        sigaddset(&set, signal);
    }
    return set;
}

InterruptGuard::InterruptGuard(TemporaryFiles& temporaries, std::function<std::string(int)> message,
                               Watch watch)
    : temporaries_(temporaries), message_(std::move(message)), signals_(signals()) {
    pthread_sigmask(SIG_BLOCK, &signals_, &previousMask_);
    if (const char* hook = std::getenv(kSignalAtEndVariable); hook != nullptr) {
        signalAtEnd_ = std::atoi(hook);
    }
    if (watch == Watch::Thread) {
        try {
            watchFromNowOn();
        } catch (...) {
            pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
            throw;
        }
    }
}

InterruptGuard::~InterruptGuard() {
    if (completed_) {
        // The signals stay blocked: one that comes after the files are all in place stays
        // pending until the process ends with the status the run earned.
        return;
    }
    signalAtEnd();
    stopWatching();
    checkpoint(); // a signal during the shutdown still ends the run as interrupted
    pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
}

void InterruptGuard::watchFromNowOn() {
    if (watcher_.joinable()) {
        return;
    }
    signalFd_ = ::signalfd(-1, &signals_, SFD_CLOEXEC);
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC);
    if (signalFd_ < 0 || wakeFd_ < 0) {
        const int error = errno;
        stopWatching();
        throw std::system_error(error, std::generic_category(), "signalfd");
    }
    try {
        watcher_ = std::thread([this] { watch(); });
    } catch (...) {
        stopWatching();
        throw;
    }
}

void InterruptGuard::stopWatching() {
    if (watcher_.joinable()) {
        const uint64_t one = 1;
        while (::write(wakeFd_, &one, sizeof one) < 0 && errno == EINTR) {
        }
        watcher_.join(); // never returns when the thread took a signal: it ends the process
    }
    for (int* fd : {&signalFd_, &wakeFd_}) {
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    }
}

void InterruptGuard::checkpoint() {
    const struct timespec now {};
    const int signal = sigtimedwait(&signals_, nullptr, &now);
    if (signal > 0) {
        interrupted(signal);
    }
}

void InterruptGuard::signalAtEnd() {
    if (signalAtEnd_ > 0) {
        ::kill(::getpid(), signalAtEnd_);
        signalAtEnd_ = 0;
    }
}

void InterruptGuard::completed() {
    if (completed_) {
        return;
    }
    stopWatching();
    const struct timespec now {};
    while (sigtimedwait(&signals_, nullptr, &now) > 0) {
    }
    // The files are all in place: the signals stay blocked for the rest of the process,
    // so that one coming now cannot turn the earned status into death by the signal.
    sigemptyset(&signals_);
    completed_ = true;
    signalAtEnd();
}

void InterruptGuard::watch() {
    struct pollfd fds[2] = {{signalFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    for (;;) {
        if (::poll(fds, 2, -1) < 0) {
            continue; // EINTR; nothing else can fail with valid descriptors
        }
        // The signal first: one that came with the stop request still counts.
        if ((fds[0].revents & POLLIN) != 0) {
            struct signalfd_siginfo info {};
            if (::read(signalFd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
                interrupted(static_cast<int>(info.ssi_signo));
            }
        }
        if ((fds[1].revents & POLLIN) != 0) {
            return;
        }
    }
}

void InterruptGuard::interrupted(int signal) {
    // Waits for a set's renames in progress; from here on no temporary file can be created
    // or renamed, so none is missed.
    temporaries_.removeAllAndHold();
    const std::string line = message_(signal);
    for (std::size_t done = 0; done < line.size();) {
        const ssize_t n = ::write(STDERR_FILENO, line.data() + done, line.size() - done);
        if (n <= 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    ::_exit(128 + signal);
}

} // namespace tessaly::cli
