#include "cli/exportbatch.h"

#include <algorithm>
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
        for (std::size_t i = 0; i < e.staged; ++i) {
            files_.discard(e.files[i]);
        }
    }
}

void ExportBatch::add(std::vector<Item> items) {
    std::size_t bytes = 0;
    for (const Item& item : items) {
        bytes += item.bytes.size();
    }
    Entry& entry = entries_.emplace_back();
    entry.files.resize(items.size());
    entry.items = std::move(items);
    {
        std::unique_lock lock(mutex_);
        // One large design alone may exceed the bound; it waits for an empty queue.
        const auto room = [&] {
            return queuedBytes_ == 0 || queuedBytes_ + bytes <= kMaxQueuedBytes;
        };
        if (!room()) {
            // The designs waited for must be with a writer thread first.
            lock.unlock();
            submitGroup();
            lock.lock();
            changed_.wait(lock, room);
        }
        queuedBytes_ += bytes;
    }
    group_.push_back(&entry);
    groupBytes_ += bytes;
    if (!pool_ || group_.size() >= kStageGroup) {
        submitGroup();
    }
}

void ExportBatch::submitGroup() {
    if (group_.empty()) {
        return;
    }
    run([this, group = std::move(group_), bytes = groupBytes_] {
        for (Entry* entry : group) {
            stage(*entry);
        }
        std::lock_guard lock(mutex_);
        queuedBytes_ -= bytes;
    });
    group_.clear();
    groupBytes_ = 0;
}

void ExportBatch::add(ButtonExporter::Prepared prepared) {
    std::vector<Item> items;
    items.push_back({std::move(prepared.normalPath),
                     std::move(prepared.normalBytes),
                     ExportError::Picture::Normal,
                     {}});
    if (!prepared.pressedPath.empty()) {
        items.push_back({std::move(prepared.pressedPath), std::move(prepared.pressedBytes),
                         ExportError::Picture::Pressed, std::move(prepared.pressedError)});
    }
    add(std::move(items));
}

void ExportBatch::add(SetExport::Prepared prepared) {
    std::vector<Item> items;
    for (SetExport::File& f : prepared.files) {
        items.push_back({std::move(f.path), std::move(f.bytes), ExportError::Picture::Normal, {}});
    }
    add(std::move(items));
}

void ExportBatch::addOutcome(Outcome outcome) {
    entries_.emplace_back().outcome = std::move(outcome);
}

void ExportBatch::stage(Entry& e) {
    // In order; a file that fails stops the design (as a single export stops at its first
    // failing file), so the staged files are always the first ones.
    for (std::size_t i = 0; i < e.items.size(); ++i) {
        const Item& item = e.items[i];
        if (!item.error.empty()) {
            e.outcome = {item.path, item.error};
            break;
        }
        if (const auto failure = files_.stage(item.path, item.bytes, e.files[i])) {
            e.outcome = {item.path,
                         ButtonExporter::writeError(item.path, *failure, item.picture).what(),
                         failure->errnoValue};
            break;
        }
        e.staged = i + 1;
    }
    // The bytes are in the temporary files now; only the names are needed any more.
    for (Item& item : e.items) {
        std::string().swap(item.bytes);
    }
}

void ExportBatch::renamed() {
    const long renames = ++renames_;
    if (faultAfterRenames_ >= 0 && renames >= faultAfterRenames_) {
        ::_exit(kFaultExit);
    }
}

void ExportBatch::commit(Entry& e, std::span<const std::optional<AtomicFile::Failure>> durable) {
    // In order; after a failure the later files are removed and keep their old content.
    bool failed = false;
    for (std::size_t i = 0; i < e.staged; ++i) {
        std::optional<AtomicFile::Failure> failure = durable[i];
        if (failed || failure) {
            files_.discard(e.files[i]);
        } else {
            failure = files_.commit(e.files[i]);
        }
        if (failed) {
            continue;
        }
        if (failure) {
            e.outcome = {e.items[i].path, kStreamWriteError, failure->errnoValue};
            failed = true;
        } else {
            renamed();
        }
    }
    e.staged = 0;
    ++finished_;
}

void ExportBatch::finish(const std::function<void(const Outcome&)>& done) {
    submitGroup();
    waitUntil([&] { return pending_ == 0; });
    std::vector<const AtomicFile::Batch::File*> staged;
    for (const Entry& e : entries_) {
        for (std::size_t i = 0; i < e.staged; ++i) {
            staged.push_back(&e.files[i]);
        }
    }
    const auto durable = files_.barrier(staged);
    if (faultAfterRenames_ == 0) {
        ::_exit(kFaultExit);
    }

    // The renames run on the writer threads too: replacing a file frees the old one's
    // blocks, which on a file system mounted with online discard waits for the disk, so
    // several at once are much faster than one after the other. Each thread takes one
    // run of consecutive designs (one wake-up each).
    std::vector<std::size_t> firstDurable; // per entry: its first file's index in durable
    firstDurable.reserve(entries_.size());
    std::size_t next = 0;
    for (const Entry& e : entries_) {
        firstDurable.push_back(next);
        next += e.staged;
    }
    const std::size_t runs = std::min(pool_ ? pool_->threads() : 1, entries_.size());
    const std::size_t perRun = runs == 0 ? 0 : (entries_.size() + runs - 1) / runs;
    for (std::size_t first = 0; first < entries_.size(); first += perRun) {
        const std::size_t last = std::min(entries_.size(), first + perRun);
        run([this, &durable, &firstDurable, first, last] {
            for (std::size_t i = first; i < last; ++i) {
                Entry& e = entries_[i];
                if (e.staged == 0) {
                    ++finished_;
                } else {
                    commit(e, std::span(durable).subspan(firstDurable[i], e.staged));
                }
            }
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
