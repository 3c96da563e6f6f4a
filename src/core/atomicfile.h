#pragma once
// Replacing a file so that a failed write never costs the previous content.

#include <optional>
#include <string>
#include <string_view>

namespace tessaly {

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
};

} // namespace tessaly
