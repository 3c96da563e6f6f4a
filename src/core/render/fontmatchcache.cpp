#include "core/render/fontmatchcache.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <set>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "core/base/atomicfile.h"
#include "core/base/filenames.h"

namespace tessaly {

namespace {

constexpr const char* kHeader = "tessaly font matches 3";
// A cache file larger than this is not ours (64 entries and a few hundred paths are a few
// tens of kilobytes).
constexpr std::size_t kMaxFileBytes = std::size_t(1) << 20;

/// One field of a line: bytes that could split or end a field are written %XX; the empty
/// string is "~".
std::string escape(const std::string& text) {
    if (text.empty()) {
        return "~";
    }
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F || c == '%' || c == '~') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", byte);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

std::optional<std::string> unescape(std::string_view field) {
    if (field == "~") {
        return std::string();
    }
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '%') {
            out += field[i];
            continue;
        }
        unsigned value = 0;
        if (i + 2 >= field.size() ||
            std::from_chars(field.data() + i + 1, field.data() + i + 3, value, 16).ptr !=
                field.data() + i + 3) {
            return std::nullopt;
        }
        out += static_cast<char>(value);
        i += 2;
    }
    return out;
}

/// FNV-1a, 64 bits: enough to tell a torn or damaged file from an intact one.
uint64_t checksum(std::string_view text) {
    uint64_t h = 0xcbf29ce484222325ULL;
    for (const char c : text) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ULL;
    }
    return h;
}

/// The fields of a line, split at single spaces; at most kMaxFields (a line with more
/// reports kMaxFields + 1, which no kind of line has).
constexpr std::size_t kMaxFields = 7;
struct Fields {
    std::array<std::string_view, kMaxFields> at;
    std::size_t count = 0;
};

Fields splitFields(std::string_view line) {
    Fields f;
    std::size_t start = 0;
    while (start <= line.size()) {
        if (f.count == kMaxFields) {
            ++f.count;
            break;
        }
        const std::size_t space = std::min(line.find(' ', start), line.size());
        f.at[f.count++] = line.substr(start, space - start);
        start = space + 1;
    }
    return f;
}

/// Whether only this user can have written what info describes: owned by the effective
/// user and writable neither by its group nor by others (root's cache is root's alone too).
bool trusted(const struct stat& info) {
    return info.st_uid == ::geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

/// Whether the folder that holds path is a real folder (not a symbolic link) that only
/// this user can change: then no one else can replace or add a file in it.
bool trustedFolder(const std::string& path) {
    const std::string folder = FileNames::folder(path);
    struct stat info {};
    return ::lstat(folder.empty() ? "." : folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           trusted(info);
}

/// The cache file's bytes when the file and its folder are trusted and it is a regular file
/// of at most kMaxFileBytes. The checks are made on the opened descriptors, so nothing can
/// be swapped in between; O_NONBLOCK keeps a FIFO from blocking the open.
std::optional<std::string> readTrusted(const std::string& path) {
    const std::string folder = FileNames::folder(path);
    const int dir = ::open(folder.empty() ? "." : folder.c_str(),
                           O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0) {
        return std::nullopt;
    }
    struct stat info {};
    const bool dirTrusted = ::fstat(dir, &info) == 0 && trusted(info);
    const std::string name = FileNames::name(path);
    const int fd = dirTrusted ? ::openat(dir, name.c_str(),
                                         O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)
                              : -1;
    ::close(dir);
    if (fd < 0) {
        return std::nullopt;
    }
    std::optional<std::string> data;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && trusted(info) &&
        static_cast<uintmax_t>(info.st_size) <= kMaxFileBytes) {
        data.emplace();
        char chunk[4096];
        for (;;) {
            const ssize_t got = ::read(fd, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0 || data->size() + static_cast<std::size_t>(got) > kMaxFileBytes) {
                data.reset();
                break;
            }
            if (got == 0) {
                break;
            }
            data->append(chunk, static_cast<std::size_t>(got));
        }
    }
    ::close(fd);
    return data;
}

/// Creates folder and its parent when missing (private to the user, as cache folders are).
void makeFolders(const std::string& folder) {
    const std::string parent = FileNames::folder(folder);
    if (!parent.empty() && parent != "/") {
        ::mkdir(parent.c_str(), 0700);
    }
    ::mkdir(folder.c_str(), 0700);
}

} // namespace

std::string FontMatchCache::defaultPath() {
    const char* cacheHome = std::getenv("XDG_CACHE_HOME");
    if (cacheHome != nullptr && cacheHome[0] == '/') {
        return std::string(cacheHome) + "/tessaly/fontmatches";
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return std::string(home) + "/.cache/tessaly/fontmatches";
    }
    return {};
}

