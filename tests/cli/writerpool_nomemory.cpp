// WriterPool::inOrder when a job cannot be queued for want of memory: the failure reaches
// the caller once the jobs already queued are done, instead of the caller waiting for
// ever for the job that never ran. A program of its own, since it replaces the global
// operator new to fail on demand.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "cli/writerpool.h"

namespace {
// Set on one thread: that thread's next allocations fail.
thread_local bool failAllocations = false;
} // namespace

// The replacements pair malloc with free themselves; GCC, seeing free() on what operator
// new returned, would warn of a mismatch.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t bytes) {
    if (failAllocations) {
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(bytes == 0 ? 1 : bytes)) {
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace tessaly::cli {
namespace {

TEST(WriterPoolNoMemory, AJobThatCannotBeQueuedFailsTheCallAfterTheQueuedOnes) {
    for (const std::size_t failAt : {std::size_t(0), std::size_t(3)}) {
        WriterPool pool(2);
        std::atomic<int> made{0};
        std::vector<std::size_t> taken;
        taken.reserve(16);
        bool threw = false;
        try {
            pool.inOrder(
                16, 4,
                [&](std::size_t, std::size_t i) {
                    ++made;
                    return i;
                },
                [&](std::size_t i, std::size_t result) {
                    taken.push_back(result);
                    failAllocations = i == failAt; // the next job handed in cannot be
                });
        } catch (const std::bad_alloc&) {
            threw = true;
        }
        failAllocations = false;
        EXPECT_TRUE(threw) << failAt;
        // Every job that was queued ran, and the results came in order up to the failure.
        ASSERT_EQ(taken.size(), failAt + 1);
        for (std::size_t i = 0; i < taken.size(); ++i) {
            EXPECT_EQ(taken[i], i);
        }
        EXPECT_GE(made.load(), static_cast<int>(failAt + 1));
    }
}

} // namespace
} // namespace tessaly::cli
