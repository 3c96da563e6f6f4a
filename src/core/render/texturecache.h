#pragma once
// The button textures read so far, decoded once and shared by every render of every
// thread. A texture is read through the same bounded reading as designs: a regular file
// only (never a device or a FIFO), at most kMaxFileBytes, decoded to at most 4096 x 4096
// pixels, so a hostile design cannot make the program read without end or exhaust memory.

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/base/picture.h"
#include "core/base/rgb.h"
#include "core/render/picturedecoder.h"

namespace tessaly {

class TextureCache {
public:
    /// Largest texture file read, bytes.
    static constexpr std::size_t kMaxFileBytes = std::size_t{64} << 20;
    /// The decoded pixels kept between uses, bytes: 256 MiB, five of the largest textures
    /// (4096 x 4096, 48 MiB each). Past it the least recently used go first, so a batch
    /// of any length with any textures stays within it; a texture still being drawn lives
    /// on until its render is done.
    static constexpr std::size_t kMaxCachedBytes = std::size_t{256} << 20;
    /// Backgrounds a texture with transparency keeps its face for (the latest ones).
    static constexpr std::size_t kFacesPerTexture = 4;

    /// The decoded texture at path, colour and alpha as the file holds them. A file
    /// changed since it was decoded (another size or modification time) is read again; one
    /// deleted or moved away since is given as it was decoded, so that an open design keeps
    /// its look instead of failing at every redraw (saving keeps the path). Throws Error
    /// with textureErrorText naming the path: the file error text when it cannot be opened
    /// or read, or what is wrong with it (not a regular file, too long, not a picture, too
    /// many pixels).
    static std::shared_ptr<const DecodedPicture> load(const std::string& path);

    /// The texture at path as a button of colour background draws it: its transparent
    /// pixels laid over that colour (DecodedPicture::over). An opaque texture is the same
    /// picture for every colour. Errors as load().
    static std::shared_ptr<const Picture> face(const std::string& path, Rgb background);

    /// A name load() takes for the texture at path with every channel c lightened to
    /// c + (255 - c) div 4, the hover rule (ButtonSet::lightened); its alpha is kept. No
    /// file has this name: it starts with a NUL byte. Errors name path.
    static std::string lightenedName(const std::string& path);
};

} // namespace tessaly
