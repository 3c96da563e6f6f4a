#pragma once
// The atlas of a button set as JSON in the "hash" layout sprite packers write and game
// engines load as it is: a "frames" object keyed by frame name (each with its rectangle in
// the sheet and, where the picture can stretch, its 9-slice borders in the two spellings
// the engines read) and a "meta" object naming the sheet, its size and its scale. The same
// frames also go out in the texts other engines read as they are: the libGDX/Spine text
// atlas and the Godot theme, one row each of textFormats().

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/sets/buttonset.h"
#include "core/sets/nineslice.h"

namespace tessaly {

class SetAtlas {
public:
    struct Frame {
        std::string name; ///< NAME-STATE, the key engines look the frame up by
        uint32_t x = 0;   ///< the frame's rectangle in the sheet, in pixels
        uint32_t y = 0;
        uint32_t w = 0;
        uint32_t h = 0;
        NineSlice::Insets insets;
        /// None leaves out the borders: the frame has no middle to repeat, or a caption in it.
        NineSlice::Exactness exact = NineSlice::Exactness::None;
        /// The look the frame shows; a Godot theme names its style box after it.
        ButtonSet::State state = ButtonSet::State::Normal;
    };
    struct Atlas {
        std::string image;  ///< the sheet, relative to the atlas
        uint32_t width = 0; ///< of the sheet, in pixels
        uint32_t height = 0;
        uint32_t scale = 1;        ///< the sheet's pixels per CSS pixel (2 for an @2x twin)
        std::vector<Frame> frames; ///< in the order written
        /// The atlases of the other sheets of one pack, relative to this one; empty: none.
        std::vector<std::string> relatedMultiPacks;
    };

    /// The application's name in "meta": "app".
    static constexpr const char* kApp = "Tessaly";

    /// The texts besides the JSON atlas, each describing a whole set (every sheet of it) to
    /// one engine.
    enum class Text {
        GdxAtlas,    ///< OUTPUT.atlas: the libGDX/Spine text atlas, every sheet a page
        GodotTheme3, ///< OUTPUT.tres: a Godot 3 Theme (format=2) of the one design's states
        GodotTheme4, ///< OUTPUT.tres: a Godot 4 Theme (format=3) of the one design's states
    };
    struct TextFormat {
        Text text;
        const char* extension; ///< replaces OUTPUT's extension: ".atlas", ".tres"
        /// Whether it can describe a pack (many designs, maybe many sheets); a Godot theme
        /// gives Button one style per state, so it holds a single design.
        bool packs;
        /// The text of the set whose sheets are given (at least one), in the order written.
        std::string (*write)(const std::vector<Atlas>& sheets);
    };
    /// Every text, in the order a set writes them.
    static const std::vector<TextFormat>& textFormats();
    static const TextFormat& textFormat(Text text);

    /// The face of a frame: the flat middle inside the bevel, where a label goes, given as
    /// the pixels kept at each side (the insets; the nine-patch's content area). None when
    /// the insets leave no middle.
    static std::optional<NineSlice::Insets> face(const Frame& frame);

    /// {"frames": {...}, "meta": {...}} with two-space indentation and a final newline.
    /// Every frame has "frame", "rotated": false, "trimmed": false, "spriteSourceSize",
    /// "sourceSize" and "exact" ("any", "same-parity", "none"); a frame whose exactness is
    /// not None also has "borders" {left, top, right, bottom} and "scale9Borders"
    /// {x, y, w, h} (the middle rectangle). "meta" ends with "slices" in Aseprite's form:
    /// one {"name", "color", "keys": [{"frame", "bounds", "center"}]} for each frame with
    /// borders, "frame" its index among the frames, "bounds" the whole frame and "center"
    /// the middle, both in the frame's own pixels.
    static std::string json(const Atlas& atlas);
    /// The libGDX/Spine text atlas of the sheets: per sheet a page (its image, "size",
    /// "format", "filter: Nearest, Nearest", "repeat: none") and per frame a region with
    /// "bounds: x, y, w, h" and, where the JSON atlas has borders, "split" and "pad"
    /// (left, right, top, bottom: the insets and the face). Pages are separated by an
    /// empty line; the text ends with a newline.
    static std::string gdxAtlas(const std::vector<Atlas>& sheets);
    /// The Godot theme of the first sheet's frames: Button/styles/STATE a StyleBoxTexture
    /// each, the sheet an ext_resource, region_rect the frame, the texture margins the
    /// insets (where the JSON atlas has borders; else none: the picture scales whole) and
    /// the content margins the face. version 3 writes format=2 (margin_*), 4 format=3
    /// (texture_margin_*).
    static std::string godotTheme(const Atlas& sheet, int version);
    /// text as a JSON string literal, quotes included.
    static std::string quoted(const std::string& text);
};

} // namespace tessaly
