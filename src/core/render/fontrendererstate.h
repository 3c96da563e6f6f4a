#pragma once
// The font text renderer's insides, shared by its source files: the owners of the C
// libraries' handles, the cache limits, the cached faces, sized fonts, glyphs and shaped
// captions, and the renderer's state (FontTextRenderer::Impl).

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <hb.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/base/cp1252.h"
#include "core/base/rect.h"
#include "core/render/buttondesign.h"
#include "core/render/fontmatchcache.h"
#include "core/render/fonttextrenderer.h"
#include "core/render/surface.h"
#include "core/render/textitemiser.h"

namespace tessaly::fontrender {

// ---- RAII for the C handles -------------------------------------------------------

/// A unique_ptr that releases its handle with the library's own function.
template <auto release> struct Releaser {
    template <typename T> void operator()(T* handle) const { release(handle); }
};
template <typename Handle, auto release>
using Owned = std::unique_ptr<std::remove_pointer_t<Handle>, Releaser<release>>;

using FtLibraryPtr = Owned<FT_Library, FT_Done_FreeType>;
using FtFacePtr = Owned<FT_Face, FT_Done_Face>;
using FcConfigPtr = Owned<FcConfig*, FcConfigDestroy>;
using FcPatternPtr = Owned<FcPattern*, FcPatternDestroy>;
using FcStrListPtr = Owned<FcStrList*, FcStrListDone>;
using HbFacePtr = Owned<hb_face_t*, hb_face_destroy>;
using HbFontPtr = Owned<hb_font_t*, hb_font_destroy>;
using HbBufferPtr = Owned<hb_buffer_t*, hb_buffer_destroy>;
using FcCharSetPtr = Owned<FcCharSet*, FcCharSetDestroy>;
using FcFontSetPtr = Owned<FcFontSet*, FcFontSetDestroy>;

// ---- limits -----------------------------------------------------------------------

// FreeType itself clamps pixel sizes to 0xFFFF; the metrics use the same ppem.
constexpr FT_Long kMaxPpem = 0xFFFF;
// Horizontal pixels per em are held below 2^20 so that transformed outlines stay well
// inside the coordinate range of FreeType's rasterisers. Any caption that wide covers
// far more than a whole surface, so nothing visible depends on the exact figure.
constexpr long double kMaxPixelsPerEmX = 1 << 20;
// The width stretch goes into FreeType's transform as a 16.16 number, which FreeType
// multiplies in 32 bits: a stretch of 32768 or more wraps round to a negative factor (a
// mirrored glyph whose coordinates send the rasteriser into a near-endless loop). At small
// sizes this is reached long before the pixels-per-em bound.
constexpr long double kMaxWidthRatio = 32767;
// Glyph coverage maps up to this many pixels are kept in the cache; larger glyphs (only
// from absurd sizes read from a file) are rasterised per draw, and only the part that
// can be seen, so their size never decides the memory used.
constexpr int64_t kMaxKeptGlyphPixels = 1 << 18;
// Nor is a glyph with a side longer than this kept, however few its pixels: FreeType's
// rasterisers count bitmap sides in 16 bits, and the monochrome one never returns for a
// side just below 65536 (a thin accent stretched 32767 times is 65534 pixels wide). Drawn
// per draw instead, a glyph is only ever rasterised over a surface's visible part, which
// is never that large.
constexpr int64_t kMaxKeptGlyphSide = 4096;
// Logical fonts kept set up at once; the least recently used goes first. A slider drag
// touches one new size per step, so this bounds memory while keeping recent sizes warm.
constexpr std::size_t kMaxSizedFonts = 64;
// Coverage levels: 0 (background) to kFullLevel (text colour), the 17 levels of
// Windows' 4-bit gray glyphs.
constexpr int kFullLevel = 16;
// Shaped captions kept: the designer draws the same caption at every slider step.
constexpr std::size_t kMaxLayouts = 32;
// Glyph ids below this are found by index, the rest through a map (CJK faces have tens of
// thousands of glyphs, of which a caption uses a few).
constexpr uint32_t kDirectGlyphs = 1024;

inline int32_t clampToInt32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

/// A rectangle in 64-bit coordinates, so that sums of huge advances cannot overflow.
struct PixelBox {
    int64_t left = 0;
    int64_t top = 0;
    int64_t right = 0;
    int64_t bottom = 0;

