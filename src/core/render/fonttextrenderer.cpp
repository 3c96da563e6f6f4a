#include "core/render/fonttextrenderer.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_BITMAP_H
#include FT_GASP_H
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <hb-ot.h>
#include <hb.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <limits>
#include <map>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "core/base/cp1252.h"
#include "core/base/error.h"
#include "core/base/errortext.h"
#include "core/base/filenames.h"
#include "core/base/languagetag.h"
#include "core/render/buttondesign.h"
#include "core/render/fontmatchcache.h"
#include "core/render/surface.h"
#include "core/render/textitemiser.h"

namespace tessaly {

namespace {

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
// Glyph coverage maps up to this many pixels are kept in the cache; larger glyphs (only
// from absurd sizes read from a file) are rasterised per draw, and only the part that
// can be seen, so their size never decides the memory used.
constexpr int64_t kMaxKeptGlyphPixels = 1 << 18;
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

int32_t clampToInt32(int64_t v) {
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

Rect toRect(const PixelBox& b) {
    return Rect{clampToInt32(b.left), clampToInt32(b.top), clampToInt32(b.right),
                clampToInt32(b.bottom)};
}

/// The face-name field: UTF-8, at most 31 characters (as the 31 bytes of a Windows-1252
/// name), ending at its first NUL.
std::string faceNameField(const std::string& name) {
    std::string field = name.substr(0, name.find('\0'));
    std::size_t i = 0;
    for (std::size_t count = 0; i < field.size() && count < kMaxFaceName; ++count) {
        i += decodeUtf8(field, i).length;
    }
    field.resize(i);
    return field;
}

bool isBold(const LogFont& font) {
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
    /// False when path is not a regular file that can be read and mapped.
    bool open(const std::string& path) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) {
            return false;
        }
        struct stat info {};
        void* data = MAP_FAILED;
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
            data = ::mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE,
                          fd, 0);
        }
        ::close(fd);
        if (data == MAP_FAILED) {
            return false;
        }
        data_ = data;
        size_ = static_cast<std::size_t>(info.st_size);
        return true;
    }
    const FT_Byte* data() const { return static_cast<const FT_Byte*>(data_); }
    FT_Long size() const { return static_cast<FT_Long>(size_); }

private:
    void* data_ = nullptr;
    std::size_t size_ = 0;
};

struct Face {
    MappedFontFile file; ///< before face: the face reads it until it is done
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

void readFaceMetrics(Face& f) {
    FT_Face face = f.face.get();
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));

    // The cell is the Windows ascent and descent; the descent is stored unsigned but
    // some fonts write it negative, so its magnitude as a signed short counts.
    if (os2 != nullptr && (os2->usWinAscent != 0 || os2->usWinDescent != 0)) {
        f.ascentUnits = os2->usWinAscent;
        f.descentUnits = std::abs(static_cast<FT_Short>(os2->usWinDescent));
    } else if (hhea != nullptr) {
        f.ascentUnits = hhea->Ascender;
        f.descentUnits = -static_cast<FT_Long>(hhea->Descender);
    } else {
        f.ascentUnits = face->ascender;
        f.descentUnits = -static_cast<FT_Long>(face->descender);
    }
    f.cellUnits = f.ascentUnits + f.descentUnits;
    if (f.cellUnits <= 0) {
        f.ascentUnits = f.unitsPerEm;
        f.descentUnits = 0;
        f.cellUnits = f.unitsPerEm;
    }

    f.avgWidthUnits = os2 != nullptr ? os2->xAvgCharWidth : 0;
    if (f.avgWidthUnits <= 0) {
        // No average in the font: the advance of 'x', else half the widest advance.
        FT_Fixed advance = 0;
        const FT_UInt x = FT_Get_Char_Index(face, 'x');
        if (x != 0 && FT_Get_Advance(face, x, FT_LOAD_NO_SCALE, &advance) == 0 && advance > 0) {
            f.avgWidthUnits = advance;
        } else {
            f.avgWidthUnits = std::max<FT_Long>(1, face->max_advance_width / 2);
        }
    }

    if (post != nullptr) {
        // The raw post values; FreeType's face->underline_position is already moved down
        // by half the thickness.
        f.underlinePosition = post->underlinePosition;
        f.underlineThickness = post->underlineThickness;
    } else {
        f.underlinePosition = face->underline_position + face->underline_thickness / 2;
        f.underlineThickness = face->underline_thickness;
    }
    if (os2 != nullptr && os2->yStrikeoutSize > 0) {
        f.strikeoutPosition = os2->yStrikeoutPosition;
        f.strikeoutSize = os2->yStrikeoutSize;
    } else {
        f.strikeoutPosition = f.ascentUnits / 3;
        f.strikeoutSize = f.underlineThickness;
    }
}

/// Writes coverage into the surface: level 0 leaves the pixel, kFullLevel writes the text
/// colour, levels between blend the pixel already there with it. Integer arithmetic
/// rounding to nearest, so the result is the same on every machine. area lies inside
/// the surface; levels(x, y) is at levels[(y - area.top) * stride + (x - area.left)]
/// shifted by the given offsets.
void blendCoverage(Surface& surface, const PixelBox& area, const uint8_t* levels, int64_t stride,
                   Rgb colour) {
    const uint32_t solid = colour.argb();
    for (int64_t y = area.top; y < area.bottom; ++y) {
        const uint8_t* src = levels + (y - area.top) * stride;
        uint32_t* dst = surface.at(static_cast<int32_t>(area.left), static_cast<int32_t>(y));
        for (int64_t x = 0; x < area.right - area.left; ++x) {
            const uint32_t level = src[x];
            if (level == 0) {
                continue;
            }
            if (level >= kFullLevel) {
                dst[x] = solid;
                continue;
            }
            const uint32_t d = dst[x];
            const uint32_t inv = kFullLevel - level;
            auto channel = [&](int shift, uint8_t fg) {
                const uint32_t bg = (d >> shift) & 0xFF;
                return ((bg * inv + uint32_t(fg) * level + kFullLevel / 2) / kFullLevel) << shift;
            };
            dst[x] =
                0xFF000000u | channel(16, colour.r) | channel(8, colour.g) | channel(0, colour.b);
        }
    }
    surface.markDirty(toRect(area));
}

