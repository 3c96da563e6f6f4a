#include "cli/exportbatch.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <unistd.h>
#include <utility>
#include <vector>

#include "core/base/errortext.h"
#include "core/base/temporaryfiles.h"

namespace tessaly::cli {

ExportBatch::ExportBatch(TemporaryFiles& temporaries, std::size_t writerThreads,
                         std::atomic<std::size_t>& finished)
    : files_(&temporaries), finished_(finished) {
    if (const char* fault = std::getenv(kFaultVariable); fault != nullptr && *fault != '\0') {
        faultAfterRenames_ = std::strtol(fault, nullptr, 10);
    }
    if (const char* point = std::getenv(kThrowVariable); point != nullptr) {
        const std::string value = point;
        const std::size_t colon = value.find(':');
        if (colon != std::string::npos) {
            throwPoint_ = value.substr(0, colon);
            throwAt_ = std::strtol(value.c_str() + colon + 1, nullptr, 10);
        }
    }
    if (writerThreads > 0) {
        pool_ = std::make_unique<WriterPool>(writerThreads);
    }
}

ExportBatch::~ExportBatch() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true; // a commit still queued renames nothing more
    }
    pool_.reset(); // every queued job done
    for (Entry& e : entries_) {
        for (std::size_t i = 0; i < e.staged; ++i) {
            files_.discard(e.files[i]);
        }
    }
}

void ExportBatch::add(std::vector<Item> items, bool unit, const std::string& encodeSubject) {
    // What the design holds until it is written: its bytes, or the pixels to encode.
    std::size_t bytes = 0;
    for (const Item& item : items) {
        bytes += item.bytes.size() + (item.unencoded ? item.unencoded->rgb.size() : 0);
    }
    Entry* added = nullptr;
    {
        std::unique_lock lock(mutex_);
        // One large design alone may exceed the bound; it waits for an empty queue.
        const auto room = [&] {
            return (queuedBytes_ == 0 || queuedBytes_ + bytes <= kMaxQueuedBytes) &&
                   (!pool_ || std::size_t(added_) - committed_ < kMaxUnfinished);
        };
        if (!room()) {
            // The designs waited for must be with a writer thread first.
            lock.unlock();
            submitGroup();
            lock.lock();
            changed_.wait(lock, room);
        }
        queuedBytes_ += bytes;
        added = &entries_.emplace_back();
    }
    Entry& entry = *added;
    entry.files.resize(items.size());
    entry.items = std::move(items);
    entry.unit = unit;
    entry.number = ++added_;
    entry.encodeSubject = encodeSubject;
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
        for (Entry* entry : group) {
            entry->written = true;
        }
        startCommit();
    });
    group_.clear();
    groupBytes_ = 0;
}

std::vector<ExportBatch::Item> ExportBatch::itemsOf(ButtonExporter::Prepared prepared) {
    std::vector<Item> items;
    items.push_back({std::move(prepared.normalPath),
                     std::move(prepared.normalBytes),
                     ExportError::Picture::Normal,
                     {}});
    if (!prepared.pressedPath.empty()) {
        items.push_back({std::move(prepared.pressedPath), std::move(prepared.pressedBytes),
                         ExportError::Picture::Pressed, std::move(prepared.pressedError)});
    }
    return items;
}

std::vector<ExportBatch::Item> ExportBatch::itemsOf(SetExport::Prepared prepared) {
    std::vector<Item> items;
    for (SetExport::File& f : prepared.files) {
        items.push_back({std::move(f.path),
                         std::move(f.bytes),
                         ExportError::Picture::Normal,
                         {},
                         false,
                         std::move(f.picture)});
    }
    return items;
}

void ExportBatch::add(ButtonExporter::Prepared prepared) {
    add(itemsOf(std::move(prepared)));
}

void ExportBatch::add(SetExport::Prepared prepared, const std::string& output) {
    add(itemsOf(std::move(prepared)), true, output);
}