    bool empty() const { return right <= left || bottom <= top; }
    PixelBox intersected(const PixelBox& o) const {
        return PixelBox{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
                        std::min(bottom, o.bottom)};
    }
};

inline Rect toRect(const PixelBox& b) {
    return Rect{clampToInt32(b.left), clampToInt32(b.top), clampToInt32(b.right),
                clampToInt32(b.bottom)};
}

/// The face-name field: UTF-8, at most 31 characters (as the 31 bytes of a Windows-1252
/// name), ending at its first NUL.
inline std::string faceNameField(const std::string& name) {
    std::string field = name.substr(0, name.find('\0'));
    std::size_t i = 0;
    for (std::size_t count = 0; i < field.size() && count < kMaxFaceName; ++count) {
        i += decodeUtf8(field, i).length;
    }
    field.resize(i);
    return field;
}

inline bool isBold(const LogFont& font) {
    return font.weight > 550;
}

// ---- caches -----------------------------------------------------------------------

/// One opened face and the size-independent metrics read from its tables (font units).
/// A font file mapped into memory for FreeType. Only a regular file is opened, and
/// without waiting: a FIFO or a device named as a font (by a tampered match cache, say)
/// would block open() or read() for as long as its writer wants.
class MappedFontFile {
public:
    MappedFontFile() = default;
    MappedFontFile(const MappedFontFile&) = delete;
    MappedFontFile& operator=(const MappedFontFile&) = delete;
    ~MappedFontFile() {
        if (data_ != nullptr) {
            ::munmap(data_, size_);
        }
    }
    /// The mapping of path's file, shared by every text renderer of the process that opens
    /// the same file (the same device, inode, size and modification time) while another
    /// still holds it: a batch's renderer threads each have their own faces, and the pages
    /// of a file mapped once per thread were resident once per thread. Null when path is
    /// not a regular file that can be read and mapped. Safe to call from several threads.
    static std::shared_ptr<const MappedFontFile> shared(const std::string& path);
    const FT_Byte* data() const { return static_cast<const FT_Byte*>(data_); }
    FT_Long size() const { return static_cast<FT_Long>(size_); }

private:
    void* data_ = nullptr;
    std::size_t size_ = 0;
};

struct Face {
    /// Before face: the face reads it until it is done. Never null once the face is open.
    std::shared_ptr<const MappedFontFile> file;
    FtFacePtr face;
    HbFacePtr shaping;       ///< HarfBuzz's view of the same file and face
    bool colour = false;     ///< has colour glyphs (bitmap strikes or COLR layers)
    bool strikes = false;    ///< bitmap strikes only (Noto Color Emoji): scaled to the size
    FT_Long strikePpem = 0;  ///< with strikes: pixels per em of the strike drawn from
    FT_Long unitsPerEm = 0;  ///< from the head table (FreeType gives none for strikes)
    FT_Long currentPpem = 0; ///< the size last set on face; FT_Set_Pixel_Sizes is not free
    FT_Long cellUnits = 0;   ///< ascent + descent the cell height is matched against
    FT_Long ascentUnits = 0;
    FT_Long descentUnits = 0;
    FT_Long avgWidthUnits = 0;
    FT_Long underlinePosition = 0;
    FT_Long underlineThickness = 0;
    FT_Long strikeoutPosition = 0;
    FT_Long strikeoutSize = 0;
};

/// What a face name with a style resolves to.
struct Match {
    Face* face = nullptr; ///< owned by the face cache, which never drops entries
    std::string file;
    int32_t index = 0;
    bool fakeBold = false;
    bool fakeItalic = false;
};

/// One glyph of a sized font: its advance and its coverage, levels 0..kFullLevel,
/// rows top-down, placed relative to the pen position on the baseline.
struct Glyph {
    bool loaded = false;
    bool kept = false;   ///< levels holds the whole glyph; otherwise it is drawn per use
    bool colour = false; ///< argb holds premultiplied colour pixels instead of levels
    int64_t advance = 0; ///< pixels
    FT_Pos hinted = 0;   ///< the hinted advance before stretch and bold, 26.6 pixels
    int64_t left = 0;    ///< column of the coverage's first column, relative to the pen
    int64_t top = 0;     ///< rows above the baseline of the coverage's first row
    int64_t width = 0;
    int64_t rows = 0;
    std::vector<uint8_t> levels;
    std::vector<uint32_t> argb; ///< colour glyphs: premultiplied 0xAARRGGBB, rows top-down
};

struct SizeKey {
    std::string face; ///< face-name field
    std::string language;
    int32_t height = 0;
    int32_t width = 0;
    bool bold = false;
    bool italic = false;
    bool operator==(const SizeKey&) const = default;
};

struct SizeKeyHash {
    std::size_t operator()(const SizeKey& k) const {
        std::size_t h = std::hash<std::string>{}(k.face);
        auto mix = [&h](std::size_t v) { h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
        mix(std::hash<std::string>{}(k.language));
        mix(static_cast<uint32_t>(k.height));
        mix(static_cast<uint32_t>(k.width));
        mix((k.bold ? 1u : 0u) | (k.italic ? 2u : 0u));
        return h;
    }
};

/// A face at a logical font's size: metrics, transform, HarfBuzz font and the glyphs
/// drawn so far, by glyph id.
struct SizedFont {
    Match match;
    FontTextRenderer::Metrics metrics;
    int32_t strikeoutPosition = 0;
    int32_t strikeoutSize = 0;
    bool transform = false;
    FT_Matrix matrix{1 << 16, 0, 0, 1 << 16};
    FT_Int32 loadFlags = 0;
    uint64_t lastUse = 0;
    HbFontPtr shaping;             ///< scale: ppem in 26.6 on both axes, unhinted
    long double widthRatio = 1.0L; ///< the average width's horizontal stretch
    /// Made on first use: most captions use a handful of glyphs (and the exporter's
    /// start-up pays for every page of memory it touches).
    std::array<std::unique_ptr<Glyph>, kDirectGlyphs> glyphs;
    std::unordered_map<uint32_t, std::unique_ptr<Glyph>> moreGlyphs;
};

/// One glyph of a shaped caption, in visual order.
struct PlacedGlyph {
    SizedFont* font = nullptr;
    uint32_t id = 0;
    uint32_t cluster = 0;         ///< the first code point it shows
    int64_t x = 0;                ///< pen position, pixels from the caption's left
    int64_t dx = 0;               ///< offset from the pen, pixels right
    int64_t dy = 0;               ///< offset from the pen, pixels up
    hb_glyph_position_t shaped{}; ///< HarfBuzz's position, 26.6 pixels unstretched
};

/// A shaped caption: its glyphs, advance width and the characters no face had.
struct Layout {
    std::vector<PlacedGlyph> glyphs;
    int64_t advance = 0;
    std::vector<char32_t> missing;
};

/// A face fallback can take characters from, in fontconfig's order for the request.
struct FallbackFace {
    std::string file;
    int32_t index = 0;
    FcCharSetPtr charset; ///< null: ask the opened face
    bool colour = false;
    bool tried = false; ///< opened (or found unusable) already
    Match match;        ///< face null when unusable
};

} // namespace tessaly::fontrender

namespace tessaly {

// ---- the renderer -----------------------------------------------------------------

struct FontTextRenderer::Impl {
    // Declaration order is destruction order reversed: caches drop their faces before the
    // FreeType library goes, the fontconfig configuration last but one.
    fontrender::FtLibraryPtr library;
    std::vector<std::string> fontFiles; ///< non-empty: a private configuration of just these
    bool fontFilesOnly = false;
    fontrender::FcConfigPtr config;
    /// Seconds since the epoch when the configuration began to load.
    int64_t configLoadStart = 0;
    /// Matches remembered between runs; with the system configuration only.
    std::unique_ptr<FontMatchCache> storedMatches;
    std::map<std::pair<std::string, int32_t>, std::unique_ptr<fontrender::Face>> faces;
    std::map<std::tuple<std::string, std::string, bool, bool>, fontrender::Match> matches;
    std::unordered_map<fontrender::SizeKey, std::unique_ptr<fontrender::SizedFont>,
                       fontrender::SizeKeyHash>
        sized;
    // The logical font of the last draw: typing into the caption repeats it every time.
    LogFont lastFont;
    fontrender::SizedFont* lastSized = nullptr;
    uint64_t useClock = 0;
    std::size_t sizedFontLimit = fontrender::kMaxSizedFonts; ///< keepSizedFonts()
    CacheStats stats;
    /// Fallback faces per request (face-name field, language, bold, italic).
    std::map<std::tuple<std::string, std::string, bool, bool>,
             std::vector<fontrender::FallbackFace>>
        fallbacks;
    /// Shaped captions by text and logical font; cleared whenever a sized font goes.
    std::unordered_map<std::string, fontrender::Layout> layouts;
    std::string layoutKey; ///< the buffer layout() builds its key in
    fontrender::HbBufferPtr buffer{hb_buffer_create()};

