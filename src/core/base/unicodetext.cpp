/*
 * Text is decoded once into code points with their byte offsets, and libunistring finds the
 * grapheme breaks among those points. Cluster indices are then either mapped back to byte offsets,
 * for cutting the text, or used as ranges whose cells are summed. Functions that need no clusters
 * step through the bytes with decodeUtf8 directly.
 */
#include "core/base/unicodetext.h"

#include <unictype.h>
#include <unigbrk.h>
#include <uniname.h>
#include <uniwidth.h>

#include <cstdio>

namespace tessaly {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kEmojiPresentationSelector = 0xFE0F;

/// The code points of utf8 and the byte offset of each (malformed sequences as U+FFFD).
struct Decoded {
    std::u32string points;
    std::vector<std::size_t> offsets;
};

Decoded decode(std::string_view utf8) {
    Decoded d;
    // The byte count is an upper bound, since a code point takes at least one byte.
    d.points.reserve(utf8.size());
    d.offsets.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const Utf8Char c = decodeUtf8(utf8, i);
        d.points.push_back(c.valid ? c.codePoint : kReplacement);
        d.offsets.push_back(i);
        i += c.length;
    }
    return d;
}

/// Indices into d.points at which clusters begin.
std::vector<std::size_t> clusterIndices(const Decoded& d) {
    std::vector<std::size_t> starts;
    if (d.points.empty()) {
        return starts;
    }
    std::vector<char> breaks(d.points.size());
    u32_grapheme_breaks(reinterpret_cast<const uint32_t*>(d.points.data()), d.points.size(),
                        breaks.data());
    for (std::size_t i = 0; i < breaks.size(); ++i) {
        if (i == 0 || breaks[i] != 0) {
            starts.push_back(i);
        }
    }
    return starts;
}

// unicodeToCp1252 answers '?' for a character without a form, so a real question mark has to be
// recognised first.
bool hasCp1252Form(char32_t c) {
    return c == U'?' || unicodeToCp1252(c) != '?';
}

/// Cells of the cluster points[begin, end).
int64_t clusterCells(const std::u32string& points, std::size_t begin, std::size_t end) {
    const char32_t base = points[begin];
    // Only a lone character takes this path; "e" with a combining U+0301 goes on and gets its 1
    // from the base's width.
    if (end - begin == 1 && hasCp1252Form(base)) {
        return 1;
    }
    for (std::size_t i = begin; i < end; ++i) {
        const char32_t c = points[i];
        // One such code point settles the whole cluster, so a thumbs-up with a skin tone is 2
        // cells, not 4.
        if (uc_is_property_emoji_presentation(c)) {
            return 2;
        }
        // Turns a character that is text by default into an emoji: U+2764 followed by U+FE0F takes
        // 2 cells.
        if (c == kEmojiPresentationSelector && i > begin && uc_is_property_emoji(points[i - 1])) {
            return 2;
        }
    }
    // uc_width gives -1 for control characters, which count as 0 here. The encoding name matters:
    // with a CJK one, characters of ambiguous width would take 2 cells.
    const int width = uc_width(base, "UTF-8");
    return width < 0 ? 0 : width;
}

} // namespace

std::vector<std::size_t> graphemeStarts(std::string_view utf8) {
    const Decoded d = decode(utf8);
    std::vector<std::size_t> starts = clusterIndices(d);
    for (std::size_t& s : starts) {
        // Replaces each index into the code points by its byte offset, in place.
        s = d.offsets[s];
    }
    return starts;
}

std::string_view firstClusters(std::string_view utf8, std::size_t count) {
    const std::vector<std::size_t> starts = graphemeStarts(utf8);
    if (starts.size() <= count) {
        return utf8;
    }
    return utf8.substr(0, starts[count]);
}

// Cuts between code points, so it can separate a base from its mark, which firstClusters keeps
// together.
std::string_view firstCharacters(std::string_view utf8, std::size_t count) {
    std::size_t i = 0;
    for (std::size_t n = 0; n < count && i < utf8.size(); ++n) {
        i += decodeUtf8(utf8, i).length;
    }
    return utf8.substr(0, i);
}

int64_t captionCells(std::string_view utf8) {
    const Decoded d = decode(utf8);
    const std::vector<std::size_t> starts = clusterIndices(d);
    int64_t cells = 0;
    for (std::size_t k = 0; k < starts.size(); ++k) {
        const std::size_t end = k + 1 < starts.size() ? starts[k + 1] : d.points.size();
        cells += clusterCells(d.points, starts[k], end);
    }
    return cells;
}

std::optional<Utf8Char> firstMalformed(std::string_view utf8) {
    for (std::size_t i = 0; i < utf8.size();) {
        const Utf8Char c = decodeUtf8(utf8, i);
        if (!c.valid) {
            return c;
        }
        i += c.length;
    }
    return std::nullopt;
}

std::string characterName(char32_t codePoint) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(codePoint));
    char name[UNINAME_MAX];
    if (unicode_character_name(codePoint, name) == nullptr) {
        return code;
    }
    return std::string(code) + " " + name;
}

bool isDefaultIgnorable(char32_t c) {
    return uc_is_property_default_ignorable_code_point(c);
}

std::u32string codePoints(std::string_view utf8) {
    return decode(utf8).points;
}

} // namespace tessaly
