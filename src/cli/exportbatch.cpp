#include "cli/exportbatch.h"

#include <cstdlib>
#include <unistd.h>
#include <vector>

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
                     ButtonExporter::writeError(p.normalPath, *failure, P::Normal).what()};
    } else {
        e.normalStaged = true;
        if (!p.pressedPath.empty()) {
            if (!p.pressedError.empty()) {
                e.outcome = {p.pressedPath, p.pressedError};
            } else if (const auto pf = files_.stage(p.pressedPath, p.pressedBytes, e.pressed)) {
                e.outcome = {p.pressedPath,
                             ButtonExporter::writeError(p.pressedPath, *pf, P::Pressed).what()};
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

void ExportBatch::commit(Entry& e, bool normalDurable, bool pressedDurable) {
    const ButtonExporter::Prepared& p = e.prepared;
    const std::string writeFailed = "Stream-Write-Fehler";
    bool normalFailed = false;
    if (e.normalStaged) {
        e.normalStaged = false;
        if (!normalDurable) {
            files_.discard(e.normal);
            normalFailed = true;
        } else if (files_.commit(e.normal)) {
            normalFailed = true;
        } else {
            renamed();
        }
        if (normalFailed) {
            e.outcome = {p.normalPath, writeFailed};
        }
    }
    if (e.pressedStaged) {
        // After the normal file, as a single export writes them; not at all when it failed.
        e.pressedStaged = false;
        if (normalFailed || !pressedDurable) {
            files_.discard(e.pressed);
            if (!normalFailed) {
                e.outcome = {p.pressedPath, writeFailed};
            }
        } else if (files_.commit(e.pressed)) {
            e.outcome = {p.pressedPath, writeFailed};
        } else {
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
        const bool normalDurable = !e.normalStaged || !durable[next];
        next += e.normalStaged ? 1 : 0;
        const bool pressedDurable = !e.pressedStaged || !durable[next];
        next += e.pressedStaged ? 1 : 0;
        if (!e.normalStaged && !e.pressedStaged) {
            ++finished_;
            continue;
        }
        run([this, &e, normalDurable, pressedDurable] {
            commit(e, normalDurable, pressedDurable);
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