    FcConfig* fontConfig();
    /// fontconfig's request for a face: family (empty: any), language (fontconfig's tag),
    /// weight and slant, with the configuration's and the default substitutions applied.
    fontrender::FcPatternPtr requestPattern(const std::string& name, const std::string& language,
                                            bool bold, bool italic);
    std::vector<std::string> watchedPaths(FcConfig* cfg) const;
    fontrender::Face* openFace(const std::string& file, int32_t index, bool colourStrikes = false);
    const fontrender::Match& match(const LogFont& font);
    const fontrender::Match&
    finishMatch(const std::tuple<std::string, std::string, bool, bool>& key, fontrender::Match m,
                bool bold, bool italic);
    fontrender::SizedFont& sizedFont(const LogFont& font);
    /// stretchOf: for a fallback face, the chosen face whose average-width stretch it takes.
    fontrender::SizedFont& sizedFor(fontrender::SizeKey key, const fontrender::Match& m,
                                    const LogFont& font,
                                    const fontrender::SizedFont* stretchOf = nullptr);
    std::vector<fontrender::FallbackFace>& fallbackFaces(const LogFont& font);
    fontrender::SizedFont* fallbackFor(const LogFont& font, fontrender::FallbackFace& f,
                                       const fontrender::SizedFont& chosen);
    const fontrender::Layout& layout(std::string_view utf8, const LogFont& font);
    void shapeRun(fontrender::Layout& out, fontrender::SizedFont& sf, const std::u32string& text,
                  const TextRun& run, const LogFont& font, bool classic);
    bool setSize(fontrender::SizedFont& sf);
    FT_GlyphSlot loadOutline(fontrender::SizedFont& sf, uint32_t id);
    fontrender::Glyph& glyph(fontrender::SizedFont& sf, uint32_t id);
    void loadColour(fontrender::SizedFont& sf, fontrender::Glyph& g, uint32_t id);
    std::vector<uint8_t> rasterise(const fontrender::SizedFont& sf, FT_Outline& outline,
                                   const fontrender::PixelBox& region);
    void drawGlyph(Surface& surface, fontrender::SizedFont& sf, uint32_t id, int64_t penX,
                   int64_t baseline, const fontrender::PixelBox& visible, Rgb colour,
                   bool halveColours);
};

} // namespace tessaly
