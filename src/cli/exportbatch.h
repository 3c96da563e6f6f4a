#pragma once
// The write phase of tessaly-export: the files of many designs replaced with few
// durability barriers. Each design's temporary files are written by a writer thread
// (add()) or, in a batch, by the thread that rendered it (stageAhead()) while the next
// designs render; one writer thread at a time flushes the files written so far with one
// barrier and renames them into place in the order the designs came in. Until its rename
// an output keeps its previous content, after it the complete new picture, also across a
// crash or a power loss.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli/writerpool.h"
#include "core/base/atomicfile.h"
#include "core/base/picture.h"
#include "core/export/buttonexporter.h"
#include "core/export/exporterror.h"
#include "core/sets/setexport.h"

namespace tessaly {
class TemporaryFiles;
}

namespace tessaly::cli {

class ExportBatch {
public:
    /// How one design ended: text is empty on success, else the error box text, and
    /// subject the file or design it is about.
    struct Outcome {
        std::string subject;
        std::string text;
        int systemError = 0; ///< errno behind text, 0 when none
    };

    /// temporaries notes every temporary file until it is renamed or removed. With no
    /// writer threads, the calling thread does all the work (in finish()); with them, they
    /// also make the files durable and rename them, one round at a time, as they are
    /// written.
    /// finished counts the designs whose files are in place (or failed for good), as soon
    /// as each is.
    ExportBatch(TemporaryFiles& temporaries, std::size_t writerThreads,
                std::atomic<std::size_t>& finished);
    /// Lets the commit round in progress end, and removes the temporary files of designs
    /// not finished.
    ~ExportBatch();
    ExportBatch(const ExportBatch&) = delete;
    ExportBatch& operator=(const ExportBatch&) = delete;

    /// One encoded file of a design. A non-empty error is a failure found while encoding:
    /// the file is not written and the design ends with that text.
    struct Item {
        std::string path;
        std::string bytes;
        ExportError::Picture picture = ExportError::Picture::Normal;
        std::string error;
        /// An existing device or FIFO: written in place after the barrier, just before the
        /// renames of its design (bytes kept until then), outside any section.
        bool stream = false;
        /// A picture still to be encoded as PNG into bytes, on the writer thread that
        /// writes the file.
        std::optional<Picture> unencoded = std::nullopt;
        /// Bytes made only when the file is staged, and dropped once it is (a pack's sheet:
        /// one sheet's pixels at a time). Throws ExportError, which ends the design.
        std::function<std::string()> make = nullptr;
    };

    class Staged;
    /// Writes a design's files to their temporary files on the calling thread (any thread,
    /// several at once), so that a batch's renderer threads hand on names rather than
    /// encoded bytes: what waits for its rename holds no picture. number is the design's
    /// place in the run (from 1), the one add() will give it. A failure is the design's
    /// outcome, reported when it is added; the other arguments are add()'s.
    Staged stageAhead(std::vector<Item> items, long number, bool unit = false,
                      const std::string& encodeSubject = {});
    Staged stageAhead(ButtonExporter::Prepared prepared, long number);
    Staged stageAhead(SetExport::Prepared prepared, long number, const std::string& output);
    /// Queues a design staged ahead, in its place (the number it was staged with must be
    /// the next). Waits first while kMaxUnfinished designs are not yet in place.
    void add(Staged staged);

    /// Queues a design's encoded files, written and renamed in the order given; the first
    /// that fails ends the design, and the files after it are not written. With unit (a
    /// button set) the design's files are replaced together: every file is staged and
    /// flushed before the first rename, a failure before that leaves every previous file
    /// as it was, and an interruption never falls between the renames. Waits first while
    /// the designs queued and not yet written hold more than kMaxQueuedBytes, or while
    /// kMaxUnfinished designs are not yet in place, so memory and the temporary files
    /// stay bounded.
    /// encodeSubject names a failure of an item's make() (else the item's path names it).
    void add(std::vector<Item> items, bool unit = false, const std::string& encodeSubject = {});
    /// The normal file, then the pressed one when there is one.
    void add(ButtonExporter::Prepared prepared);
    /// A button set's files, in the order SetExport wrote them. Pictures it left unencoded
    /// are encoded by a writer thread; a failure there ends the design, reported under
    /// output (the name the set was asked for).
    void add(SetExport::Prepared prepared, const std::string& output = {});
    /// A design that failed before it had files: its outcome keeps its place in the order.
    void addOutcome(Outcome outcome);
    /// Calls done with the outcome of each design that is finished (its files in place, or
    /// failed for good) and not yet reported, in the order the designs were added, and
    /// forgets them. Only on the thread that adds.
    void deliver(const std::function<void(const Outcome&)>& done);
    /// Whether a file added since the last finish() is a stream (a device or a FIFO), whose
    /// writing waits as long as its reader wants. Without writer threads only.
    bool hasStreams() const;

    /// Waits for every temporary file, makes those not yet durable durable with one
    /// barrier, renames them into place design by design and calls done with the outcome of
    /// each design not yet delivered, in the order they were added. The batch is empty
    /// afterwards.
    void finish(const std::function<void(const Outcome&)>& done);

