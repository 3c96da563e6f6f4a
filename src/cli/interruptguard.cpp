#include "cli/interruptguard.h"

#include <pthread.h>
#include <unistd.h>

#include "core/temporaryfiles.h"

namespace tessaly::cli {

InterruptGuard::InterruptGuard(TemporaryFiles& temporaries, std::function<std::string(int)> message)
    : temporaries_(temporaries), message_(std::move(message)) {
    sigemptyset(&signals_);
    sigaddset(&signals_, SIGINT);
    sigaddset(&signals_, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals_, &previousMask_);
    watcher_ = std::thread([this] { watch(); });
}

InterruptGuard::~InterruptGuard() {
    stopping_ = true;
    pthread_kill(watcher_.native_handle(), SIGTERM); // wakes sigwait; seen as the stop
    watcher_.join();
    pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
}

void InterruptGuard::watch() {
    int signal = 0;
    while (sigwait(&signals_, &signal) != 0) {
    }
    if (stopping_) {
        return;
    }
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