std::string FontMatchCache::environment() {
    // What fontconfig reads: where its configuration is, the user's folders it expands,
    // and the languages it adds to every pattern.
    static const char* const kNames[] = {"FONTCONFIG_FILE",
                                         "FONTCONFIG_PATH",
                                         "FONTCONFIG_SYSROOT",
                                         "HOME",
                                         "XDG_CONFIG_HOME",
                                         "XDG_DATA_HOME",
                                         "FC_LANG",
                                         "LC_ALL",
                                         "LC_CTYPE",
                                         "LANG"};
    std::string text;
    for (const char* name : kNames) {
        const char* value = std::getenv(name);
        text += name;
        if (value != nullptr) {
            text += '=';
            text += value;
        } else {
            text += '-';
        }
        text += '\n';
    }
    return text;
}

int32_t FontMatchCache::libraryVersion() {
    return FcGetVersion();
}

FontMatchCache::FontMatchCache(std::string path, int32_t library)
    : path_(std::move(path)), library_(library) {}

std::string FontMatchCache::identityOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return {};
    }
    char identity[128];
    std::snprintf(identity, sizeof identity, "%ju:%ju:%jd:%jd.%09ld",
                  static_cast<uintmax_t>(info.st_dev), static_cast<uintmax_t>(info.st_ino),
                  static_cast<intmax_t>(info.st_size), static_cast<intmax_t>(info.st_mtim.tv_sec),
                  info.st_mtim.tv_nsec);
    return identity;
}

std::string FontMatchCache::stateOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return errno == ENOENT || errno == ENOTDIR ? "-" : "?";
    }
    char state[160];
    std::snprintf(state, sizeof state, "%ju:%ju:%jd:%jd.%09ld:%jd.%09ld",
                  static_cast<uintmax_t>(info.st_dev), static_cast<uintmax_t>(info.st_ino),
                  static_cast<intmax_t>(info.st_size), static_cast<intmax_t>(info.st_mtim.tv_sec),
                  info.st_mtim.tv_nsec, static_cast<intmax_t>(info.st_ctim.tv_sec),
                  info.st_ctim.tv_nsec);
    return state;
}

void FontMatchCache::load() {
    if (loaded_) {
        return;
    }
    loaded_ = true;
    valid_ = false;
    watched_.clear();
    entries_.clear();
    if (path_.empty()) {
        return;
    }
    const std::optional<std::string> file = readTrusted(path_);
    if (!file) {
        return;
    }
    // Runs on every start of the exporter, so it parses in place (views into the file)
    // and checks each watched path as soon as its line is read.
    const std::string_view data = *file;
    // The last line is "sum <hex>" over everything before it.
    const std::size_t sumAt = data.rfind("sum ");
    if (sumAt == std::string_view::npos || (sumAt > 0 && data[sumAt - 1] != '\n') ||
        data.back() != '\n') {
        return;
    }
    char expected[32];
    std::snprintf(expected, sizeof expected, "sum %016" PRIx64 "\n",
                  checksum(data.substr(0, sumAt)));
    if (data.substr(sumAt) != expected) {
        return;
    }

    std::vector<Watched> watched;
    std::vector<Entry> entries;
    bool environmentSeen = false;
    bool librarySeen = false;
    std::size_t lineStart = 0;
    bool first = true;
    while (lineStart < sumAt) {
        const std::size_t end = data.find('\n', lineStart);
        const std::string_view line = data.substr(lineStart, end - lineStart);
        lineStart = end + 1;
        if (first) {
            if (line != kHeader) {
                return;
            }
            first = false;
            continue;
        }
        const Fields f = splitFields(line);
        const std::string_view kind = f.at[0];
        if (kind == "env" && f.count == 2) {
            const auto value = unescape(f.at[1]);
            if (!value || *value != environment()) {
                return; // written for another environment
            }
            environmentSeen = true;
        } else if (kind == "fontconfig" && f.count == 2) {
            if (f.at[1] != std::to_string(library_)) {
                return; // written by a program that links another fontconfig
            }
            librarySeen = true;
        } else if (kind == "path" && f.count == 3) {
            auto path = unescape(f.at[1]);
            if (!path) {
                return;
            }
            std::string state = stateOf(*path);
            if (state != f.at[2]) {
                return; // the configuration or the fonts changed since
            }
            watched.push_back({std::move(*path), std::move(state)});
        } else if (kind == "match" && f.count == 7 && f.at[1].size() == 2 && !f.at[5].empty()) {
            auto face = unescape(f.at[3]);
            auto fontFile = unescape(f.at[4]);
            auto language = unescape(f.at[6]);
            const std::string_view indexText = f.at[2];
            int32_t index = -1;
            const auto [indexEnd, error] =
                std::from_chars(indexText.data(), indexText.data() + indexText.size(), index);
            if (!face || !fontFile || !language || fontFile->empty() || error != std::errc() ||
                indexEnd != indexText.data() + indexText.size() || index < 0) {
                return;
            }
            entries.push_back(
                {Key{std::move(*face), f.at[1][0] == '1', f.at[1][1] == '1', std::move(*language)},
                 Answer{std::move(*fontFile), index}, std::string(f.at[5])});
        } else {
            return;
        }
    }
    if (!environmentSeen || !librarySeen || watched.empty()) {
        return;
    }
    watched_ = std::move(watched);
    entries_ = std::move(entries);
    valid_ = true;
}