ExportBatch::Staged ExportBatch::stageAhead(std::vector<Item> items, long number, bool unit,
                                            const std::string& encodeSubject) {
    Staged staged;
    Entry& entry = staged.entry_;
    entry.files.resize(items.size());
    entry.items = std::move(items);
    entry.unit = unit;
    entry.number = number;
    entry.encodeSubject = encodeSubject;
    staged.batch_ = this; // from here on its temporary files are removed if it is dropped
    stage(entry);
    entry.written = true;
    return staged;
}

ExportBatch::Staged ExportBatch::stageAhead(ButtonExporter::Prepared prepared, long number) {
    return stageAhead(itemsOf(std::move(prepared)), number);
}

ExportBatch::Staged ExportBatch::stageAhead(SetExport::Prepared prepared, long number,
                                            const std::string& output) {
    return stageAhead(itemsOf(std::move(prepared)), number, true, output);
}

void ExportBatch::add(Staged staged) {
    // The designs added before it may still wait for a writer thread; they come first.
    submitGroup();
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock,
                      [&] { return !pool_ || std::size_t(added_) - committed_ < kMaxUnfinished; });
        // A stream's bytes wait for the barrier; nothing else of it is queued.
        Entry& entry = entries_.emplace_back(std::move(staged.entry_));
        staged.batch_ = nullptr;
        entry.number = ++added_;
        startCommit();
    }
}

ExportBatch::Staged::Staged(Staged&& other) noexcept
    : batch_(std::exchange(other.batch_, nullptr)), entry_(std::move(other.entry_)) {}

ExportBatch::Staged& ExportBatch::Staged::operator=(Staged&& other) noexcept {
    if (this != &other) {
        if (batch_ != nullptr) {
            batch_->discardFrom(entry_, 0);
        }
        batch_ = std::exchange(other.batch_, nullptr);
        entry_ = std::move(other.entry_);
    }
    return *this;
}

ExportBatch::Staged::~Staged() {
    if (batch_ != nullptr) {
        batch_->discardFrom(entry_, 0);
    }
}

bool ExportBatch::hasStreams() const {
    for (const Entry& e : entries_) {
        for (const Item& item : e.items) {
            if (item.stream) {
                return true;
            }
        }
    }
    return false;
}

void ExportBatch::injectedThrow(const char* point, const Entry& entry) const {
    if (entry.number == throwAt_ && throwPoint_ == point) {
        throw std::bad_alloc();
    }
}

void ExportBatch::discardFrom(Entry& e, std::size_t first) {
    for (std::size_t i = first; i < e.staged; ++i) {
        files_.discard(e.files[i]);
        e.files[i] = {};
    }
    e.staged = std::min(e.staged, first);
}

void ExportBatch::addOutcome(Outcome outcome) {
    // Nothing to write; it still waits for the designs before it, to keep its place.
    submitGroup();
    {
        std::lock_guard lock(mutex_);
        Entry& entry = entries_.emplace_back();
        entry.outcome = std::move(outcome);
        entry.number = ++added_;
        entry.written = true;
        startCommit();
    }
    changed_.notify_all();
}

void ExportBatch::stage(Entry& e) {
    // A writer thread's job: whatever is thrown here (an allocation) is this design's
    // failure, never the end of the program.
    try {
        stageFiles(e);
    } catch (const std::bad_alloc&) {
        discardFrom(e, 0);
        e.outcome = {e.items.empty() ? std::string() : e.items.front().path, kOutOfMemory};
    } catch (const std::exception& ex) {
        discardFrom(e, 0);
        e.outcome = {e.items.empty() ? std::string() : e.items.front().path, ex.what()};
    }
    // The bytes are in the temporary files now; only the names (and a stream's bytes,
    // written after the barrier) are needed any more.
    for (std::size_t i = 0; i < e.items.size(); ++i) {
        e.items[i].unencoded.reset(); // not encoded when an earlier file failed
        e.items[i].make = nullptr;
        if (!e.items[i].stream || i >= e.staged) {
            std::string().swap(e.items[i].bytes);
        }
    }
}

