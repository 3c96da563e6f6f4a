#pragma once
// Replacing a file so that a failed write never costs the previous content.

#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

class TemporaryFiles;

class AtomicFile {
public:
    enum class Stage { Create, Write }; // where it failed
    struct Failure {
        Stage stage;
        int errnoValue;
    };

    /// Replaces path with bytes only when they are complete: temporary file in the same folder,
    /// written, fsync'ed, renamed over path. An existing file that may not be written fails with
    /// EACCES at Stage::Create and is left untouched (do not let rename bypass a read-only file).
    /// On failure nothing is left behind and the previous file is byte-for-byte unchanged.
    ///
    /// Details:
    /// - "May not be written": opening it for writing is refused (permissions, immutable flag,
    ///   read-only mount), or it has no write permission bit at all. The second rule makes a
    ///   read-only file read-only for root too, as a read-only file attribute would be.
    /// - A replaced file keeps its permission bits (and, where allowed, owner and group); a new
    ///   file gets 0666 minus the umask.
    /// - A symbolic link is kept: the file it points to is replaced.
    /// - An existing non-regular file (a device such as /dev/null, a FIFO) cannot be replaced
    ///   by a rename; it is written in place and errors are reported as usual.
    /// - A folder fails with EISDIR at Stage::Create.
    /// - The folder must allow creating the temporary file; when it does not, the save fails
    ///   (EACCES at Stage::Create) even if the file itself is writable, rather than rewrite
    ///   the file in place where a failure could lose it.
    static std::optional<Failure> write(const std::string& path, std::string_view bytes);

    /// path is an existing file that write() writes in place (a device, a FIFO): a stream,
    /// whose writing may wait as long as its reader wants.
    static bool writesInPlace(const std::string& path);

    /// Every temporary file is named ".<file name>.<process id>-<number>" followed by this
    /// ending, in the target's folder: a process killed before it could clean up (SIGKILL,
    /// a power loss) leaves only such names behind, easy to find and safe to delete.
    static constexpr const char* kTemporarySuffix = ".tessaly-tmp";

    /// Many files replaced with one durability barrier instead of a flush each, for a batch:
    /// stage() every file (its temporary file written, nothing replaced yet), barrier() once,
    /// then commit() each file (renamed over its target) or discard() it. Until its commit a
    /// target keeps its previous content, after it the complete new one; with the barrier
    /// between, that also holds after a crash or power loss. The renames themselves are not
    /// flushed (no folder fsync): after a power loss a target may still be its previous file.
    /// The checks and failures of stage() are those of write(). The caller commits or
    /// discards every staged file.
    class Batch {
    public:
        /// registry, when given, holds every temporary file between its creation and its
        /// rename or removal (see TemporaryFiles) and must outlive the batch.
        explicit Batch(TemporaryFiles* registry = nullptr);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

        struct File {
            std::string target;    ///< what the rename replaces (a symbolic link resolved)
            std::string temporary; ///< empty: written in place (a device, a FIFO), done
            unsigned long long device = 0;
        };
        /// Writes bytes to a new temporary file for path without flushing it. Safe to call
        /// from several threads at once.
        std::optional<Failure> stage(const std::string& path, std::string_view bytes, File& file);
        /// Makes the temporary files durable: one syncfs per file system from
        /// kSyncfsFrom files on, else one fdatasync per file; when syncfs reports an error,
        /// one fdatasync per file names the files that failed. Result i is files[i]'s
        /// failure (Stage::Write), nullopt when it is durable. Call after the stage() calls.
        std::vector<std::optional<Failure>> barrier(const std::vector<const File*>& files);
        /// Renames the temporary file over its target; on failure the temporary is removed.
        std::optional<Failure> commit(const File& file);
        struct Committed {
            std::size_t renamed = 0;        ///< files[0..renamed) (those staged) are in place
            std::optional<Failure> failure; ///< the rename that failed, if any
            bool stopped = false;           ///< the run is being interrupted: nothing renamed
        };
        /// Renames the files of one set over their targets, in order (files written in
        /// place are skipped), as one section of the registry: an interruption never falls
        /// between them. The first rename that fails stops it; its temporary file and the
        /// later ones are removed.
        Committed commit(std::span<const File> files);
        /// Removes the temporary file; the target keeps its previous content.
        void discard(const File& file);

        /// From this many files on, the barrier is one syncfs per file system.
        static constexpr std::size_t kSyncfsFrom = 8;

    private:
        TemporaryFiles* registry_;
        std::mutex mutex_;
        /// One open folder per file system written to, opened before its first temporary
        /// file was written so that syncfs reports every write-back error since then.
        std::map<unsigned long long, int> fileSystems_;
    };
};

} // namespace tessaly