bool FontMatchCache::valid() {
    loaded_ = false;
    load();
    return valid_;
}

std::optional<FontMatchCache::Answer> FontMatchCache::find(const Key& key) {
    load();
    if (!valid_) {
        return std::nullopt;
    }
    for (const Entry& e : entries_) {
        if (e.key == key) {
            // The file fontconfig named then, not whatever has taken its name since (a
            // changed font, a FIFO that would block the open).
            if (identityOf(e.answer.file) != e.identity) {
                return std::nullopt;
            }
            return e.answer;
        }
    }
    return std::nullopt;
}

void FontMatchCache::store(const Key& key, const Answer& answer,
                           const std::vector<std::string>& watched, int64_t notBefore) {
    if (path_.empty() || watched.empty()) {
        return;
    }
    std::string identity = identityOf(answer.file);
    if (identity.empty()) {
        return; // not a regular file: nothing a later run could check it against
    }
    load();
    std::vector<Watched> now;
    std::set<std::string> seen;
    for (const std::string& path : watched) {
        if (!seen.insert(path).second) {
            continue;
        }
        struct stat info {};
        if (notBefore > 0 && ::stat(path.c_str(), &info) == 0 &&
            info.st_mtim.tv_sec >= notBefore - 1) {
            return; // changed while (or just before) the configuration was loaded
        }
        now.push_back({path, stateOf(path)});
    }
    // Answers recorded under the same state stay; any other state starts afresh.
    bool same = valid_ && now.size() == watched_.size();
    for (std::size_t i = 0; same && i < now.size(); ++i) {
        same = now[i].path == watched_[i].path && now[i].state == watched_[i].state;
    }
    if (!same) {
        entries_.clear();
    }
    std::erase_if(entries_, [&](const Entry& e) { return e.key == key; });
    entries_.push_back({key, answer, std::move(identity)});
    if (entries_.size() > kMaxEntries) {
        entries_.erase(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(
                                                                entries_.size() - kMaxEntries));
    }
    watched_ = std::move(now);
    valid_ = true;

    std::string text = std::string(kHeader) + "\n";
    text += "env " + escape(environment()) + "\n";
    text += "fontconfig " + std::to_string(library_) + "\n";
    for (const Watched& w : watched_) {
        text += "path " + escape(w.path) + " " + w.state + "\n";
    }
    for (const Entry& e : entries_) {
        text += std::string("match ") + (e.key.bold ? '1' : '0') + (e.key.italic ? '1' : '0') +
                " " + std::to_string(e.answer.index) + " " + escape(e.key.face) + " " +
                escape(e.answer.file) + " " + e.identity + " " + escape(e.key.language) + "\n";
    }
    char sum[32];
    std::snprintf(sum, sizeof sum, "sum %016" PRIx64 "\n", checksum(text));
    text += sum;

    // Written only into a folder and over a file that only this user controls: AtomicFile
    // follows a symbolic link, and another user's file is not ours to replace.
    makeFolders(FileNames::folder(path_));
    if (!trustedFolder(path_)) {
        return;
    }
    struct stat info {};
    const bool exists = ::lstat(path_.c_str(), &info) == 0;
    if (exists && (!S_ISREG(info.st_mode) || !trusted(info))) {
        return;
    }
    if (AtomicFile::write(path_, text)) {
        return;
    }
    // A new file gets the umask's mode; one that lets others write would not be read back.
    if (!exists && ::lstat(path_.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        ::chmod(path_.c_str(), info.st_mode & 07777 & ~mode_t(S_IWGRP | S_IWOTH));
    }
}

} // namespace tessaly