/// Composites premultiplied colour pixels (0xAARRGGBB) over the surface, rounding to
/// nearest in integers. halve: the pressed look, each colour channel Round(c x 0.5) (half
/// to even) before compositing, as the caption colour is darkened.
void blendColour(Surface& surface, const PixelBox& area, const uint32_t* argb, int64_t stride,
                 bool halve) {
    const auto half = [](uint32_t c) { return (c >> 1) + ((c & 1) != 0 && ((c >> 1) & 1) != 0); };
    for (int64_t y = area.top; y < area.bottom; ++y) {
        const uint32_t* src = argb + (y - area.top) * stride;
        uint32_t* dst = surface.at(static_cast<int32_t>(area.left), static_cast<int32_t>(y));
        for (int64_t x = 0; x < area.right - area.left; ++x) {
            const uint32_t s = src[x];
            const uint32_t a = s >> 24;
            if (a == 0) {
                continue;
            }
            const uint32_t d = dst[x];
            auto channel = [&](int shift) {
                uint32_t c = (s >> shift) & 0xFF;
                if (halve) {
                    c = half(c);
                }
                const uint32_t bg = (d >> shift) & 0xFF;
                return std::min<uint32_t>(255, c + (bg * (255 - a) + 127) / 255) << shift;
            };
            dst[x] = 0xFF000000u | channel(16) | channel(8) | channel(0);
        }
    }
    surface.markDirty(toRect(area));
}

} // namespace

// ---- the renderer -----------------------------------------------------------------

struct FontTextRenderer::Impl {
    // Declaration order is destruction order reversed: caches drop their faces before the
    // FreeType library goes, the fontconfig configuration last but one.
    FtLibraryPtr library;
    std::vector<std::string> fontFiles; ///< non-empty: a private configuration of just these
    bool fontFilesOnly = false;
    FcConfigPtr config;
    /// Seconds since the epoch when the configuration began to load.
    int64_t configLoadStart = 0;
    /// Matches remembered between runs; with the system configuration only.
    std::unique_ptr<FontMatchCache> storedMatches;
    std::map<std::pair<std::string, int32_t>, std::unique_ptr<Face>> faces;
    std::map<std::tuple<std::string, std::string, bool, bool>, Match> matches;
    std::unordered_map<SizeKey, std::unique_ptr<SizedFont>, SizeKeyHash> sized;
    // The logical font of the last draw: typing into the caption repeats it every time.
    LogFont lastFont;
    SizedFont* lastSized = nullptr;
    uint64_t useClock = 0;
    CacheStats stats;
    /// Fallback faces per request (face-name field, language, bold, italic).
    std::map<std::tuple<std::string, std::string, bool, bool>, std::vector<FallbackFace>> fallbacks;
    /// Shaped captions by text and logical font; cleared whenever a sized font goes.
    std::unordered_map<std::string, Layout> layouts;
    std::string layoutKey; ///< the buffer layout() builds its key in
    HbBufferPtr buffer{hb_buffer_create()};

    FcConfig* fontConfig();
    /// fontconfig's request for a face: family (empty: any), language (fontconfig's tag),
    /// weight and slant, with the configuration's and the default substitutions applied.
    FcPatternPtr requestPattern(const std::string& name, const std::string& language, bool bold,
                                bool italic);
    std::vector<std::string> watchedPaths(FcConfig* cfg) const;
    Face* openFace(const std::string& file, int32_t index, bool colourStrikes = false);
    const Match& match(const LogFont& font);
    const Match& finishMatch(const std::tuple<std::string, std::string, bool, bool>& key, Match m,
                             bool bold, bool italic);
    SizedFont& sizedFont(const LogFont& font);
    /// stretchOf: for a fallback face, the chosen face whose average-width stretch it takes.
    SizedFont& sizedFor(SizeKey key, const Match& m, const LogFont& font,
                        const SizedFont* stretchOf = nullptr);
    std::vector<FallbackFace>& fallbackFaces(const LogFont& font);
    SizedFont* fallbackFor(const LogFont& font, FallbackFace& f, const SizedFont& chosen);
    const Layout& layout(std::string_view utf8, const LogFont& font);
    void shapeRun(Layout& out, SizedFont& sf, const std::u32string& text, const TextRun& run,
                  const LogFont& font, bool classic);
    bool setSize(SizedFont& sf);
    FT_GlyphSlot loadOutline(SizedFont& sf, uint32_t id);
    Glyph& glyph(SizedFont& sf, uint32_t id);
    void loadColour(SizedFont& sf, Glyph& g, uint32_t id);
    std::vector<uint8_t> rasterise(const SizedFont& sf, FT_Outline& outline,
                                   const PixelBox& region);
    void drawGlyph(Surface& surface, SizedFont& sf, uint32_t id, int64_t penX, int64_t baseline,
                   const PixelBox& visible, Rgb colour, bool halveColours);
};

FcConfig* FontTextRenderer::Impl::fontConfig() {
    if (config) {
        return config.get();
    }
    if (fontFilesOnly) {
        config.reset(FcConfigCreate());
        if (config) {
            for (const std::string& file : fontFiles) {
                FcConfigAppFontAddFile(config.get(),
                                       reinterpret_cast<const FcChar8*>(file.c_str()));
            }
        }
    } else {
        configLoadStart = static_cast<int64_t>(std::time(nullptr));
        config.reset(FcInitLoadConfigAndFonts());
    }
    if (!config) {
        throw Error(kFontConfigurationFailed);
    }
    return config.get();
}

std::vector<std::string> FontTextRenderer::Impl::watchedPaths(FcConfig* cfg) const {
    // Everything that decides a match: the configuration files read and the folders that
    // hold them, the font folders configured (present or not) and scanned, and the user's
    // configuration places that do not exist yet but would be read if they did.
    std::vector<std::string> paths;
    auto add = [&paths](FcStrList* raw, bool withParent) {
        FcStrListPtr list(raw);
        if (!list) {
            return;
        }
        while (const FcChar8* item = FcStrListNext(list.get())) {
            std::string path = reinterpret_cast<const char*>(item);
            if (withParent) {
                std::string parent = FileNames::folder(path);
                if (!parent.empty() && parent != "/") {
                    paths.push_back(std::move(parent));
                }
            }
            paths.push_back(std::move(path));
        }
    };
    add(FcConfigGetConfigFiles(cfg), true);
    add(FcConfigGetConfigDirs(cfg), false);
    add(FcConfigGetFontDirs(cfg), false);
    const char* home = std::getenv("HOME");
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const std::string homeDir = home != nullptr ? home : "";
    const std::string configDir = configHome != nullptr && configHome[0] == '/'
                                      ? std::string(configHome)
                                      : homeDir + "/.config";
    const std::string dataDir = dataHome != nullptr && dataHome[0] == '/'
                                    ? std::string(dataHome)
                                    : homeDir + "/.local/share";
    for (const std::string& p :
         {configDir + "/fontconfig", configDir + "/fontconfig/conf.d",
          configDir + "/fontconfig/fonts.conf", homeDir + "/.fonts.conf",
          homeDir + "/.fonts.conf.d", homeDir + "/.fonts", dataDir + "/fonts"}) {
        paths.push_back(p);
    }
    return paths;
}

