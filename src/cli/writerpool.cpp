#include "cli/writerpool.h"

#include <algorithm>
#include <sched.h>

namespace tessaly::cli {

WriterPool::WriterPool(std::size_t threads) {
    threads = std::max<std::size_t>(threads, 1);
    threads_.reserve(threads);
    try {
        for (std::size_t i = 0; i < threads; ++i) {
            threads_.emplace_back([this, i] { work(i); });
        }
    } catch (...) {
        // A thread that cannot be started (no memory, no more threads): end the ones
        // already running, since a joinable thread destroyed would terminate the program.
        stop();
        throw;
    }
}

WriterPool::~WriterPool() {
    stop();
}

void WriterPool::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) {
        t.join();
    }
    threads_.clear();
}

void WriterPool::submit(std::function<void()> job) {
    submit([job = std::move(job)](std::size_t) { job(); });
}

void WriterPool::submit(std::function<void(std::size_t)> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

std::size_t WriterPool::availableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        return std::max(1, CPU_COUNT(&set));
    }
    return 1;
}

void WriterPool::work(std::size_t index) {
    for (;;) {
        std::function<void(std::size_t)> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) {
                return; // stopping, and nothing left to do
            }
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job(index);
    }
}

} // namespace tessaly::cli
