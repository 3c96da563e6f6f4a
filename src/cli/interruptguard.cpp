#include "cli/interruptguard.h"

#include <pthread.h>
#include <unistd.h>

#include "core/temporaryfiles.h"

namespace tessaly::cli {

InterruptGuard::InterruptGuard(TemporaryFiles& temporaries, std::function<std::string(int)> message,
                               Watch watch)
    : temporaries_(temporaries), message_(std::move(message)) {
    sigemptyset(&signals_);
    sigaddset(&signals_, SIGINT);
    sigaddset(&signals_, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals_, &previousMask_);
    if (watch == Watch::Thread) {
        watcher_ = std::thread([this] { this->watch(); });
    }
}

InterruptGuard::~InterruptGuard() {
    if (watcher_.joinable()) {
        stopping_ = true;
        pthread_kill(watcher_.native_handle(), SIGTERM); // wakes sigwait; seen as the stop
        watcher_.join();
    } else {
        checkpoint();
    }
    pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
}

void InterruptGuard::checkpoint() {
    const struct timespec now {};
    const int signal = sigtimedwait(&signals_, nullptr, &now);
    if (signal > 0) {
        interrupted(signal);
    }
}

void InterruptGuard::watch() {
    int signal = 0;
    while (sigwait(&signals_, &signal) != 0) {
    }
    if (stopping_) {
        return;
    }
    interrupted(signal);
}

void InterruptGuard::interrupted(int signal) {
    // From here on no temporary file can be created or renamed, so none is missed.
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
