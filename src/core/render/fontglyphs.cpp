// Sized fonts and their glyphs: a face set up at a logical font's size (metrics, stretch,
// synthetic styles), glyphs loaded, rasterised to coverage levels or colour pixels, and
// blended into the surface.
#include "core/render/fontrendererstate.h"

#include FT_BITMAP_H
#include FT_GASP_H
#include FT_GLYPH_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tessaly {

using namespace fontrender;

namespace {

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
            ratio = std::min({ratio, kMaxPixelsPerEmX / ppem, kMaxWidthRatio});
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

        if (sized.size() >= sizedFontLimit) {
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
    if (g.width * g.rows <= kMaxKeptGlyphPixels && g.width <= kMaxKeptGlyphSide &&
        g.rows <= kMaxKeptGlyphSide) {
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

} // namespace tessaly
