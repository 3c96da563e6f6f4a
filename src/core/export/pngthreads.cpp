// The threads a large picture's filtering and compression share, started once and kept:
// each call hands its work to those of them that are free, and the calling thread works
// on it as well, so a call never waits for a thread to become free.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "core/export/pngparts.h"

namespace tessaly::pngparts {
namespace {

// One shareWork() call, on its caller's stack.
struct Job {
    std::size_t count;
    void (*body)(const void*, std::size_t);
    const void* context;
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::size_t seats;            // helpers that may still join; guarded by Helpers::mutex_
    std::size_t working = 0;      // helpers in it now; guarded by Helpers::mutex_
    std::condition_variable left; // working fell to 0

    Job(std::size_t n, void (*b)(const void*, std::size_t), const void* c, std::size_t helpers)
        : count(n), body(b), context(c), seats(helpers) {}

    void run() {
        try {
            for (std::size_t k = next++; k < count && !failed; k = next++) {
                body(context, k);
            }
        } catch (const std::bad_alloc&) {
            failed = true;
        }
    }
};

class Helpers {
public:
    static Helpers& instance() {
        // Ended at exit, after main() has returned: no call can be running then.
        static Helpers helpers;
        return helpers;
    }

    ~Helpers() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_) {
            t.join();
        }
    }

    void share(Job& job) {
        {
            std::lock_guard lock(mutex_);
            // As many threads as the widest call has asked for; fewer if the system
            // gives no more (the same result, later).
            while (threads_.size() < job.seats) {
                try {
                    threads_.emplace_back([this] { serve(); });
                } catch (const std::system_error&) {
                    break;
                }
            }
            if (!threads_.empty()) {
                jobs_.push_back(&job);
            }
        }
        wake_.notify_all();
        job.run();
        std::unique_lock lock(mutex_);
        // No helper joins from now on; wait for those that did.
        for (auto it = jobs_.begin(); it != jobs_.end(); ++it) {
            if (*it == &job) {
                jobs_.erase(it);
                break;
            }
        }
        job.left.wait(lock, [&] { return job.working == 0; });
    }

private:
    Helpers() = default;

    void serve() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) {
                return;
            }
            Job& job = *jobs_.front();
            if (--job.seats == 0) {
                jobs_.pop_front();
            }
            ++job.working;
            lock.unlock();
            job.run();
            lock.lock();
            // Notified with the lock held: once it is let go, the caller may return and
            // end the job.
            if (--job.working == 0) {
                job.left.notify_all();
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job*> jobs_; // calls with seats left, oldest first
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

} // namespace

void shareWork(std::size_t count, std::size_t helpers, void (*body)(const void*, std::size_t),
               const void* context) {
    Job job(count, body, context, helpers);
    if (helpers > 0) {
        Helpers::instance().share(job);
    } else {
        job.run();
    }
    if (job.failed) {
        throw std::bad_alloc();
    }
}

} // namespace tessaly::pngparts