void ExportBatch::stageFiles(Entry& e) {
    injectedThrow("stage", e);
    // In order; a file that fails stops the design (as a single export stops at its first
    // failing file), so the staged files are always the first ones.
    for (std::size_t i = 0; i < e.items.size(); ++i) {
        Item& item = e.items[i];
        if (!item.error.empty()) {
            e.outcome = {item.path, item.error};
            break;
        }
        if (item.unencoded) {
            try {
                item.bytes = SetExport::encodePng(*item.unencoded);
            } catch (const ExportError& ex) {
                e.outcome = {e.encodeSubject.empty() ? item.path : e.encodeSubject, ex.what(),
                             ex.systemError()};
                break;
            }
            item.unencoded.reset();
        }
        if (item.make) {
            try {
                item.bytes = item.make();
            } catch (const ExportError& ex) {
                e.outcome = {e.encodeSubject.empty() ? item.path : e.encodeSubject, ex.what(),
                             ex.systemError()};
                break;
            }
            item.make = nullptr;
        }
        if (AtomicFile::writesInPlace(item.path)) {
            item.stream = true; // written after the barrier
        } else if (const auto failure = files_.stage(item.path, item.bytes, e.files[i])) {
            e.outcome = {item.path,
                         ButtonExporter::writeError(item.path, *failure, item.picture).what(),
                         failure->errnoValue};
            break;
        } else {
            std::string().swap(item.bytes); // in the temporary file now
        }
        e.staged = i + 1;
    }
    if (e.unit && !e.outcome.text.empty()) {
        discardFrom(e, 0); // a set is replaced whole or not at all
    }
}

void ExportBatch::renamed() {
    const long renames = ++renames_;
    if (faultAfterRenames_ >= 0 && renames >= faultAfterRenames_) {
        ::_exit(kFaultExit);
    }
}

void ExportBatch::commit(Entry& e, std::span<const std::optional<AtomicFile::Failure>> durable) {
    try {
        commitFiles(e, durable);
    } catch (const std::bad_alloc&) {
        discardFrom(e, 0);
        e.outcome = {e.items.front().path, kOutOfMemory};
    } catch (const std::exception& ex) {
        discardFrom(e, 0);
        e.outcome = {e.items.front().path, ex.what()};
    }
    e.staged = 0;
    ++finished_;
}

void ExportBatch::commitFiles(Entry& e,
                              std::span<const std::optional<AtomicFile::Failure>> durable) {
    injectedThrow("commit", e);
    // The files to put in place: all staged ones, or those before the first that could not
    // be made durable (of a set: none).
    std::size_t count = e.staged;
    for (std::size_t i = 0; i < e.staged; ++i) {
        if (durable[i]) {
            e.outcome = {e.items[i].path, kStreamWriteError, durable[i]->errnoValue};
            count = e.unit ? 0 : i;
            break;
        }
    }
    // Streams first, outside any section: their reader decides how long they take, and an
    // interruption meanwhile removes the staged files, which keep their previous content.
    for (std::size_t i = 0; i < count; ++i) {
        Item& item = e.items[i];
        if (!item.stream) {
            continue;
        }
        const auto failure = AtomicFile::write(item.path, item.bytes);
        std::string().swap(item.bytes);
        if (failure) {
            e.outcome = {item.path,
                         ButtonExporter::writeError(item.path, *failure, item.picture).what(),
                         failure->errnoValue};
            count = e.unit ? 0 : i;
            break;
        }
    }
    discardFrom(e, count);
    const AtomicFile::Batch::Committed done =
        files_.commit(std::span<const AtomicFile::Batch::File>(e.files.data(), count));
    if (done.stopped) {
        // The run is being interrupted; the interrupting thread removes the temporary
        // files and ends the process. Wait for that rather than report anything.
        for (;;) {
            ::pause();
        }
    }
    for (std::size_t i = 0; i < done.renamed; ++i) {
        renamed();
    }
    if (done.failure) {
        std::size_t failed = 0; // the file whose rename failed: the renamed-th staged one
        for (std::size_t seen = 0; failed < count; ++failed) {
            if (!e.files[failed].temporary.empty() && seen++ == done.renamed) {
                break;
            }
        }
        e.outcome = {e.items[failed].path, kStreamWriteError, done.failure->errnoValue};
    }
    e.staged = 0;
}

