/*
 * A read-write lock lets sections run side by side until an interruption takes it for good, while
 * a separate mutex guards the set of noted paths.
 */
#include "core/base/temporaryfiles.h"

#include <unistd.h>

namespace tessaly {

TemporaryFiles::TemporaryFiles() {
    pthread_rwlockattr_t attributes;
    pthread_rwlockattr_init(&attributes);
    // New readers queue behind a waiting writer; in return a thread must not open a Section while
    // it holds one, or both could wait for ever.
    pthread_rwlockattr_setkind_np(&attributes, PTHREAD_RWLOCK_PREFER_WRITER_NONRECURSIVE_NP);
    pthread_rwlock_init(&sections_, &attributes);
    pthread_rwlockattr_destroy(&attributes);
}

TemporaryFiles::~TemporaryFiles() {
    pthread_rwlock_destroy(&sections_);
}

TemporaryFiles::Section::Section(TemporaryFiles& files) : files_(files) {
    pthread_rwlock_rdlock(&files_.sections_);
    stopped_ = files_.stopping_.load();
}

TemporaryFiles::Section::~Section() {
    pthread_rwlock_unlock(&files_.sections_);
}

void TemporaryFiles::add(const std::string& path) {
    std::lock_guard lock(pathsMutex_);
    paths_.insert(path);
}

void TemporaryFiles::forget(const std::string& path) {
    std::lock_guard lock(pathsMutex_);
    paths_.erase(path);
}

std::size_t TemporaryFiles::removeAllAndHold() {
    // Set before the wait, so a section that still enters first finds itself stopped.
    stopping_ = true;
    pthread_rwlock_wrlock(&sections_); // never unlocked: see the header
    std::lock_guard lock(pathsMutex_);
    for (const std::string& path : paths_) {
        ::unlink(path.c_str());
    }
    return paths_.size();
}

} // namespace tessaly