    /// Encoded bytes that may wait for a writer thread.
    static constexpr std::size_t kMaxQueuedBytes = std::size_t(8) << 20;
    /// Designs handed to a writer thread at a time.
    static constexpr std::size_t kStageGroup = 8;
    /// A commit round waits for this many written designs (or the batch's end): a barrier (a
    /// syncfs) costs milliseconds, about as much as a hundred renames.
    static constexpr std::size_t kDesignsPerBarrier = 128;
    /// Designs added and not yet in place at most; add() waits past that. Two rounds of
    /// kDesignsPerBarrier: one being renamed while the next is written. What each holds
    /// meanwhile (its names, a few hundred bytes) is what a long batch keeps beyond a short
    /// one, so no more.
    static constexpr std::size_t kMaxUnfinished = 2 * kDesignsPerBarrier;
    /// Environment variable for tests of crash safety: when it holds a number N, the
    /// process ends abruptly (exit status kFaultExit, no clean-up) after the barrier and
    /// N renames, as a crash at that point would.
    static constexpr const char* kFaultVariable = "TESSALY_TEST_EXIT_AFTER_RENAMES";
    static constexpr int kFaultExit = 86;
    /// Environment variable for tests of the writer threads: "stage:N" or "commit:N" makes
    /// the staging or renaming of the N-th design added (counted from 1) throw std::bad_alloc, as
    /// an allocation that fails there would.
    static constexpr const char* kThrowVariable = "TESSALY_TEST_THROW_IN_WRITER";

private:
    struct Entry {
        std::vector<Item> items; ///< bytes released once written
        /// files[i] is items[i]'s temporary file; the first `staged` of them exist.
        std::vector<AtomicFile::Batch::File> files;
        std::size_t staged = 0;
        bool unit = false; ///< replaced all together or not at all
        long number = 0;   ///< its place in the run, from 1
        Outcome outcome;   ///< a failure before the barrier
        /// Names a failure to encode a picture; the file's path when empty.
        std::string encodeSubject;
        bool written = false; ///< its temporary files are written (or it failed); guarded
    };
    static std::vector<Item> itemsOf(ButtonExporter::Prepared prepared);
    static std::vector<Item> itemsOf(SetExport::Prepared prepared);
    void stage(Entry& entry);
    void stageFiles(Entry& entry);
    /// Removes the entry's staged temporary files from the first-th on.
    void discardFrom(Entry& entry, std::size_t first);
    /// Throws std::bad_alloc when the test hook asks for it at this point of this entry.
    void injectedThrow(const char* point, const Entry& entry) const;
    /// Hands the designs added since the last call to one writer thread to write.
    void submitGroup();
    /// durable[i]: the barrier's failure for the entry's staged file i, if any.
    void commit(Entry& entry, std::span<const std::optional<AtomicFile::Failure>> durable);
    void commitFiles(Entry& entry, std::span<const std::optional<AtomicFile::Failure>> durable);
    void renamed();
    /// Makes the written files of ready (consecutive entries, in order) durable with one
    /// barrier and renames them into place.
    void commitAll(const std::vector<Entry*>& ready);
    /// With mutex_ held: the written entries from the first one not committed on; whether
    /// enough of them wait for a commit round; and if so, hands the rounds to a writer
    /// thread unless one has them already.
    std::size_t writtenAhead() const;
    bool commitReady() const;
    void startCommit();
    /// A writer thread's job: commit rounds (one barrier, then the renames in order) while
    /// enough written designs wait. One such job at a time.
    void commitRounds();
    /// Runs job on a writer thread (counted in pending_), or here without any.
    void run(std::function<void()> job);

    AtomicFile::Batch files_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t queuedBytes_ = 0; ///< guarded by mutex_
    std::size_t pending_ = 0;     ///< jobs handed to the threads and not done; guarded
    /// Entries not yet delivered; references stay valid while entries are appended and
    /// the first ones removed. Its structure is guarded by mutex_.
    std::deque<Entry> entries_;
    std::size_t delivered_ = 0; ///< entries removed from the front of entries_
    std::size_t committed_ = 0; ///< entries in place (or failed), counted from the first; guarded
    bool finishing_ = false;    ///< finish() waits: commit what is written; guarded
    bool stopping_ = false;     ///< being destroyed: nothing more is committed; guarded
    bool committing_ = false;   ///< a commitRounds() job is queued or running; guarded
    std::vector<Entry*> ready_; ///< the entries of the commit round in progress
    /// Added designs not yet handed to a writer thread: handing over several at a time
    /// wakes a thread once for all of them (a wake-up costs more than writing a file).
    std::vector<Entry*> group_;
    std::size_t groupBytes_ = 0;
    std::atomic<std::size_t>& finished_;
    long faultAfterRenames_ = -1;
    std::atomic<long> renames_{0};
    std::string throwPoint_; ///< kThrowVariable's point, empty when unset
    long throwAt_ = 0;
    long added_ = 0; ///< entries added so far
    /// Last: its destructor finishes the queued jobs, which use the members above.
    std::unique_ptr<WriterPool> pool_;

public:
    /// A design's temporary files written by stageAhead() and not yet added: removed when
    /// it is dropped instead (a batch that ends early leaves no temporary file behind).
    class Staged {
    public:
        Staged() = default;
        Staged(Staged&& other) noexcept;
        Staged& operator=(Staged&& other) noexcept;
        ~Staged();

    private:
        friend class ExportBatch;
        ExportBatch* batch_ = nullptr; ///< null: nothing staged (moved from, or added)
        Entry entry_;
    };
};

} // namespace tessaly::cli