Face* FontTextRenderer::Impl::openFace(const std::string& file, int32_t index, bool colourStrikes) {
    const auto key = std::make_pair(file, index);
    if (auto it = faces.find(key); it != faces.end()) {
        return !it->second->strikes || colourStrikes ? it->second.get() : nullptr;
    }
    auto f = std::make_unique<Face>();
    if (!f->file.open(file)) {
        return nullptr;
    }
    FT_Face raw = nullptr;
    if (FT_New_Memory_Face(library.get(), f->file.data(), f->file.size(), index, &raw) != 0) {
        return nullptr;
    }
    ++stats.faceLoads;
    f->face.reset(raw);
    f->unitsPerEm = raw->units_per_EM;
    if (f->unitsPerEm == 0) {
        const auto* head = static_cast<const TT_Header*>(FT_Get_Sfnt_Table(raw, FT_SFNT_HEAD));
        f->unitsPerEm = head != nullptr ? head->Units_Per_EM : 0;
    }
    if (f->unitsPerEm == 0) {
        return nullptr;
    }
    f->colour = FT_HAS_COLOR(raw);
    // Outlines: the logical font semantics need scalable glyphs and win metrics. Colour
    // bitmap strikes only where asked (fallback for emoji); they are scaled to the size.
    if (!FT_IS_SCALABLE(raw)) {
        if (!colourStrikes || !f->colour || raw->num_fixed_sizes <= 0 ||
            FT_Select_Size(raw, 0) != 0 || (raw->available_sizes[0].y_ppem + 32) / 64 == 0) {
            return nullptr;
        }
        f->strikes = true;
        f->strikePpem = (raw->available_sizes[0].y_ppem + 32) / 64;
    }
    hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(f->file.data()),
                                     static_cast<unsigned>(f->file.size()), HB_MEMORY_MODE_READONLY,
                                     nullptr, nullptr);
    f->shaping.reset(hb_face_create(blob, static_cast<unsigned>(index)));
    hb_blob_destroy(blob);
    readFaceMetrics(*f);
    Face* result = f.get();
    faces.emplace(key, std::move(f));
    return result;
}

const Match& FontTextRenderer::Impl::match(const LogFont& font) {
    const std::string name = faceNameField(font.faceName);
    const bool bold = isBold(font);
    const bool italic = font.italic != 0;
    const std::string language = fontconfigLanguage(font.language);
    const auto key = std::make_tuple(name, language, bold, italic);
    if (auto it = matches.find(key); it != matches.end()) {
        return it->second;
    }

    Match m;
    const FontMatchCache::Key storedKey{name, bold, italic, language};
    if (!fontFilesOnly) {
        // A match remembered from an earlier run spares loading the configuration.
        if (!storedMatches) {
            storedMatches = std::make_unique<FontMatchCache>(FontMatchCache::defaultPath());
        }
        if (const auto answer = storedMatches->find(storedKey)) {
            if (Face* f = openFace(answer->file, answer->index)) {
                ++stats.storedMatches;
                m.face = f;
                m.file = answer->file;
                m.index = answer->index;
                return finishMatch(key, std::move(m), bold, italic);
            }
        }
    }

    FcConfig* cfg = fontConfig();
    FcPatternPtr pattern = requestPattern(name, language, bold, italic);

    auto take = [&](FcPattern* candidate) {
        FcChar8* file = nullptr;
        int index = 0;
        if (candidate == nullptr ||
            FcPatternGetString(candidate, FC_FILE, 0, &file) != FcResultMatch) {
            return false;
        }
        FcPatternGetInteger(candidate, FC_INDEX, 0, &index);
        Face* f = openFace(reinterpret_cast<const char*>(file), index);
        if (f == nullptr) {
            return false;
        }
        m.face = f;
        m.file = reinterpret_cast<const char*>(file);
        m.index = index;
        return true;
    };

    FcResult result = FcResultNoMatch;
    FcPatternPtr best(FcFontMatch(cfg, pattern.get(), &result));
    if (!take(best.get())) {
        // The best match cannot be used (a bitmap-only or broken file): walk the rest of
        // fontconfig's ranking for the first usable one.
        FcFontSetPtr set(FcFontSort(cfg, pattern.get(), FcFalse, nullptr, &result));
        for (int i = 0; set && i < set->nfont && m.face == nullptr; ++i) {
            take(set->fonts[i]);
        }
    }
    if (m.face == nullptr) {
        throw Error(kNoScalableFont);
    }
    if (!fontFilesOnly) {
        storedMatches->store(storedKey, {m.file, m.index}, watchedPaths(cfg), configLoadStart);
    }
    return finishMatch(key, std::move(m), bold, italic);
}

const Match&
FontTextRenderer::Impl::finishMatch(const std::tuple<std::string, std::string, bool, bool>& key,
                                    Match m, bool bold, bool italic) {
    // Synthesise only what the chosen face lacks, judged from the face itself (fontconfig
    // rewrites the weight of a face it plans to embolden, so its result cannot tell).
    const FT_Long style = m.face->face->style_flags;
    m.fakeBold = bold && (style & FT_STYLE_FLAG_BOLD) == 0;
    m.fakeItalic = italic && (style & FT_STYLE_FLAG_ITALIC) == 0;
    return matches.emplace(key, std::move(m)).first->second;
}

SizedFont& FontTextRenderer::Impl::sizedFont(const LogFont& font) {
    if (lastSized != nullptr && font == lastFont) {
        lastSized->lastUse = ++useClock;
        return *lastSized;
    }
    SizeKey key{faceNameField(font.faceName),
                font.language,
                font.height,
                font.width,
                isBold(font),
                font.italic != 0};
    auto it = sized.find(key);
    SizedFont& sf = it != sized.end() ? *it->second : sizedFor(std::move(key), match(font), font);
    lastFont = font;
    lastSized = &sf;
    return sf;
}

