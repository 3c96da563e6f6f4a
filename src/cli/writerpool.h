#pragma once
// A fixed set of threads that run jobs in the order they were handed in, so a batch can
// render, encode and write several designs at once without starting a thread per file.
// Its size comes from --jobs, by default the processors this process may run on.

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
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

    /// Runs make(thread, i) for i from 0 to n - 1 on the pool's threads, at most `ahead`
    /// of them past the one being taken, and gives each result to take(i, result) on the
    /// calling thread, in the order of i. make must not throw.
    template <class Make, class Take>
    void inOrder(std::size_t n, std::size_t ahead, Make make, Take take) {
        using Result = decltype(make(std::size_t(0), std::size_t(0)));
        ahead = std::max<std::size_t>(ahead, 1);
        std::vector<std::optional<Result>> slots(ahead);
        std::mutex mutex;
        std::condition_variable ready;
        std::size_t submitted = 0;
        std::size_t running = 0; // jobs submitted and not done; guarded by mutex
        // Also when take() throws, nothing may still refer to the slots afterwards.
        struct Drain {
            std::mutex& mutex;
            std::condition_variable& ready;
            std::size_t& running;
            ~Drain() {
                std::unique_lock lock(mutex);
                ready.wait(lock, [&] { return running == 0; });
            }
        } drain{mutex, ready, running};
        for (std::size_t i = 0; i < n; ++i) {
            for (; submitted < n && submitted < i + ahead; ++submitted) {
                {
                    std::lock_guard lock(mutex);
                    ++running;
                }
                try {
                    submit([&, index = submitted](std::size_t thread) {
                        Result result = make(thread, index);
                        // Notified with the lock held: once the last job lets go of it,
                        // the caller may return and end mutex, ready and the slots.
                        std::lock_guard lock(mutex);
                        slots[index % ahead] = std::move(result);
                        --running;
                        ready.notify_all();
                    });
                } catch (...) {
                    // Not queued (no memory for the job): not waited for either, or the
                    // drain below would wait for it for ever.
                    std::lock_guard lock(mutex);
                    --running;
                    throw;
                }
            }
            Result result;
            {
                std::unique_lock lock(mutex);
                ready.wait(lock, [&] { return slots[i % ahead].has_value(); });
                result = std::move(*slots[i % ahead]);
                slots[i % ahead].reset();
            }
            take(i, std::move(result));
        }
    }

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
