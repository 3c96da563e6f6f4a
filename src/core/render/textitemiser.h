#pragma once
// Splitting a caption into the runs a shaper takes: each run one embedding level (the
// Unicode bidirectional algorithm, by FriBidi), one script (HarfBuzz's character data,
// with common and inherited characters joining their neighbours) and one face, and the
// order in which the runs are shown from left to right.
//
// Positions and lengths count code points of the caption's UTF-32 form.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tessaly {

/// The caption's code points: UTF-8 decoded, each malformed sequence as U+FFFD.
std::u32string decodeCaption(std::string_view utf8);

/// Embedding levels of a one-paragraph text, one per code point: even left to right, odd
/// right to left. The paragraph's direction is that of its first strong character, left
/// to right when it has none.
std::vector<uint8_t> bidiLevels(const std::u32string& text);

/// HarfBuzz's script of each code point (an hb_script_t value), with common and inherited
/// characters taking the script of the character before them, or at the start the first
/// real script after them (all common: HB_SCRIPT_COMMON).
std::vector<uint32_t> resolvedScripts(const std::u32string& text);

struct TextRun {
    std::size_t start = 0; ///< first code point
    std::size_t end = 0;   ///< one past the last
    uint8_t level = 0;
    uint32_t script = 0; ///< hb_script_t
    int32_t face = 0;    ///< the caller's face number
    bool rightToLeft() const { return (level & 1) != 0; }
};

/// Maximal runs of equal level, script and face, in logical order. levels, scripts and
/// faces have one entry per code point.
std::vector<TextRun> itemise(const std::vector<uint8_t>& levels,
                             const std::vector<uint32_t>& scripts,
                             const std::vector<int32_t>& faces);

/// The order in which runs are shown from left to right (indices into runs), by the
/// algorithm's rule L2: from the highest level down to the lowest odd one, every sequence
/// of runs at that level or above is reversed.
std::vector<std::size_t> visualOrder(const std::vector<TextRun>& runs);

/// Whether a code point is shown as an emoji by default (Unicode's Emoji_Presentation).
bool emojiPresentation(char32_t c);

/// Whether a code point is default-ignorable (joiners, variation selectors, bidirectional
/// controls...): drawn as nothing and never missing.
bool defaultIgnorable(char32_t c);

/// Whether a code point belongs to the character before it for the choice of face:
/// combining marks, joiners, variation selectors, emoji modifiers and tags.
bool extendsCluster(char32_t c);

} // namespace tessaly
