#pragma once
// The button textures read so far, decoded once and shared by every render of every
// thread. A texture is read through the same bounded reading as designs: a regular file
// only (never a device or a FIFO), at most kMaxFileBytes, decoded to at most 4096 x 4096
// pixels, so a hostile design cannot make the program read without end or exhaust memory.

#include <cstddef>
#include <memory>
#include <string>

#include "core/picture.h"

namespace tessaly {

class TextureCache {
public:
    /// Largest texture file read, bytes.
    static constexpr std::size_t kMaxFileBytes = std::size_t{64} << 20;

    /// The decoded texture at path. A file changed since it was decoded (another size
    /// or modification time) is read again; one deleted or moved away since is given as
    /// it was decoded, so that an open design keeps its look instead of failing at every
    /// redraw (saving keeps the path). Throws Error with textureErrorText naming
    /// the path: the file error text when it cannot be opened or read, or what is wrong
    /// with it (not a regular file, too long, not a picture, too many pixels).
    static std::shared_ptr<const Picture> load(const std::string& path);

    /// A name load() takes for the texture at path with every channel c lightened to
    /// c + (255 - c) div 4, the hover rule (ButtonSet::lightened). No file has this
    /// name: it starts with a NUL byte. Errors name path.
    static std::string lightenedName(const std::string& path);
};

} // namespace tessaly
