#include "core/render/texturecache.h"

#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <utility>

#include "core/base/error.h"
#include "core/base/errortext.h"
#include "core/base/inputfile.h"
#include "core/render/picturedecoder.h"

namespace tessaly {
namespace {

struct Entry {
    int64_t size = -1;
    int64_t modifiedNs = -1;
    std::shared_ptr<const DecodedPicture> picture;
    /// A lightened texture: the plain one it was made from.
    std::shared_ptr<const DecodedPicture> source;
    /// A texture with transparency over the latest backgrounds, the newest last; each made
    /// from `picture` as it is now.
    std::vector<std::pair<Rgb, std::shared_ptr<const Picture>>> faces;
    uint64_t lastUse = 0; ///< the use counter's value at its latest use

    std::size_t bytes() const {
        std::size_t n = picture ? picture->colour.rgb.size() + picture->alpha.size() : 0;
        for (const auto& face : faces) {
            n += face.second->rgb.size();
        }
        return n;
    }
};

std::mutex& cacheMutex() {
    static std::mutex mutex;
    return mutex;
}

std::map<std::string, Entry>& entries() {
    static std::map<std::string, Entry> map;
    return map;
}

/// Counts the cache's uses, for least-recently-used order; guarded by cacheMutex.
uint64_t& useCounter() {
    static uint64_t counter = 0;
    return counter;
}

/// Marks the entry used now. Call with cacheMutex held.
void touch(Entry& entry) {
    entry.lastUse = ++useCounter();
}

/// Drops the least recently used entries (never `keep`) until the cache holds at most
/// kMaxCachedBytes. Pictures still in use elsewhere live on until their users drop them.
/// Call with cacheMutex held.
void trim(const std::string& keep) {
    std::size_t total = 0;
    for (const auto& [name, entry] : entries()) {
        total += entry.bytes();
    }
    while (total > TextureCache::kMaxCachedBytes) {
        auto oldest = entries().end();
        for (auto it = entries().begin(); it != entries().end(); ++it) {
            if (it->first != keep &&
                (oldest == entries().end() || it->second.lastUse < oldest->second.lastUse)) {
                oldest = it;
            }
        }
        if (oldest == entries().end()) {
            return; // the one kept is larger than the bound alone
        }
        total -= oldest->second.bytes();
        entries().erase(oldest);
    }
}

/// Held while a texture file is read and decoded: at most kDecodesAtOnce at a time, so
/// that a batch rendering on every processor, each design with another large texture,
/// does not hold a file and two copies of its pixels per processor at once.
constexpr int kDecodesAtOnce = 2;
class DecodeSlot {
public:
    DecodeSlot() {
        std::unique_lock lock(mutex());
        freed().wait(lock, [] { return busy() < kDecodesAtOnce; });
        ++busy();
    }
    ~DecodeSlot() {
        {
            const std::lock_guard lock(mutex());
            --busy();
        }
        freed().notify_one();
    }
    DecodeSlot(const DecodeSlot&) = delete;
    DecodeSlot& operator=(const DecodeSlot&) = delete;

private:
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static std::condition_variable& freed() {
        static std::condition_variable c;
        return c;
    }
    static int& busy() {
        static int n = 0;
        return n;
    }
};

/// The whole file, at most kMaxFileBytes; InputFile refuses anything but a regular file.
std::string readBounded(const std::string& path) {
    InputFile file(path);
    std::string bytes;
    constexpr std::size_t kChunk = 64 * 1024;
    for (;;) {
        const std::size_t at = bytes.size();
        bytes.resize(at + kChunk);
        const std::size_t got = file.read(bytes.data() + at, kChunk);
        bytes.resize(at + got);
        if (got == 0) {
            return bytes;
        }
        if (bytes.size() > TextureCache::kMaxFileBytes) {
            throw Error(textureFileTooLargeText(TextureCache::kMaxFileBytes));
        }
    }
}

constexpr std::string_view kLightenedPrefix("\0lightened\0", 11);

} // namespace

std::string TextureCache::lightenedName(const std::string& path) {
    return std::string(kLightenedPrefix) + path;
}

std::shared_ptr<const Picture> TextureCache::face(const std::string& name, Rgb background) {
    const std::shared_ptr<const DecodedPicture> picture = load(name);
    if (picture->opaque()) {
        return std::shared_ptr<const Picture>(picture, &picture->colour);
    }
    {
        const std::lock_guard<std::mutex> lock(cacheMutex());
        const Entry& entry = entries()[name];
        if (entry.picture == picture) {
            for (const auto& [colour, face] : entry.faces) {
                if (colour == background) {
                    return face;
                }
            }
        }
    }
    auto made = std::make_shared<const Picture>(picture->over(background));
    const std::lock_guard<std::mutex> lock(cacheMutex());
    Entry& entry = entries()[name];
    if (entry.picture == picture) {
        if (entry.faces.size() >= kFacesPerTexture) {
            entry.faces.erase(entry.faces.begin());
        }
        entry.faces.emplace_back(background, made);
        trim(name);
    }
    return made;
}

std::shared_ptr<const DecodedPicture> TextureCache::load(const std::string& name) {
    if (name.starts_with(kLightenedPrefix)) {
        // Cached under its own name like any texture, made from the plain one.
        const std::string path = name.substr(kLightenedPrefix.size());
        const std::shared_ptr<const DecodedPicture> plain = load(path);
        const std::lock_guard<std::mutex> lock(cacheMutex());
        Entry& entry = entries()[name];
        if (entry.source != plain) {
            auto lightened = std::make_shared<DecodedPicture>(*plain);
            for (uint8_t& c : lightened->colour.rgb) {
                c = static_cast<uint8_t>(c + (255 - c) / 4);
            }
            entry = Entry{-1, -1, std::move(lightened), plain, {}};
        }
        touch(entry);
        std::shared_ptr<const DecodedPicture> picture = entry.picture;
        trim(name);
        return picture;
    }
    const std::string& path = name;
    struct stat info {};
    const bool known = ::stat(path.c_str(), &info) == 0;
    const bool gone = !known && (errno == ENOENT || errno == ENOTDIR);
    const int64_t size = known ? int64_t(info.st_size) : -1;
    const int64_t modified =
        known ? int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec : -1;
    {
        const std::lock_guard<std::mutex> lock(cacheMutex());
        const auto it = entries().find(path);
        if (it != entries().end() && it->second.picture &&
            (gone || (known && it->second.size == size && it->second.modifiedNs == modified))) {
            touch(it->second);
            return it->second.picture;
        }
    }
    std::shared_ptr<const DecodedPicture> picture;
    try {
        const DecodeSlot slot;
        picture = std::make_shared<const DecodedPicture>(PictureDecoder::decode(readBounded(path)));
    } catch (const Error& e) {
        throw Error(textureErrorText(path, e.text()), e.systemError());
    }
    const std::lock_guard<std::mutex> lock(cacheMutex());
    Entry& entry = entries()[path];
    entry = Entry{size, modified, picture, nullptr, {}};
    touch(entry);
    trim(path);
    return picture;
}

} // namespace tessaly
