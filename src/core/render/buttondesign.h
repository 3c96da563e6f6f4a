#pragma once
// The one button design: every parameter the user edits, with the widths, signedness
// and initial values the button file and the renderers rely on.

#include <cstdint>
#include <string>

namespace tessaly {

/// Where the light comes from. Top-left is the classic look: the left and top bevels lit.
enum class LightPosition : uint8_t {
    TopLeft,
    Top,
    TopRight,
    Right,
    BottomRight,
    Bottom,
    BottomLeft,
    Left,
};

/// The curve of a bevel pixel's fraction t = edgedist / depth: linear (the classic look),
/// round (sqrt(1 - (1 - t)^2), a cushion) or steep (t^2, a hard inner edge).
enum class BevelProfile : uint8_t {
    Linear,
    Round,
    Steep,
};

/// How a texture covers the button: repeated from the button's top-left pixel, stretched
/// to the button (nearest neighbour) or centred on it (repeated from there).
enum class TextureMode : uint8_t {
    Tile,
    Stretch,
    Centre,
};

/// Where the caption is placed across: classic estimates its width as its character cells
/// times the average character width; measured takes the drawn text's real advance
/// width. Either way it is centred on the button centre shifted by the offsets.
enum class CaptionPlacement : uint8_t {
    Classic,
    Measured,
};

/// The caption and the face name hold UTF-8 (any text); the button file writes them in
/// Windows-1252 when every character has a form there, as older versions did.
struct ButtonDesign {
    uint32_t buttonwidth = 80;  ///< pixels; sliders give 10..200
    uint32_t buttonheight = 50; ///< pixels; sliders give 10..150
    int32_t red = 150;          ///< button colour channels, 0..255 from the sliders
    int32_t green = 150;
    int32_t blue = 150;
    int32_t depth = 3;               ///< bevel depth in pixels, derived from the depth percentage
    int32_t light = 70;              ///< light strength in percent, 0..99 from the slider
    std::string buttontext = "text"; ///< caption, UTF-8; empty while the caption is off
    std::string fontname = "Arial";  ///< caption face name, UTF-8
    int32_t textwidth = 10;          ///< average character width of the caption font, pixels
    int32_t textheight = 36;         ///< character cell height of the caption font, pixels
    uint8_t textred = 0;             ///< caption colour
    uint8_t textgreen = 0;
    uint8_t textblue = 0;
    int32_t texthorz = 10; ///< caption offset, percent of half the width, -99..99 from the slider
    int32_t textvert = 5;  ///< caption offset, percent of half the height
    uint8_t fontbold = 0;  ///< flags, 0 or 1
    uint8_t fontitalic = 0;
    uint8_t fontunderline = 0;

    // The extended fields. At these values a design draws exactly the classic look, and
    // the button file holds the twenty classic lines only.
    LightPosition lightposition = LightPosition::TopLeft;
    int32_t fadeout = 30; ///< normal bevel's outer edge, percent of the colour, 0..100
    BevelProfile profile = BevelProfile::Linear;
    /// Picture the face and bevel take their colours from; empty: the flat button colour.
    /// In memory a path as the file system takes it (absolute, or relative to the working
    /// folder); the button file stores it relative to its own folder when it lies below.
    std::string texture;
    TextureMode texturemode = TextureMode::Tile;
    /// The caption's language as a BCP 47 tag ("ja", "zh-Hans", "sr"); it chooses the
    /// letter forms of shaping and font matching. Empty: none given.
    std::string captionlanguage;
    CaptionPlacement captionplacement = CaptionPlacement::Classic;

    /// The depth slider's position at start-up; the start-up depth derives from it.
    static constexpr int32_t kStartupDepthPercent = 30;
    /// The caption switch at start-up: on, so the caption is "text".
    static constexpr bool kStartupCaptionOn = true;
    /// The design a normal start-up shows and a save right after it writes: the initial
    /// values above with the depth derived from kStartupDepthPercent (8 for 80 x 50) and
    /// the caption switched on.
    static ButtonDesign startup();

    bool operator==(const ButtonDesign&) const = default;
};

/// Drawing uses at most this many of the caption's characters as a reader sees them
/// (grapheme clusters: an emoji with its modifiers is one); for a Windows-1252 caption
/// the 79 bytes of an 80-byte buffer with its terminator.
inline constexpr std::size_t kMaxDrawnCaption = 79;
/// The logical font's face-name field holds at most this many characters.
inline constexpr std::size_t kMaxFaceName = 31;

} // namespace tessaly