SizedFont& FontTextRenderer::Impl::sizedFor(SizeKey key, const Match& m, const LogFont& font,
                                            const SizedFont* stretchOf) {
    auto it = sized.find(key);
    if (it == sized.end()) {
        auto sf = std::make_unique<SizedFont>();
        sf->match = m;
        const Face& f = *m.face;
        const FT_Long upem = f.unitsPerEm;

        // Pixels per em: a positive height is the cell (win ascent + descent), taken as
        // the largest ppem whose cell does not exceed it; negative is the em itself.
        FT_Long ppem = 16;
        const int64_t height = font.height;
        if (height > 0) {
            ppem = FT_MulDiv(upem, static_cast<FT_Long>(height), f.cellUnits);
            if (ppem > 1 && FT_MulDiv(f.cellUnits, ppem, upem) > height) {
                --ppem;
            }
        } else if (height < 0) {
            ppem = static_cast<FT_Long>(-height);
        }
        ppem = std::clamp<FT_Long>(ppem, 1, kMaxPpem);

        const FT_Fixed emScale = FT_MulDiv(ppem, 1 << 16, upem);
        Metrics& mt = sf->metrics;
        mt.ppem = static_cast<int32_t>(ppem);
        mt.ascent = static_cast<int32_t>(FT_MulFix(f.ascentUnits, emScale));
        mt.descent = static_cast<int32_t>(FT_MulFix(f.descentUnits, emScale));
        if (height > 0) {
            // The cell is exactly the height asked for: rounding ascent and descent apart
            // would make it a row taller or shorter for about a quarter of all heights,
            // and the caption's placement relies on the cell being textheight high. The
            // baseline stays where the font puts it; the descent takes the remainder.
            mt.ascent = static_cast<int32_t>(std::min<int64_t>(mt.ascent, height));
            mt.descent = static_cast<int32_t>(height - mt.ascent);
        }
        mt.aveCharWidth =
            std::max<int32_t>(1, static_cast<int32_t>(FT_MulFix(f.avgWidthUnits, emScale)));
        mt.underlinePosition = static_cast<int32_t>(FT_MulFix(f.underlinePosition, emScale));
        mt.underlineThickness = static_cast<int32_t>(FT_MulFix(f.underlineThickness, emScale));
        sf->strikeoutPosition = static_cast<int32_t>(FT_MulFix(f.strikeoutPosition, emScale));
        sf->strikeoutSize = static_cast<int32_t>(FT_MulFix(f.strikeoutSize, emScale));

        // Bilevel or gray: the font's gasp table says which suits each size. Liberation
        // Sans asks for bilevel (grid-fitted) glyphs at 9-17 ppem and gray from 18 up;
        // fonts without the table are drawn gray.
        const FT_Int gasp = FT_Get_Gasp(f.face.get(), static_cast<FT_UInt>(ppem));
        mt.antialiased = gasp == FT_GASP_NO_TABLE || (gasp & FT_GASP_DO_GRAY) != 0;
        sf->loadFlags = FT_LOAD_NO_BITMAP | FT_LOAD_IGNORE_GLOBAL_ADVANCE_WIDTH |
                        (mt.antialiased ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO);

        // The average width stretches the glyphs horizontally after hinting at ppem:
        // ratio = width / average width at ppem, as 16.16 (truncated), then the shear of a
        // synthetic italic on top. Width only counts together with a height.
        FT_Matrix matrix{1 << 16, 0, 0, 1 << 16};
        if (font.height != 0 && font.width != 0) {
            const int64_t aveWidth = std::abs(static_cast<int64_t>(font.width));
            // A fallback face takes the chosen face's stretch: its own average width
            // would squeeze a CJK face, whose average is a full-width character, to one
            // Latin average per character, where the chosen face's proportions give the
            // two cells a wide character is counted as.
            long double ratio = stretchOf != nullptr
                                    ? stretchOf->widthRatio
                                    : static_cast<long double>(aveWidth) / mt.aveCharWidth;
            ratio = std::min(ratio, kMaxPixelsPerEmX / ppem);
            if (ratio != 1.0L) {
                sf->widthRatio = ratio;
                FT_Matrix scale{static_cast<FT_Fixed>(ratio * 65536.0L), 0, 0, 1 << 16};
                FT_Matrix_Multiply(&scale, &matrix);
                sf->transform = true;
            }
        }
        if (m.fakeItalic) {
            FT_Matrix slant{1 << 16, (1 << 16) >> 2, 0, 1 << 16};
            FT_Matrix_Multiply(&slant, &matrix);
            sf->transform = true;
        }
        sf->matrix = matrix;
        sf->shaping.reset(hb_font_create(f.shaping.get()));
        hb_font_set_scale(sf->shaping.get(), static_cast<int>(ppem * 64),
                          static_cast<int>(ppem * 64));
        ++stats.sizedFonts;

        if (sized.size() >= kMaxSizedFonts) {
            auto oldest = std::min_element(sized.begin(), sized.end(), [](auto& a, auto& b) {
                return a.second->lastUse < b.second->lastUse;
            });
            if (oldest->second.get() == lastSized) {
                lastSized = nullptr;
            }
            sized.erase(oldest);
            layouts.clear(); // they point at the sized fonts
        }
        it = sized.emplace(std::move(key), std::move(sf)).first;
    }
    it->second->lastUse = ++useClock;
    return *it->second;
}

bool FontTextRenderer::Impl::setSize(SizedFont& sf) {
    Face& f = *sf.match.face;
    if (f.strikes) {
        return true; // the one strike chosen when the face was opened
    }
    const FT_Long ppem = sf.metrics.ppem;
    if (f.currentPpem != ppem) {
        if (FT_Set_Pixel_Sizes(f.face.get(), 0, static_cast<FT_UInt>(ppem)) != 0) {
            return false;
        }
        f.currentPpem = ppem;
    }
    return true;
}

FT_GlyphSlot FontTextRenderer::Impl::loadOutline(SizedFont& sf, uint32_t id) {
    Face& f = *sf.match.face;
    FT_Face face = f.face.get();
    if (f.strikes || !setSize(sf)) {
        return nullptr;
    }
    const FT_Long ppem = sf.metrics.ppem;
    ++stats.glyphLoads;
    if (FT_Load_Glyph(face, id, sf.loadFlags) != 0 &&
        (id == 0 || FT_Load_Glyph(face, 0, sf.loadFlags) != 0)) {
        return nullptr;
    }
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) {
        return nullptr;
    }
    if (sf.match.fakeBold) {
        FT_Outline_Embolden(&slot->outline, FT_MulDiv(ppem, 1 << 6, 24));
    }
    if (sf.transform) {
        FT_Outline_Transform(&slot->outline, &sf.matrix);
    }
    return slot;
}

