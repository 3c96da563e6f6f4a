#include "cli/exportbatch.h"

#include <cstdlib>
#include <unistd.h>
#include <vector>

#include "core/errortext.h"
#include "core/temporaryfiles.h"

namespace tessaly::cli {

ExportBatch::ExportBatch(TemporaryFiles& temporaries, std::size_t writerThreads,
                         std::atomic<std::size_t>& finished)
    : files_(&temporaries), finished_(finished) {
    if (const char* fault = std::getenv(kFaultVariable); fault != nullptr && *fault != '\0') {
        faultAfterRenames_ = std::strtol(fault, nullptr, 10);
    }
    if (writerThreads > 0) {
        pool_ = std::make_unique<WriterPool>(writerThreads);
    }
}

ExportBatch::~ExportBatch() {
    pool_.reset(); // every queued job done
    for (Entry& e : entries_) {
        if (e.normalStaged) {
            files_.discard(e.normal);
        }
        if (e.pressedStaged) {
            files_.discard(e.pressed);
        }
    }
}

void ExportBatch::add(ButtonExporter::Prepared prepared) {
    const std::size_t bytes = prepared.normalBytes.size() + prepared.pressedBytes.size();
    Entry& entry = entries_.emplace_back();
    entry.prepared = std::move(prepared);
    {
        std::unique_lock lock(mutex_);
        // One large design alone may exceed the bound; it waits for an empty queue.
        changed_.wait(lock,
                      [&] { return queuedBytes_ == 0 || queuedBytes_ + bytes <= kMaxQueuedBytes; });
        queuedBytes_ += bytes;
    }
    run([this, &entry, bytes] {
        stage(entry);
        std::lock_guard lock(mutex_);
        queuedBytes_ -= bytes;
    });
}

void ExportBatch::addOutcome(Outcome outcome) {
    entries_.emplace_back().outcome = std::move(outcome);
}

void ExportBatch::stage(Entry& e) {
    using P = ExportError::Picture;
    ButtonExporter::Prepared& p = e.prepared;
    // The normal file first; when it fails, the pressed one is not written (as a single
    // export stops at its first failing file).
    if (const auto failure = files_.stage(p.normalPath, p.normalBytes, e.normal)) {
        e.outcome = {p.normalPath,
                     ButtonExporter::writeError(p.normalPath, *failure, P::Normal).what(),
                     failure->errnoValue};
    } else {
        e.normalStaged = true;
        if (!p.pressedPath.empty()) {
            if (!p.pressedError.empty()) {
                e.outcome = {p.pressedPath, p.pressedError};
            } else if (const auto pf = files_.stage(p.pressedPath, p.pressedBytes, e.pressed)) {
                e.outcome = {p.pressedPath,
                             ButtonExporter::writeError(p.pressedPath, *pf, P::Pressed).what(),
                             pf->errnoValue};
            } else {
                e.pressedStaged = true;
            }
        }
    }
    // The bytes are in the temporary files now; only the names are needed any more.
    std::string().swap(p.normalBytes);
    std::string().swap(p.pressedBytes);
}

void ExportBatch::renamed() {
    const long renames = ++renames_;
    if (faultAfterRenames_ >= 0 && renames >= faultAfterRenames_) {
        ::_exit(kFaultExit);
    }
}

void ExportBatch::commit(Entry& e, const std::optional<AtomicFile::Failure>& normalFailure,
                         const std::optional<AtomicFile::Failure>& pressedFailure) {
    const ButtonExporter::Prepared& p = e.prepared;
    auto failed = [&e](const std::string& path, const AtomicFile::Failure& failure) {
        e.outcome = {path, kStreamWriteError, failure.errnoValue};
    };
    bool normalFailed = false;
    if (e.normalStaged) {
        e.normalStaged = false;
        std::optional<AtomicFile::Failure> failure = normalFailure;
        if (failure) {
            files_.discard(e.normal);
        } else {
            failure = files_.commit(e.normal);
        }
        if (failure) {
            failed(p.normalPath, *failure);
            normalFailed = true;
        } else {
            renamed();
        }
    }
    if (e.pressedStaged) {
        // After the normal file, as a single export writes them; not at all when it failed.
        e.pressedStaged = false;
        std::optional<AtomicFile::Failure> failure = pressedFailure;
        if (normalFailed || failure) {
            files_.discard(e.pressed);
        } else {
            failure = files_.commit(e.pressed);
        }
        if (!normalFailed && failure) {
            failed(p.pressedPath, *failure);
        } else if (!normalFailed) {
            renamed();
        }
    }
    ++finished_;
}

void ExportBatch::finish(const std::function<void(const Outcome&)>& done) {
    waitUntil([&] { return pending_ == 0; });
    std::vector<const AtomicFile::Batch::File*> staged;
    for (const Entry& e : entries_) {
        if (e.normalStaged) {
            staged.push_back(&e.normal);
        }
        if (e.pressedStaged) {
            staged.push_back(&e.pressed);
        }
    }
    const auto durable = files_.barrier(staged);
    if (faultAfterRenames_ == 0) {
        ::_exit(kFaultExit);
    }

    // The renames run on the writer threads too: replacing a file frees the old one's
    // blocks, which on a file system mounted with online discard waits for the disk, so
    // several at once are much faster than one after the other.
    std::size_t next = 0; // index into durable, in the order staged was filled
    for (Entry& e : entries_) {
        std::optional<AtomicFile::Failure> normalFailure;
        std::optional<AtomicFile::Failure> pressedFailure;
        if (e.normalStaged) {
            normalFailure = durable[next++];
        }
        if (e.pressedStaged) {
            pressedFailure = durable[next++];
        }
        if (!e.normalStaged && !e.pressedStaged) {
            ++finished_;
            continue;
        }
        run([this, &e, normalFailure, pressedFailure] {
            commit(e, normalFailure, pressedFailure);
        });
    }
    waitUntil([&] { return pending_ == 0; });
    for (const Entry& e : entries_) {
        done(e.outcome);
    }
    entries_.clear();
}

void ExportBatch::run(std::function<void()> job) {
    if (!pool_) {
        job();
        return;
    }
    {
        std::lock_guard lock(mutex_);
        ++pending_;
    }
    pool_->submit([this, job = std::move(job)] {
        job();
        {
            std::lock_guard lock(mutex_);
            --pending_;
        }
        changed_.notify_all();
    });
}

void ExportBatch::waitUntil(const std::function<bool()>& ready) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, ready);
}

} // namespace tessaly::cli
