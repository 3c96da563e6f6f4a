#pragma once
// Font matches remembered between runs. Loading fontconfig's configuration (tens of XML
// files and the font caches) costs milliseconds before the first match, while a run of
// the exporter needs one or two answers that rarely change. This file keeps them:
// (face name, bold, italic, language) -> (font file, face index), together with what the answer
// depends on: the paths of fontconfig's configuration files, configured and scanned font
// folders and the environment variables fontconfig reads, with each path's state
// (modification time, size, inode, or absent) and the version of the fontconfig library
// that answered (the static exporter and the designer may link different builds and share
// the file). A lookup first checks every recorded path with one stat call each; any
// difference, any unreadable or damaged file, and the answer is "not known", so the
// caller matches the normal way. Font folders are validated by their modification times,
// as fontconfig validates its own caches. A remembered font file is used only while it is
// still the regular file it was when matched (device, inode, size, modification time).
//
// Nothing in the file is trusted unless only this user can have written it: a cache
// folder or file owned by another user, writable by others, or a symbolic link is neither
// read nor written (a forged entry would otherwise choose the caption's face, or point
// the renderer at a FIFO).
//
// The file is replaced through AtomicFile, so concurrent processes only ever see a whole
// file, and a damaged one fails its checksum and is ignored.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessaly {

class FontMatchCache {
public:
    struct Key {
        std::string face; ///< the face-name field (UTF-8)
        bool bold = false;
        bool italic = false;
        std::string language; ///< fontconfig's language name; empty: none asked
        bool operator==(const Key&) const = default;
    };
    struct Answer {
        std::string file;
        int32_t index = 0;
    };

    /// $XDG_CACHE_HOME/tessaly/fontmatches, else $HOME/.cache/tessaly/fontmatches (an
    /// XDG_CACHE_HOME that is not an absolute path is ignored); empty when neither is set.
    static std::string defaultPath();
    /// The environment variables that change fontconfig's answers, as one string.
    static std::string environment();

    /// The version of the fontconfig library this program runs with (FcGetVersion).
    static int32_t libraryVersion();

    /// path empty: nothing is read or written. library: the fontconfig version the answers
    /// belong to; a file written for another is not used (and replaced by the next store).
    explicit FontMatchCache(std::string path, int32_t library = libraryVersion());

    /// The remembered answer, when the file is intact and nothing it depends on changed.
    /// The file is read and validated on the first call only.
    std::optional<Answer> find(const Key& key);

    /// Remembers answer for key. watched are the paths the answer depends on (see above);
    /// when one of them changed at or after notBefore (seconds since the epoch, the time
    /// the configuration began to load; 0: no such check), nothing is written, since the
    /// answer may predate that change. Failures are ignored: the cache only saves time.
    void store(const Key& key, const Answer& answer, const std::vector<std::string>& watched,
               int64_t notBefore);

    /// Whether the file exists, is intact and is valid for the present state of the paths
    /// it records (for tests and diagnostics).
    bool valid();

    /// Remembered answers at most; the oldest goes first.
    static constexpr std::size_t kMaxEntries = 64;

private:
    struct Entry {
        Key key;
        Answer answer;
        std::string identity; ///< the font file's device:inode:size:mtime when matched
    };
    struct Watched {
        std::string path;
        std::string state; ///< "-" absent, else device:inode:size:mtime
    };
    void load();
    static std::string stateOf(const std::string& path);
    /// device:inode:size:mtime of the regular file at path; empty for anything else.
    static std::string identityOf(const std::string& path);

    std::string path_;
    int32_t library_ = 0;
    bool loaded_ = false;
    bool valid_ = false;
    std::vector<Watched> watched_;
    std::vector<Entry> entries_;
};

} // namespace tessaly
