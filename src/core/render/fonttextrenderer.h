#pragma once
// The caption's text output: a logical font drawn the way Windows' TextOut draws it, with
// FreeType rasterising the glyphs and fontconfig choosing the face, and any script shaped
// by HarfBuzz.
//
// Shaping: the caption is split into runs by the Unicode bidirectional algorithm
// (FriBidi; the paragraph takes the direction of its first strong character), by script
// and by face, each run is shaped by HarfBuzz and the runs are shown in visual order.
// HarfBuzz and FriBidi are called directly rather than through libraqm: fallback gives
// each run a face of its own that is sized, hinted and loaded (colour bitmap strikes,
// synthetic styles) by rules of its own, which libraqm 0.7 cannot express (one set of
// load flags for all faces, and its range offsets changed meaning between versions),
// while the itemisation it would add is a hundred lines (textitemiser.h).
// - A caption whose characters all exist in Windows-1252 (a classic caption) is shaped
//   with kerning and ligatures off and its soft hyphens drawn, as Windows' classic text
//   output draws it, so it gives exactly the pixels of the glyph-by-glyph drawing.
// - Advances: each glyph's hinted advance (FreeType, the load flags of the size), through
//   the average-width stretch, one pixel more for synthetic bold, rounded up to whole
//   pixels; where the shaping changes an advance (kerning, marks, cursive joins) that
//   change is added to the hinted advance first. Offsets are HarfBuzz's, stretched and
//   rounded to whole pixels. HarfBuzz positions with its own unhinted metrics at ppem.
// - Fallback: a character the chosen face lacks comes from the first face of fontconfig's
//   sorted list for the same request (family, weight, slant, language) that has it, with
//   its marks and joiners; emoji presentation (U+FE0F, or a character shown as emoji by
//   default) takes colour faces first. Every face is sized by the rules below from its
//   own tables, and draws on the chosen face's baseline within its cell. Control
//   characters never fall back. A character no face has draws the chosen face's
//   missing-glyph box and is reported by measure.
// - Colour glyphs (bitmap strikes, COLR layers) are drawn in their colours: a strike
//   scaled by the size's ppem over the strike's in both directions (the average width
//   does not squeeze a picture), advancing by its unstretched shaped advance.
//
// Logical font semantics:
// - faceName (first 31 characters, UTF-8) is matched by fontconfig together with the
//   weight (above 550: bold), italic flag and language; "Arial" comes out as its
//   metric-compatible substitute, an unknown name as whatever fontconfig falls back to.
// - A bold or italic style the matched face lacks is synthesised: the outline is
//   emboldened by ppem/24 pixels (advance +1 pixel) or sheared by 0.25.
// - height > 0 is the character cell height (OS/2 win ascent + descent), < 0 the em
//   height, 0 a 16-pixel em; width is the average character width (horizontal scale
//   against the font's xAvgCharWidth), 0 the natural width.
// - Escapement and orientation are not supported (the caption never rotates).
// - Glyphs are anti-aliased with 17 coverage levels or drawn bilevel as the font's gasp
//   table asks for that size; see antialiased in Metrics.
//
// The instance owns its FreeType library, its fontconfig configuration and every face
// and glyph cache. It is NOT thread-safe: use one instance per thread (the designer draws
// from its GUI thread only).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/render/textrenderer.h"

namespace tessaly {

class FontTextRenderer : public TextRenderer {
public:
    /// Uses the system's fonts and fontconfig rules, loaded on the first use that is not
    /// answered by the matches kept between runs (see FontMatchCache).
    /// Throws Error when FreeType cannot be initialised.
    FontTextRenderer();
    /// Uses only the given font files, without any substitution rules: every face name
    /// matches the best of these files, and fallback takes characters from them in the
    /// order given. For reproducible output and tests.
    explicit FontTextRenderer(std::vector<std::string> fontFiles);
    ~FontTextRenderer() override;
    FontTextRenderer(const FontTextRenderer&) = delete;
    FontTextRenderer& operator=(const FontTextRenderer&) = delete;

    /// See TextRenderer. Throws Error when no usable scalable font exists at all.
    void textOut(Surface& surface, int32_t x, int32_t y, std::string_view text, const LogFont& font,
                 Rgb foreground, Rgb background, Box box = Box::Opaque,
                 Tone tone = Tone::Normal) override;
    /// See TextRenderer. Throws Error when no usable scalable font exists at all.
    Measure measure(std::string_view text, const LogFont& font) override;

    /// The face a logical font draws with.
    struct FaceChoice {
        std::string file;   ///< font file path
        int32_t index = 0;  ///< face index within the file
        std::string family; ///< family name as the face reports it
        bool syntheticBold = false;
        bool syntheticItalic = false;
    };
    FaceChoice face(const LogFont& font);

    /// Size-dependent metrics in pixels, as the font's text metrics report them.
    struct Metrics {
        int32_t ppem = 0; ///< pixels per em the glyphs are hinted at
        /// Rows from the cell's top to the baseline, and from there to the cell's bottom.
        /// For a positive height the two add up to exactly that height.
        int32_t ascent = 0;
        int32_t descent = 0;
        int32_t aveCharWidth = 0;       ///< unscaled average character width (before width applies)
        int32_t underlinePosition = 0;  ///< above the baseline (negative: below)
        int32_t underlineThickness = 0; ///< 0 when the font gives none (1 pixel is drawn)
        bool antialiased = false;       ///< gray coverage (true) or bilevel glyphs (false)
    };
    Metrics metrics(const LogFont& font);

    /// One glyph of a shaped caption, in visual order (left to right).
    struct ShapedGlyph {
        std::string file;     ///< the font file of its face
        uint32_t id = 0;      ///< glyph id in that face
        uint32_t cluster = 0; ///< the first code point it shows (index into the text's)
        /// HarfBuzz's position, 26.6 pixels at the face's ppem, before stretch.
        int32_t xAdvance = 0;
        int32_t xOffset = 0;
        int32_t yOffset = 0;
        int64_t x = 0;    ///< where its origin is drawn: pixels right of the caption's left
        int64_t y = 0;    ///< and pixels above the baseline
        int32_t ppem = 0; ///< of its face at this logical font
    };
    /// How text is shaped and placed (what textOut draws), for tests and diagnostics.
    std::vector<ShapedGlyph> shape(std::string_view text, const LogFont& font);

    /// How many logical fonts stay set up at once (at least 1; 64 unless set), the least
    /// recently used going first. The window keeps many, so that a slider dragged back
    /// and forth finds its sizes warm; a batch of varied designs rarely meets a size
    /// again, and a small number keeps each thread's memory the same after a hundred
    /// designs as after ten thousand.
    void keepSizedFonts(std::size_t count);

    /// Counters of the expensive operations behind the caches.
    struct CacheStats {
        uint64_t fontMatches = 0;   ///< fontconfig queries
        uint64_t storedMatches = 0; ///< matches taken from the cache kept between runs
        uint64_t faceLoads = 0;     ///< font files opened by FreeType
        uint64_t sizedFonts = 0;    ///< logical fonts set up (metrics, transform)
        uint64_t glyphLoads = 0;    ///< glyph outlines loaded and rasterised
    };
    CacheStats cacheStats() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace tessaly
