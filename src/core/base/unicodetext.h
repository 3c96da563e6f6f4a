#pragma once
// What the caption needs to know about Unicode text beyond its bytes: where the
// characters a reader sees (grapheme clusters) begin, how many character cells the text
// takes in the classic placement, whether it is valid UTF-8, and what a character is
// called. The texts are UTF-8 throughout.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/cp1252.h"

namespace tessaly {

/// Byte offsets at which the grapheme clusters of utf8 begin, in order (the first is 0
/// unless the text is empty). A malformed sequence is a cluster of its own.
std::vector<std::size_t> graphemeStarts(std::string_view utf8);

/// The first count grapheme clusters of utf8 (all of it when it has fewer).
std::string_view firstClusters(std::string_view utf8, std::size_t count);

/// The first count characters (code points; a malformed sequence counts as one).
std::string_view firstCharacters(std::string_view utf8, std::size_t count);

/// The caption's width in character cells for the classic placement, summed over its
/// grapheme clusters: 1 for a character with a Windows-1252 form (so a Windows-1252
/// caption counts its characters) and for any other ordinary character; 2 for an East
/// Asian wide or fullwidth character and for an emoji (a whole emoji sequence, modifiers
/// and joined parts included, is one); 0 for a combining mark or a format or control
/// character with no Windows-1252 form. Marks that join a base character add nothing.
int64_t captionCells(std::string_view utf8);

/// The first malformed sequence of utf8 (overlong forms, surrogates, cut sequences and
/// values beyond U+10FFFF included), or none when the whole text is valid UTF-8.
std::optional<Utf8Char> firstMalformed(std::string_view utf8);

/// A character as messages name it: "U+1F44D THUMBS UP SIGN"; just the code when
/// Unicode gives it no name ("U+E000").
std::string characterName(char32_t codePoint);

/// Whether c is drawn as nothing when a face lacks it (bidirectional controls, joiners,
/// variation selectors and the other default-ignorable code points).
bool isDefaultIgnorable(char32_t c);

/// The code points of valid UTF-8 text (a malformed sequence gives U+FFFD).
std::u32string codePoints(std::string_view utf8);

} // namespace tessaly
