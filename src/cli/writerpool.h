#pragma once
// A fixed set of threads that run jobs in the order they were handed in, so a batch can
// keep several file operations (some of them waiting for the disk) going at once without
// starting a thread per file.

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
    /// The number of threads.
    std::size_t threads() const { return threads_.size(); }

private:
    void work();
    /// Runs the jobs still queued and ends the threads.
    void stop();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

} // namespace tessaly::cli