void FontTextRenderer::Impl::loadColour(SizedFont& sf, Glyph& g, uint32_t id) {
    Face& f = *sf.match.face;
    FT_Face face = f.face.get();
    if (!setSize(sf)) {
        return;
    }
    ++stats.glyphLoads;
    if (FT_Load_Glyph(face, id, FT_LOAD_COLOR) != 0) {
        return;
    }
    FT_GlyphSlot slot = face->glyph;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE &&
        FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) {
        return;
    }
    const FT_Bitmap& bm = slot->bitmap;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP || bm.pixel_mode != FT_PIXEL_MODE_BGRA ||
        bm.width == 0 || bm.rows == 0) {
        return;
    }
    // A strike is scaled to the cell height (by ppem / strike ppem, in both directions:
    // a picture is not squeezed by the average width), each target pixel the mean of the
    // strike pixels it covers; a scalable colour face is rendered at the size already.
    const long double scaleY =
        f.strikes ? static_cast<long double>(sf.metrics.ppem) / f.strikePpem : 1.0L;
    const long double scaleX = scaleY;
    const auto scaled = [](long double v) { return static_cast<int64_t>(std::nearbyint(v)); };
    const int64_t width = std::max<int64_t>(1, scaled(bm.width * scaleX));
    const int64_t rows = std::max<int64_t>(1, scaled(bm.rows * scaleY));
    if (width * rows > kMaxKeptGlyphPixels) {
        return; // an absurd size: the colour glyph is left out
    }
    g.colour = true;
    g.kept = true;
    g.left = scaled(slot->bitmap_left * scaleX);
    g.top = scaled(slot->bitmap_top * scaleY);
    g.width = width;
    g.rows = rows;
    g.argb.assign(static_cast<std::size_t>(width * rows), 0);
    const int64_t srcW = bm.width;
    const int64_t srcH = bm.rows;
    for (int64_t y = 0; y < rows; ++y) {
        const int64_t y0 = y * srcH / rows;
        const int64_t y1 = std::max(y0 + 1, (y + 1) * srcH / rows);
        for (int64_t x = 0; x < width; ++x) {
            const int64_t x0 = x * srcW / width;
            const int64_t x1 = std::max(x0 + 1, (x + 1) * srcW / width);
            uint64_t sum[4] = {0, 0, 0, 0};
            for (int64_t sy = y0; sy < y1; ++sy) {
                const uint8_t* row = bm.buffer + sy * bm.pitch;
                for (int64_t sx = x0; sx < x1; ++sx) {
                    for (int c = 0; c < 4; ++c) {
                        sum[c] += row[sx * 4 + c]; // B, G, R, A
                    }
                }
            }
            const uint64_t n = static_cast<uint64_t>((y1 - y0) * (x1 - x0));
            auto mean = [&](int c) { return static_cast<uint32_t>((sum[c] + n / 2) / n); };
            g.argb[static_cast<std::size_t>(y * width + x)] =
                (mean(3) << 24) | (mean(2) << 16) | (mean(1) << 8) | mean(0);
        }
    }
}

std::vector<uint8_t> FontTextRenderer::Impl::rasterise(const SizedFont& sf, FT_Outline& outline,
                                                       const PixelBox& region) {
    // region: pixel columns [left, right) and, upwards from the baseline, rows
    // [top, bottom) counted as y-up values (top < bottom here means lower < upper).
    const int64_t width = region.right - region.left;
    const int64_t rows = region.bottom - region.top;
    std::vector<uint8_t> levels(static_cast<std::size_t>(width * rows), 0);
    if (width <= 0 || rows <= 0) {
        return levels;
    }
    FT_Outline_Translate(&outline, -region.left * 64, -region.top * 64);
    FT_Bitmap bitmap;
    FT_Bitmap_Init(&bitmap);
    bitmap.width = static_cast<unsigned>(width);
    bitmap.rows = static_cast<unsigned>(rows);
    if (sf.metrics.antialiased) {
        bitmap.pitch = static_cast<int>(width);
        bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
        bitmap.num_grays = 256;
        bitmap.buffer = levels.data();
        FT_Outline_Get_Bitmap(library.get(), &outline, &bitmap);
        // 256 coverage values to the 17 levels of 4-bit gray glyphs.
        for (uint8_t& v : levels) {
            v = static_cast<uint8_t>((uint32_t(v) * (kFullLevel + 1)) / 256);
        }
    } else {
        const int64_t pitch = ((width + 31) >> 5) << 2;
        std::vector<uint8_t> bits(static_cast<std::size_t>(pitch * rows), 0);
        bitmap.pitch = static_cast<int>(pitch);
        bitmap.pixel_mode = FT_PIXEL_MODE_MONO;
        bitmap.num_grays = 2;
        bitmap.buffer = bits.data();
        FT_Outline_Get_Bitmap(library.get(), &outline, &bitmap);
        for (int64_t r = 0; r < rows; ++r) {
            for (int64_t c = 0; c < width; ++c) {
                if ((bits[static_cast<std::size_t>(r * pitch + (c >> 3))] & (0x80 >> (c & 7))) !=
                    0) {
                    levels[static_cast<std::size_t>(r * width + c)] = kFullLevel;
                }
            }
        }
    }
    return levels;
}