std::size_t ExportBatch::writtenAhead() const {
    std::size_t n = 0;
    for (std::size_t i = committed_ - delivered_; i < entries_.size() && entries_[i].written; ++i) {
        ++n;
    }
    return n;
}

void ExportBatch::commitAll(const std::vector<Entry*>& ready) {
    std::vector<const AtomicFile::Batch::File*> staged;
    for (const Entry* e : ready) {
        for (std::size_t i = 0; i < e->staged; ++i) {
            staged.push_back(&e->files[i]);
        }
    }
    const auto durable = files_.barrier(staged);
    if (faultAfterRenames_ == 0) {
        ::_exit(kFaultExit);
    }
    // The renames run on one thread, one after the other, each set inside its own section
    // of the temporary-file registry: eight threads renaming into one folder queue on the
    // folder's lock and took 17 ms a rename against 1.8 ms one at a time.
    std::size_t firstDurable = 0; // the entry's first file's index in durable
    for (Entry* e : ready) {
        if (e->staged == 0) {
            ++finished_;
        } else {
            const std::size_t count = e->staged;
            commit(*e, std::span(durable).subspan(firstDurable, count));
            firstDurable += count;
        }
        if (pool_) {
            {
                std::lock_guard lock(mutex_);
                ++committed_;
            }
            changed_.notify_all();
        }
    }
}

bool ExportBatch::commitReady() const {
    const std::size_t written = writtenAhead();
    return !stopping_ && (written >= kDesignsPerBarrier || (finishing_ && written > 0));
}

void ExportBatch::startCommit() {
    if (pool_ && !committing_ && commitReady()) {
        committing_ = true;
        pool_->submit([this] { commitRounds(); });
    }
}

void ExportBatch::commitRounds() {
    for (;;) {
        std::size_t last = 0; // the number of entries committed after this round
        try {
            std::unique_lock lock(mutex_);
            if (!commitReady()) {
                committing_ = false;
                return;
            }
            ready_.clear();
            const std::size_t first = committed_ - delivered_;
            last = committed_ + writtenAhead();
            for (std::size_t i = first; i < last - delivered_; ++i) {
                ready_.push_back(&entries_[i]);
            }
            lock.unlock();
            commitAll(ready_);
        } catch (const std::bad_alloc&) {
            // No memory for the list of files or the barrier's results: the designs of
            // this round fail, none of them replaced (the renames come after both).
            std::unique_lock lock(mutex_);
            while (committed_ < last) {
                Entry& e = entries_[committed_ - delivered_];
                lock.unlock();
                discardFrom(e, 0);
                e.outcome = {e.items.empty() ? e.outcome.subject : e.items.front().path,
                             kOutOfMemory};
                ++finished_;
                lock.lock();
                ++committed_;
            }
            lock.unlock();
            changed_.notify_all();
        }
    }
}

void ExportBatch::deliver(const std::function<void(const Outcome&)>& done) {
    for (;;) {
        Outcome outcome;
        {
            std::lock_guard lock(mutex_);
            if (delivered_ == committed_) {
                return;
            }
            outcome = std::move(entries_.front().outcome);
            entries_.pop_front();
            ++delivered_;
        }
        done(outcome);
    }
}

void ExportBatch::finish(const std::function<void(const Outcome&)>& done) {
    submitGroup();
    if (pool_) {
        {
            // The last round waits for every file, so that it is one barrier for all.
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return pending_ == 0; });
            finishing_ = true;
            startCommit();
        }
        for (;;) {
            deliver(done);
            std::unique_lock lock(mutex_);
            if (delivered_ == std::size_t(added_)) {
                break;
            }
            changed_.wait(lock, [this] { return committed_ > delivered_; });
        }
        std::lock_guard lock(mutex_);
        finishing_ = false;
        return;
    }
    std::vector<Entry*> ready;
    for (Entry& e : entries_) {
        ready.push_back(&e);
    }
    commitAll(ready);
    for (const Entry& e : entries_) {
        done(e.outcome);
    }
    delivered_ += entries_.size();
    committed_ = delivered_;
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

} // namespace tessaly::cli
