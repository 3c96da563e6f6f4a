#pragma once
// A fixed set of threads that run jobs in the order they were handed in, so a batch can
// render, encode and write several designs at once without starting a thread per file.
// Its size comes from --jobs, by default the processors this process may run on.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tessaly::cli {

class WriterPool {
public:
    /// Starts threads threads (at least one). Throws std::system_error when a thread
    /// cannot be started; the ones already started are ended first.
    explicit WriterPool(std::size_t threads);
    /// Runs the jobs still queued, then ends the threads.
    ~WriterPool();
    WriterPool(const WriterPool&) = delete;
    WriterPool& operator=(const WriterPool&) = delete;

    /// Queues a job; one of the threads runs it. Jobs must not throw.
    void submit(std::function<void()> job);
    /// The same for a job that keeps per-thread state: it is given the index (from 0 to
    /// threads() - 1) of the thread that runs it.
    void submit(std::function<void(std::size_t thread)> job);
    /// The number of threads.
    std::size_t threads() const { return threads_.size(); }

    /// The processors this process may run on (sched_getaffinity: a taskset or a
    /// container's limit counts), at least 1.
    static std::size_t availableProcessors();

private:
    void work(std::size_t index);
    /// Runs the jobs still queued and ends the threads.
    void stop();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void(std::size_t)>> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

} // namespace tessaly::cli