Glyph& FontTextRenderer::Impl::glyph(SizedFont& sf, uint32_t id) {
    std::unique_ptr<Glyph>& stored = id < kDirectGlyphs ? sf.glyphs[id] : sf.moreGlyphs[id];
    if (!stored) {
        stored = std::make_unique<Glyph>();
    }
    Glyph& g = *stored;
    if (g.loaded) {
        return g;
    }
    g.loaded = true;
    if (sf.match.face->colour) {
        loadColour(sf, g, id);
        if (g.colour || sf.match.face->strikes) {
            // Colour glyphs advance as shaped (HarfBuzz's unhinted advance at the size,
            // not stretched, like their pictures), one pixel more for bold, rounded up.
            g.hinted = hb_font_get_glyph_h_advance(sf.shaping.get(), id);
            FT_Vector advance{g.hinted, 0};
            if (sf.match.fakeBold) {
                advance.x += 1 << 6;
            }
            g.advance = ((advance.x + 63) & -64) >> 6;
            return g;
        }
    }
    FT_GlyphSlot slot = loadOutline(sf, id);
    if (slot == nullptr) {
        return g; // nothing to draw, no advance
    }
    g.hinted = slot->metrics.horiAdvance;
    // Advance: the hinted advance through the transform, one more pixel for a synthetic
    // bold, rounded up to whole pixels.
    FT_Vector advance{slot->metrics.horiAdvance, 0};
    if (sf.transform) {
        FT_Vector_Transform(&advance, &sf.matrix);
    }
    if (sf.match.fakeBold) {
        advance.x += 1 << 6;
    }
    g.advance = ((advance.x + 63) & -64) >> 6;

    FT_BBox cbox;
    FT_Outline_Get_CBox(&slot->outline, &cbox);
    g.left = (cbox.xMin & -64) >> 6;
    g.top = ((cbox.yMax + 63) & -64) >> 6;
    g.width = (((cbox.xMax + 63) & -64) >> 6) - g.left;
    g.rows = g.top - ((cbox.yMin & -64) >> 6);
    if (g.width <= 0 || g.rows <= 0) {
        g.width = g.rows = 0;
        g.kept = true;
        return g;
    }
    if (g.width * g.rows <= kMaxKeptGlyphPixels) {
        g.levels =
            rasterise(sf, slot->outline, PixelBox{g.left, g.top - g.rows, g.left + g.width, g.top});
        g.kept = true;
    }
    return g;
}

void FontTextRenderer::Impl::drawGlyph(Surface& surface, SizedFont& sf, uint32_t id, int64_t penX,
                                       int64_t baseline, const PixelBox& visible, Rgb colour,
                                       bool halveColours) {
    const Glyph& g = glyph(sf, id);
    if (g.width == 0) {
        return;
    }
    const PixelBox placed{penX + g.left, baseline - g.top, penX + g.left + g.width,
                          baseline - g.top + g.rows};
    const PixelBox area = placed.intersected(visible);
    if (area.empty()) {
        return;
    }
    if (g.colour) {
        const uint32_t* start =
            g.argb.data() + (area.top - placed.top) * g.width + (area.left - placed.left);
        blendColour(surface, area, start, g.width, halveColours);
        return;
    }
    if (g.kept) {
        const uint8_t* start =
            g.levels.data() + (area.top - placed.top) * g.width + (area.left - placed.left);
        blendCoverage(surface, area, start, g.width, colour);
        return;
    }
    // Too large to keep: rasterise just the visible part, in glyph coordinates.
    FT_GlyphSlot slot = loadOutline(sf, id);
    if (slot == nullptr) {
        return;
    }
    const PixelBox region{area.left - penX, baseline - area.bottom, area.right - penX,
                          baseline - area.top};
    const std::vector<uint8_t> levels = rasterise(sf, slot->outline, region);
    blendCoverage(surface, area, levels.data(), area.right - area.left, colour);
}

FontTextRenderer::FontTextRenderer() : impl_(std::make_unique<Impl>()) {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) {
        throw Error(kRasteriserFailed);
    }
    impl_->library.reset(lib);
}

FontTextRenderer::FontTextRenderer(std::vector<std::string> fontFiles) : FontTextRenderer() {
    impl_->fontFiles = std::move(fontFiles);
    impl_->fontFilesOnly = true;
}

FontTextRenderer::~FontTextRenderer() = default;

void FontTextRenderer::textOut(Surface& surface, int32_t x, int32_t y, std::string_view utf8,
                               const LogFont& font, Rgb foreground, Rgb background, Box box,
                               Tone tone) {
    if (utf8.empty()) {
        return;
    }
    Impl& d = *impl_;
    SizedFont& sf = d.sizedFont(font);
    const Metrics mt = sf.metrics;
    const int32_t strikeoutPosition = sf.strikeoutPosition;
    const int32_t strikeoutSize = sf.strikeoutSize;
    const Layout& shaped = d.layout(utf8, font);

    const int64_t width = shaped.advance;
    const int64_t left = x;
    const int64_t top = y;
    const int64_t baseline = top + mt.ascent;
    const int64_t bottom = baseline + mt.descent;

    // The opaque box: the character cells, advances summed, no overhang.
    if (box == Box::Opaque) {
        surface.fillRect(toRect(PixelBox{left, top, left + width, bottom}), background);
    }

    // Glyphs stay inside the cell rows (as Windows clips to the win ascent and descent)
    // but may overhang the box sideways (italic), within the clip. Fallback faces share
    // the chosen face's baseline and cell.
    const Rect clip = surface.clip().intersected(surface.bounds());
    const PixelBox clipBox{clip.left, clip.top, clip.right, clip.bottom};
    const PixelBox visible =
        clipBox.intersected(PixelBox{std::numeric_limits<int64_t>::min() / 4, top,
                                     std::numeric_limits<int64_t>::max() / 4, bottom});
    if (!visible.empty()) {
        for (const PlacedGlyph& g : shaped.glyphs) {
            d.drawGlyph(surface, *g.font, g.id, left + g.x + g.dx, baseline - g.dy, visible,
                        foreground, tone == Tone::Pressed);
        }
    }

    // Lines across the whole box in the text colour, centred on their position.
    auto line = [&](int32_t position, int32_t thickness) {
        const int64_t w = std::max<int32_t>(1, thickness);
        const int64_t lineTop = baseline - (position + w / 2);
        surface.fillRect(toRect(PixelBox{left, lineTop, left + width, lineTop + w}), foreground);
    };
    if (font.underline != 0) {
        line(mt.underlinePosition, mt.underlineThickness);
    }
    if (font.strikeOut != 0) {
        line(strikeoutPosition, strikeoutSize);
    }
}

