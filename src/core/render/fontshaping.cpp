// Shaping a caption: each character's face (the chosen face or a fallback), the runs in
// visual order, and HarfBuzz's glyphs and advances, kept per text and logical font.
#include "core/render/fontrendererstate.h"

#include FT_OUTLINE_H

#include <cmath>

#include "core/base/cp1252.h"
#include "core/render/textitemiser.h"

namespace tessaly {

using namespace fontrender;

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

} // namespace tessaly
