// Finding faces for a logical font: the fontconfig configuration and what it watches,
// opening faces and reading their metrics, the match (remembered between runs) and the
// fallback faces in fontconfig's order.
#include "core/render/fontrendererstate.h"

#include FT_TRUETYPE_TABLES_H
#include FT_ADVANCES_H

#include <cstdlib>
#include <ctime>
#include <mutex>

#include "core/base/error.h"
#include "core/base/errortext.h"
#include "core/base/filenames.h"
#include "core/base/languagetag.h"

namespace tessaly {

using namespace fontrender;

namespace {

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

} // namespace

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

std::shared_ptr<const MappedFontFile> MappedFontFile::shared(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return nullptr;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) {
        ::close(fd);
        return nullptr;
    }
    // A file replaced or rewritten since (another inode, size or time) is mapped afresh.
    using Key = std::tuple<dev_t, ino_t, off_t, time_t, long>;
    const Key key{info.st_dev, info.st_ino, info.st_size, info.st_mtim.tv_sec,
                  info.st_mtim.tv_nsec};
    static std::mutex mutex;
    static std::map<Key, std::weak_ptr<const MappedFontFile>> mapped;
    std::lock_guard lock(mutex);
    if (auto it = mapped.find(key); it != mapped.end()) {
        if (std::shared_ptr<const MappedFontFile> live = it->second.lock()) {
            ::close(fd);
            return live;
        }
    }
    void* data =
        ::mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (data == MAP_FAILED) {
        return nullptr;
    }
    auto file = std::make_shared<MappedFontFile>();
    file->data_ = data;
    file->size_ = static_cast<std::size_t>(info.st_size);
    mapped[key] = file;
    return file;
}

Face* FontTextRenderer::Impl::openFace(const std::string& file, int32_t index, bool colourStrikes) {
    const auto key = std::make_pair(file, index);
    if (auto it = faces.find(key); it != faces.end()) {
        return !it->second->strikes || colourStrikes ? it->second.get() : nullptr;
    }
    auto f = std::make_unique<Face>();
    f->file = MappedFontFile::shared(file);
    if (!f->file) {
        return nullptr;
    }
    FT_Face raw = nullptr;
    if (FT_New_Memory_Face(library.get(), f->file->data(), f->file->size(), index, &raw) != 0) {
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
    hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(f->file->data()),
                                     static_cast<unsigned>(f->file->size()),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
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

} // namespace tessaly
