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
        for (const AtomicFile::Batch::File& f : e.staged) {
            files_.discard(f);
        }
    }
}

void ExportBatch::add(ButtonExporter::Prepared prepared) {
    std::vector<SetExport::File> files;
    files.push_back({std::move(prepared.normalPath), std::move(prepared.normalBytes)});
    Outcome trailing;
    if (!prepared.pressedPath.empty()) {
        if (prepared.pressedError.empty()) {
            files.push_back({std::move(prepared.pressedPath), std::move(prepared.pressedBytes)});
        } else {
            trailing = {prepared.pressedPath, prepared.pressedError};
        }
    }
    add(std::move(files), std::move(trailing));
}

void ExportBatch::add(SetExport::Prepared prepared) {
    add(std::move(prepared.files), {});
}

void ExportBatch::add(std::vector<SetExport::File> files, Outcome trailing) {
    std::size_t bytes = 0;
    for (const SetExport::File& f : files) {
        bytes += f.bytes.size();
    }
    Entry& entry = entries_.emplace_back();
    entry.files = std::move(files);
    entry.trailing = std::move(trailing);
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
    // The first picture is the normal one; a later one fails as the picture it is.
    for (std::size_t i = 0; i < e.files.size(); ++i) {
        const SetExport::File& f = e.files[i];
        AtomicFile::Batch::File staged;
        if (const auto failure = files_.stage(f.path, f.bytes, staged)) {
            const auto picture =
                i == 0 ? ExportError::Picture::Normal : ExportError::Picture::Pressed;
            e.outcome = {f.path, ButtonExporter::writeError(f.path, *failure, picture).what(),
                         failure->errnoValue};
            break;
        }
        e.staged.push_back(std::move(staged));
    }
    if (e.outcome.text.empty()) {
        e.outcome = e.trailing;
    }
    // The bytes are in the temporary files now; only the names are needed any more.
    for (SetExport::File& f : e.files) {
        std::string().swap(f.bytes);
    }
}

void ExportBatch::renamed() {
    const long renames = ++renames_;
    if (faultAfterRenames_ >= 0 && renames >= faultAfterRenames_) {
        ::_exit(kFaultExit);
    }
}

void ExportBatch::commit(Entry& e,
                         const std::vector<std::optional<AtomicFile::Failure>>& failures) {
    bool failed = false;
    for (std::size_t i = 0; i < e.staged.size(); ++i) {
        const AtomicFile::Batch::File& f = e.staged[i];
        std::optional<AtomicFile::Failure> failure = failures[i];
        if (failed || failure) {
            files_.discard(f);
        } else {
            failure = files_.commit(f);
        }
        if (failed) {
            continue; // an earlier file failed: this one is not written
        }
        if (failure) {
            // The first failure in file order is the design's, whatever came after it.
            e.outcome = {e.files[i].path, kStreamWriteError, failure->errnoValue};
            failed = true;
        } else {
            renamed();
        }
    }
    e.staged.clear();
    ++finished_;
}

void ExportBatch::finish(const std::function<void(const Outcome&)>& done) {
    waitUntil([&] { return pending_ == 0; });
    std::vector<const AtomicFile::Batch::File*> staged;
    for (const Entry& e : entries_) {
        for (const AtomicFile::Batch::File& f : e.staged) {
            staged.push_back(&f);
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
        if (e.staged.empty()) {
            ++finished_;
            continue;
        }
        std::vector<std::optional<AtomicFile::Failure>> failures(
            durable.begin() + static_cast<std::ptrdiff_t>(next),
            durable.begin() + static_cast<std::ptrdiff_t>(next + e.staged.size()));
        next += e.staged.size();
        run([this, &e, failures = std::move(failures)] { commit(e, failures); });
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