namespace {

/// Whether every character of text has a Windows-1252 form: such a caption is drawn as
/// Windows' classic text output draws it (no kerning, no ligatures).
bool classicText(const std::u32string& text) {
    for (const char32_t c : text) {
        if (cp1252ToUnicode(unicodeToCp1252(c)) != c) {
            return false;
        }
    }
    return true;
}

bool controlCharacter(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

bool hasChar(FT_Face face, char32_t c) {
    return FT_Get_Char_Index(face, c) != 0;
}

} // namespace

FcPatternPtr FontTextRenderer::Impl::requestPattern(const std::string& name,
                                                    const std::string& language, bool bold,
                                                    bool italic) {
    FcPatternPtr pattern(FcPatternCreate());
    if (!pattern) {
        throw Error(kFontChoiceOutOfMemory);
    }
    if (!name.empty()) {
        FcPatternAddString(pattern.get(), FC_FAMILY,
                           reinterpret_cast<const FcChar8*>(name.c_str()));
    }
    if (!language.empty()) {
        FcPatternAddString(pattern.get(), FC_LANG,
                           reinterpret_cast<const FcChar8*>(language.c_str()));
    }
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(fontConfig(), pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    ++stats.fontMatches;
    return pattern;
}

std::vector<FallbackFace>& FontTextRenderer::Impl::fallbackFaces(const LogFont& font) {
    const std::string name = faceNameField(font.faceName);
    const std::string language = fontconfigLanguage(font.language);
    const auto key = std::make_tuple(name, language, isBold(font), font.italic != 0);
    if (auto it = fallbacks.find(key); it != fallbacks.end()) {
        return it->second;
    }
    std::vector<FallbackFace> list;
    if (fontFilesOnly) {
        // The given files in their order: an explicit fallback list.
        for (const std::string& file : fontFiles) {
            FallbackFace f;
            f.file = file;
            list.push_back(std::move(f));
        }
    } else {
        // fontconfig's ranking of every face for the same request.
        FcConfig* cfg = fontConfig();
        FcPatternPtr pattern = requestPattern(name, language, isBold(font), font.italic != 0);
        FcResult result = FcResultNoMatch;
        FcFontSetPtr set(FcFontSort(cfg, pattern.get(), FcFalse, nullptr, &result));
        for (int i = 0; set && i < set->nfont; ++i) {
            FcPattern* p = set->fonts[i];
            FcChar8* file = nullptr;
            if (FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch) {
                continue;
            }
            FallbackFace f;
            f.file = reinterpret_cast<const char*>(file);
            int index = 0;
            FcPatternGetInteger(p, FC_INDEX, 0, &index);
            f.index = index;
            FcCharSet* charset = nullptr;
            if (FcPatternGetCharSet(p, FC_CHARSET, 0, &charset) == FcResultMatch) {
                f.charset.reset(FcCharSetCopy(charset));
            }
            FcBool colour = FcFalse;
            f.colour = FcPatternGetBool(p, FC_COLOR, 0, &colour) == FcResultMatch && colour;
            list.push_back(std::move(f));
        }
    }
    return fallbacks.emplace(key, std::move(list)).first->second;
}

SizedFont* FontTextRenderer::Impl::fallbackFor(const LogFont& font, FallbackFace& f,
                                               const SizedFont& chosen) {
    if (!f.tried) {
        f.tried = true;
        f.match.face = openFace(f.file, f.index, true);
        if (f.match.face != nullptr) {
            f.match.file = f.file;
            f.match.index = f.index;
            f.colour = f.match.face->colour;
            const FT_Long style = f.match.face->face->style_flags;
            f.match.fakeBold = isBold(font) && (style & FT_STYLE_FLAG_BOLD) == 0;
            f.match.fakeItalic =
                font.italic != 0 && (style & FT_STYLE_FLAG_ITALIC) == 0 && !f.match.face->strikes;
        }
    }
    if (f.match.face == nullptr) {
        return nullptr;
    }
    // Sized by the same rules as the chosen face, from this face's own tables, with the
    // chosen face's stretch; the key's name (a NUL first) can be no face-name field, and
    // it names the chosen face, whose stretch it takes.
    SizeKey key{std::string(1, '\0') + f.file + "#" + std::to_string(f.index) + "#" +
                    chosen.match.file + "#" + std::to_string(chosen.match.index),
                std::string(),
                font.height,
                font.width,
                isBold(font),
                font.italic != 0};
    return &sizedFor(std::move(key), f.match, font, &chosen);
}

const Layout& FontTextRenderer::Impl::layout(std::string_view utf8, const LogFont& font) {
    // The key: the lengths, size and style, then the text, face name and language, built
    // in a kept buffer so that a redraw allocates nothing.
    std::string& key = layoutKey;
    const uint64_t numbers[4] = {utf8.size(), font.faceName.size(),
                                 static_cast<uint64_t>(static_cast<uint32_t>(font.height)) << 32 |
                                     static_cast<uint32_t>(font.width),
                                 (isBold(font) ? 1u : 0u) | (font.italic != 0 ? 2u : 0u)};
    key.assign(reinterpret_cast<const char*>(numbers), sizeof numbers);
    key += utf8;
    key += font.faceName;
    key += font.language;
    if (auto it = layouts.find(key); it != layouts.end()) {
        return it->second;
    }

    SizedFont* primary = &sizedFont(font);
    const std::u32string text = decodeCaption(utf8);
    const bool classic = classicText(text);

    // The face of each character: the chosen face when it has it, else the first face of
    // the fallback list that has it (for emoji presentation the colour faces first), else
    // the chosen face's missing-glyph box. Marks, joiners and selectors stay with the
    // character they belong to.
    Layout out;
    std::vector<SizedFont*> used{primary};
    std::vector<int32_t> faceOf(text.size(), 0);
    FT_Face primaryFace = primary->match.face->face.get();
    for (std::size_t i = 0; i < text.size();) {
        std::size_t end = i + 1;
        while (end < text.size() && extendsCluster(text[end])) {
            ++end;
        }
        const char32_t base = text[i];
        auto has = [&](FT_Face face, bool all) {
            if (!hasChar(face, base) && !defaultIgnorable(base)) {
                return false;
            }
            for (std::size_t k = i + 1; all && k < end; ++k) {
                if (!defaultIgnorable(text[k]) && !hasChar(face, text[k])) {
                    return false;
                }
            }
            return true;
        };
        int32_t chosen = 0;
        const bool emoji = (emojiPresentation(base) && !(end > i + 1 && text[i + 1] == 0xFE0E)) ||
                           (end > i + 1 && text[i + 1] == 0xFE0F);
        const bool own = has(primaryFace, true) || controlCharacter(base) ||
                         (defaultIgnorable(base) && end == i + 1);
        if (!own || (emoji && !primary->match.face->colour)) {
            std::vector<FallbackFace>& list = fallbackFaces(font);
            SizedFont* found = nullptr;
            for (int pass = 0; pass < 3 && found == nullptr; ++pass) {
                // pass 0: colour faces with everything (emoji only); 1: any face with
                // everything; 2: any face with the base character.
                if (pass == 0 && !emoji) {
                    continue;
                }
                if (pass == 1 && own) {
                    break;
                }
                for (FallbackFace& f : list) {
                    if (pass == 0 && !f.colour) {
                        continue;
                    }
                    if (f.charset && !FcCharSetHasChar(f.charset.get(), base)) {
                        continue;
                    }
                    SizedFont* sf = fallbackFor(font, f, *primary);
                    if (sf != nullptr && (pass != 0 || sf->match.face->colour) &&
                        has(sf->match.face->face.get(), pass < 2)) {
                        found = sf;
                        break;
                    }
                }
            }
            if (found != nullptr) {
                auto it = std::find(used.begin(), used.end(), found);
                chosen = static_cast<int32_t>(it - used.begin());
                if (it == used.end()) {
                    used.push_back(found);
                }
            }
        }
        FT_Face face = used[static_cast<std::size_t>(chosen)]->match.face->face.get();
        for (std::size_t k = i; k < end; ++k) {
            faceOf[k] = chosen;
            if (!defaultIgnorable(text[k]) && !hasChar(face, text[k]) &&
                std::find(out.missing.begin(), out.missing.end(), text[k]) == out.missing.end()) {
                out.missing.push_back(text[k]);
            }
        }
        i = end;
    }

    const std::vector<TextRun> runs = itemise(bidiLevels(text), resolvedScripts(text), faceOf);
    for (const std::size_t r : visualOrder(runs)) {
        shapeRun(out, *used[static_cast<std::size_t>(runs[r].face)], text, runs[r], font, classic);
    }
    if (layouts.size() >= kMaxLayouts) {
        layouts.clear();
    }
    return layouts.emplace(key, std::move(out)).first->second;
}

void FontTextRenderer::Impl::shapeRun(Layout& out, SizedFont& sf, const std::u32string& text,
                                      const TextRun& run, const LogFont& font, bool classic) {
    hb_buffer_t* buf = buffer.get();
    hb_buffer_clear_contents(buf);
    hb_buffer_add_utf32(buf, reinterpret_cast<const uint32_t*>(text.data()),
                        static_cast<int>(text.size()), static_cast<unsigned>(run.start),
                        static_cast<int>(run.end - run.start));
    hb_buffer_set_direction(buf, run.rightToLeft() ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_script(buf, static_cast<hb_script_t>(run.script));
    if (!font.language.empty()) {
        hb_buffer_set_language(
            buf,
            hb_language_from_string(font.language.c_str(), static_cast<int>(font.language.size())));
    }
    // Classic captions: Windows' classic text output applies no kerning and no ligatures,
    // and draws every character it is given (a soft hyphen too).
    static const hb_feature_t kClassicFeatures[] = {
        {HB_TAG('k', 'e', 'r', 'n'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
        {HB_TAG('l', 'i', 'g', 'a'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
    };
    if (classic) {
        hb_buffer_set_flags(buf, HB_BUFFER_FLAG_PRESERVE_DEFAULT_IGNORABLES);
    }
    hb_shape(sf.shaping.get(), buf, classic ? kClassicFeatures : nullptr, classic ? 2 : 0);

    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);
    for (unsigned i = 0; i < count; ++i) {
        Glyph& g = glyph(sf, info[i].codepoint);
        PlacedGlyph placed;
        placed.font = &sf;
        placed.id = info[i].codepoint;
        placed.cluster = info[i].cluster;
        placed.shaped = pos[i];
        placed.x = out.advance;
        // Offsets: stretched like the glyphs, to whole pixels.
        placed.dx = static_cast<int64_t>(std::nearbyint(pos[i].x_offset * sf.widthRatio / 64.0L));
        placed.dy = static_cast<int64_t>(std::nearbyint(pos[i].y_offset / 64.0L));
        // The advance: the glyph's own (hinted, stretched, bold, rounded up) unless the
        // shaping changed it (kerning, marks, cursive joins); then the change is added to
        // the hinted advance and the same rules apply.
        const hb_position_t nominal = hb_font_get_glyph_h_advance(sf.shaping.get(), placed.id);
        int64_t advance = g.advance;
        if (pos[i].x_advance != nominal) {
            if (pos[i].x_advance == 0) {
                advance = 0;
            } else {
                FT_Vector v{g.hinted + (pos[i].x_advance - nominal), 0};
                if (sf.transform && !g.colour) {
                    FT_Vector_Transform(&v, &sf.matrix);
                }
                if (sf.match.fakeBold) {
                    v.x += 1 << 6;
                }
                advance = ((v.x + 63) & -64) >> 6;
            }
        }
        out.advance += advance;
        out.glyphs.push_back(placed);
    }
}

FontTextRenderer::FaceChoice FontTextRenderer::face(const LogFont& font) {
    const Match& m = impl_->match(font);
    FaceChoice choice;
    choice.file = m.file;
    choice.index = m.index;
    choice.family = m.face->face->family_name != nullptr ? m.face->face->family_name : "";
    choice.syntheticBold = m.fakeBold;
    choice.syntheticItalic = m.fakeItalic;
    return choice;
}

FontTextRenderer::Metrics FontTextRenderer::metrics(const LogFont& font) {
    return impl_->sizedFont(font).metrics;
}

TextRenderer::Measure FontTextRenderer::measure(std::string_view utf8, const LogFont& font) {
    if (utf8.empty()) {
        return {};
    }
    const Layout& shaped = impl_->layout(utf8, font);
    return Measure{shaped.advance, shaped.missing};
}

std::vector<FontTextRenderer::ShapedGlyph> FontTextRenderer::shape(std::string_view utf8,
                                                                   const LogFont& font) {
    std::vector<ShapedGlyph> glyphs;
    if (utf8.empty()) {
        return glyphs;
    }
    for (const PlacedGlyph& g : impl_->layout(utf8, font).glyphs) {
        ShapedGlyph out;
        out.file = g.font->match.file;
        out.id = g.id;
        out.cluster = g.cluster;
        out.xAdvance = g.shaped.x_advance;
        out.xOffset = g.shaped.x_offset;
        out.yOffset = g.shaped.y_offset;
        out.x = g.x + g.dx;
        out.y = g.dy;
        out.ppem = g.font->metrics.ppem;
        glyphs.push_back(std::move(out));
    }
    return glyphs;
}

FontTextRenderer::CacheStats FontTextRenderer::cacheStats() const {
    return impl_->stats;
}

} // namespace tessaly
