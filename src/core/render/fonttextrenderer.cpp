// The font text renderer's public face: set-up, drawing a caption (box, glyphs, lines),
// the face chosen, metrics, measuring and shaping for callers, cache figures.
#include "core/render/fonttextrenderer.h"

#include <algorithm>

#include "core/base/error.h"
#include "core/base/errortext.h"
#include "core/render/fontrendererstate.h"

namespace tessaly {

using namespace fontrender;

// Draws, measures and describes captions on top of the shared state in Impl. Drawing, measuring
// and shaping go through the same cached layout(), so a measured width is the width of the box
// that textOut() fills. textOut() takes the cell from the font's metrics, fills the box, draws the
// glyphs and then the lines. An empty caption returns before any font is set up.
FontTextRenderer::FontTextRenderer() : impl_(std::make_unique<Impl>()) {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) {
        throw Error(kRasteriserFailed);
    }
    impl_->library.reset(lib);
}

// Runs the default constructor first, so FreeType is ready before the list is stored. An empty
// list still sets fontFilesOnly, which keeps it distinct from default construction.
FontTextRenderer::FontTextRenderer(std::vector<std::string> fontFiles) : FontTextRenderer() {
    impl_->fontFiles = std::move(fontFiles);
    impl_->fontFilesOnly = true;
}

// Defined here because destroying impl_ needs the complete Impl type.
FontTextRenderer::~FontTextRenderer() = default;

void FontTextRenderer::textOut(Surface& surface, int32_t x, int32_t y, std::string_view utf8,
                               const LogFont& font, Rgb foreground, Rgb background, Box box,
                               Tone tone) {
    if (utf8.empty()) {
        return;
    }
    Impl& d = *impl_;
    SizedFont& sf = d.sizedFont(font);
    // Copied before layout(), which may set up fallback fonts in the same bounded cache; nothing
    // after that call reads through sf.
    const Metrics mt = sf.metrics;
    const int32_t strikeoutPosition = sf.strikeoutPosition;
    const int32_t strikeoutSize = sf.strikeoutSize;
    const Layout& shaped = d.layout(utf8, font);

    const int64_t width = shaped.advance;
    const int64_t left = x;
    const int64_t top = y;
    // With y = 10, ascent 12 and descent 3 the baseline is row 22 and the cell covers rows 10 to
    // 24; bottom (25) is exclusive.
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
    // The sideways limits lie far beyond any 32-bit clip, so this intersection only cuts rows.
    const PixelBox visible =
        clipBox.intersected(PixelBox{std::numeric_limits<int64_t>::min() / 4, top,
                                     std::numeric_limits<int64_t>::max() / 4, bottom});
    if (!visible.empty()) {
        for (const PlacedGlyph& g : shaped.glyphs) {
            // dy counts upwards while surface rows count downwards, hence the subtraction.
            d.drawGlyph(surface, *g.font, g.id, left + g.x + g.dx, baseline - g.dy, visible,
                        foreground, tone == Tone::Pressed);
        }
    }

    // Lines across the whole box in the text colour, centred on their position.
    auto line = [&](int32_t position, int32_t thickness) {
        const int64_t w = std::max<int32_t>(1, thickness);
        // Positions are positive above the baseline. Position -2 with thickness 3 gives lineTop =
        // baseline + 1, so the line fills the rows 1 to 3 below the baseline, centred on 2. A
        // thickness of 0 or less still draws one row.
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

FontTextRenderer::FaceChoice FontTextRenderer::face(const LogFont& font) {
    const Match& m = impl_->match(font);
    FaceChoice choice;
    choice.file = m.file;
    choice.index = m.index;
    // FreeType leaves family_name null when the font gives no name.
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
        // These three stay in HarfBuzz's 26.6 units, unstretched (640 is 10 pixels), while x and y
        // below are whole pixels after stretching and rounding. Summing xAdvance therefore need
        // not reproduce x.
        out.xAdvance = g.shaped.x_advance;
        out.xOffset = g.shaped.x_offset;
        out.yOffset = g.shaped.y_offset;
        out.x = g.x + g.dx;
        out.y = g.dy;
        // Taken from the glyph's own font, since a fallback face may have a different ppem from
        // the chosen one.
        out.ppem = g.font->metrics.ppem;
        glyphs.push_back(std::move(out));
    }
    return glyphs;
}

void FontTextRenderer::keepSizedFonts(std::size_t count) {
    // At least one font must stay cached, as callers hold references into the cache. Only the
    // limit changes here; nothing is dropped by this call.
    impl_->sizedFontLimit = std::max<std::size_t>(count, 1);
}

FontTextRenderer::CacheStats FontTextRenderer::cacheStats() const {
    return impl_->stats;
}
} // namespace tessaly
