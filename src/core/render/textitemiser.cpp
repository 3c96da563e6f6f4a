/*
 * Turns a caption into pieces a shaper can take: UTF-8 becomes code points, each code point gets a
 * bidirectional level and a script, and the text is cut wherever level, script or face changes.
 * The steps are free functions that share no state; what ties them together is the index, since
 * entry i of levels, scripts and faces must describe code point i of the decoded text. The faces
 * come from the caller. The runs stay in logical order, and the display order is worked out
 * afterwards as indices into them. The tests on single code points use sorted range tables or
 * HarfBuzz's character categories.
 */
#include "core/render/textitemiser.h"

#include <fribidi.h>
#include <hb.h>

#include <algorithm>
#include <iterator>

#include "core/base/cp1252.h"

namespace tessaly {

namespace {

// Both ends belong to the range, so a single code point has first equal to last.
struct Range {
    char32_t first;
    char32_t last;
};

// The binary search needs the table in ascending order without overlaps. It finds the first range
// starting after c, so only the range before that one can hold c. For 0x231C in the emoji table
// that is 0x231A to 0x231B, which ends too early: false. When c lies below the whole table there
// is no range before, hence the test against begin.
bool inRanges(const Range* begin, const Range* end, char32_t c) {
    const Range* it =
        std::upper_bound(begin, end, c, [](char32_t v, const Range& r) { return v < r.first; });
    return it != begin && c <= std::prev(it)->last;
}

// Emoji_Presentation=Yes, from Unicode 15's emoji-data.txt.
constexpr Range kEmojiPresentation[] = {
    {0x231A, 0x231B},   {0x23E9, 0x23EC},   {0x23F0, 0x23F0},   {0x23F3, 0x23F3},
    {0x25FD, 0x25FE},   {0x2614, 0x2615},   {0x2648, 0x2653},   {0x267F, 0x267F},
    {0x2693, 0x2693},   {0x26A1, 0x26A1},   {0x26AA, 0x26AB},   {0x26BD, 0x26BE},
    {0x26C4, 0x26C5},   {0x26CE, 0x26CE},   {0x26D4, 0x26D4},   {0x26EA, 0x26EA},
    {0x26F2, 0x26F3},   {0x26F5, 0x26F5},   {0x26FA, 0x26FA},   {0x26FD, 0x26FD},
    {0x2705, 0x2705},   {0x270A, 0x270B},   {0x2728, 0x2728},   {0x274C, 0x274C},
    {0x274E, 0x274E},   {0x2753, 0x2755},   {0x2757, 0x2757},   {0x2795, 0x2797},
    {0x27B0, 0x27B0},   {0x27BF, 0x27BF},   {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},
    {0x2B55, 0x2B55},   {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF}, {0x1F18E, 0x1F18E},
    {0x1F191, 0x1F19A}, {0x1F1E6, 0x1F1FF}, {0x1F201, 0x1F201}, {0x1F21A, 0x1F21A},
    {0x1F22F, 0x1F22F}, {0x1F232, 0x1F236}, {0x1F238, 0x1F23A}, {0x1F250, 0x1F251},
    {0x1F300, 0x1F320}, {0x1F32D, 0x1F335}, {0x1F337, 0x1F37C}, {0x1F37E, 0x1F393},
    {0x1F3A0, 0x1F3CA}, {0x1F3CF, 0x1F3D3}, {0x1F3E0, 0x1F3F0}, {0x1F3F4, 0x1F3F4},
    {0x1F3F8, 0x1F43E}, {0x1F440, 0x1F440}, {0x1F442, 0x1F4FC}, {0x1F4FF, 0x1F53D},
    {0x1F54B, 0x1F54E}, {0x1F550, 0x1F567}, {0x1F57A, 0x1F57A}, {0x1F595, 0x1F596},
    {0x1F5A4, 0x1F5A4}, {0x1F5FB, 0x1F64F}, {0x1F680, 0x1F6C5}, {0x1F6CC, 0x1F6CC},
    {0x1F6D0, 0x1F6D2}, {0x1F6D5, 0x1F6D7}, {0x1F6DC, 0x1F6DF}, {0x1F6EB, 0x1F6EC},
    {0x1F6F4, 0x1F6FC}, {0x1F7E0, 0x1F7EB}, {0x1F7F0, 0x1F7F0}, {0x1F90C, 0x1F93A},
    {0x1F93C, 0x1F945}, {0x1F947, 0x1F9FF}, {0x1FA70, 0x1FA7C}, {0x1FA80, 0x1FA88},
    {0x1FA90, 0x1FABD}, {0x1FABF, 0x1FAC5}, {0x1FACE, 0x1FADB}, {0x1FAE0, 0x1FAE8},
    {0x1FAF0, 0x1FAF8}};

// Default_Ignorable_Code_Point, from Unicode 15's DerivedCoreProperties.txt.
constexpr Range kDefaultIgnorable[] = {
    {0x00AD, 0x00AD},   {0x034F, 0x034F},   {0x061C, 0x061C}, {0x115F, 0x1160}, {0x17B4, 0x17B5},
    {0x180B, 0x180F},   {0x200B, 0x200F},   {0x202A, 0x202E}, {0x2060, 0x206F}, {0x3164, 0x3164},
    {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0}, {0xFFF0, 0xFFF8}, {0x1BCA0, 0x1BCA3},
    {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
};

// Unknown scripts are treated like common and inherited ones: they take a neighbour's script
// instead of starting a run.
bool realScript(hb_script_t s) {
    return s != HB_SCRIPT_COMMON && s != HB_SCRIPT_INHERITED && s != HB_SCRIPT_UNKNOWN;
}

} // namespace

std::u32string decodeCaption(std::string_view utf8) {
    std::u32string out;
    // A code point takes at least one byte in UTF-8, so the byte count is room enough for
    // well-formed text.
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const Utf8Char c = decodeUtf8(utf8, i);
        out.push_back(c.valid ? c.codePoint : U'\uFFFD');
        i += c.length;
    }
    return out;
}

std::vector<uint8_t> bidiLevels(const std::u32string& text) {
    const auto n = static_cast<FriBidiStrIndex>(text.size());
    std::vector<uint8_t> result(text.size(), 0);
    if (n == 0) {
        return result;
    }
    const auto* chars = reinterpret_cast<const FriBidiChar*>(text.data());
    std::vector<FriBidiCharType> types(text.size());
    std::vector<FriBidiBracketType> brackets(text.size());
    std::vector<FriBidiLevel> levels(text.size());
    fribidi_get_bidi_types(chars, n, types.data());
    // The bracket lookup reads the types filled in by the call above, so the order of the two
    // matters.
    fribidi_get_bracket_types(chars, n, types.data(), brackets.data());
    FriBidiParType direction = FRIBIDI_PAR_ON; // from the first strong character
    // The return value is the highest level plus one, so plain left-to-right text gives 1 and 0
    // means failure. result is still all zeros at that point.
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &direction,
                                            levels.data()) == 0) {
        return result; // out of memory inside FriBidi: left to right
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        result[i] = static_cast<uint8_t>(levels[i]);
    }
    return result;
}

std::vector<uint32_t> resolvedScripts(const std::u32string& text) {
    hb_unicode_funcs_t* ucd = hb_unicode_funcs_get_default();
    std::vector<uint32_t> scripts(text.size(), HB_SCRIPT_COMMON);
    hb_script_t last = HB_SCRIPT_COMMON;
    std::size_t firstReal = text.size();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const hb_script_t s = hb_unicode_script(ucd, text[i]);
        if (realScript(s)) {
            last = s;
            firstReal = std::min(firstReal, i);
        }
        scripts[i] = last;
    }
    // Characters before the first real script take that script: "(" before an Arabic letter
    // becomes Arabic. In a text without any real script firstReal equals the size, and the second
    // condition keeps the index in range.
    for (std::size_t i = 0; i < firstReal && firstReal < text.size(); ++i) {
        scripts[i] = scripts[firstReal];
    }
    return scripts;
}

// levels sets the length, so scripts and faces must be at least as long. Levels 0 0 1 1 with one
// script and faces 0 0 0 2 give the runs [0, 2), [2, 3) and [3, 4).
std::vector<TextRun> itemise(const std::vector<uint8_t>& levels,
                             const std::vector<uint32_t>& scripts,
                             const std::vector<int32_t>& faces) {
    std::vector<TextRun> runs;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        if (!runs.empty() && runs.back().level == levels[i] && runs.back().script == scripts[i] &&
            runs.back().face == faces[i]) {
            runs.back().end = i + 1;
        } else {
            runs.push_back(TextRun{i, i + 1, levels[i], scripts[i], faces[i]});
        }
    }
    return runs;
}

// Levels 1, 2, 2 show the effect: the pass for level 2 turns the order 0 1 2 into 0 2 1, and the
// pass for level 1 reverses it all to 1 2 0. The two left-to-right runs keep their mutual order
// but stand left of the first run. Only whole runs move; the characters within them are untouched.
std::vector<std::size_t> visualOrder(const std::vector<TextRun>& runs) {
    std::vector<std::size_t> order(runs.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    uint8_t highest = 0;
    // Stays 0xFF when no run is right to left, so the loop below does not start and the logical
    // order stands.
    uint8_t lowestOdd = 0xFF;
    for (const TextRun& r : runs) {
        highest = std::max(highest, r.level);
        if ((r.level & 1) != 0) {
            lowestOdd = std::min(lowestOdd, r.level);
        }
    }
    for (int level = highest; level >= lowestOdd && level > 0; --level) {
        for (std::size_t i = 0; i < order.size();) {
            // Levels are looked up through order, because earlier passes may already have moved
            // the runs.
            if (runs[order[i]].level < level) {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < order.size() && runs[order[j]].level >= level) {
                ++j;
            }
            std::reverse(order.begin() + static_cast<std::ptrdiff_t>(i),
                         order.begin() + static_cast<std::ptrdiff_t>(j));
            i = j;
        }
    }
    return order;
}

bool emojiPresentation(char32_t c) {
    return inRanges(std::begin(kEmojiPresentation), std::end(kEmojiPresentation), c);
}

bool defaultIgnorable(char32_t c) {
    return inRanges(std::begin(kDefaultIgnorable), std::end(kDefaultIgnorable), c);
}

bool extendsCluster(char32_t c) {
    // The joiner and the tags are format characters and the emoji modifiers are symbols, so the
    // mark categories below would miss them. A skin tone such as U+1F3FD thus stays in the face of
    // the emoji before it.
    if (c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0x1F3FB && c <= 0x1F3FF) ||
        (c >= 0xE0020 && c <= 0xE007F) || c == 0x20E3) {
        return true;
    }
    switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), c)) {
    case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
        return true;
    default:
        return false;
    }
}

} // namespace tessaly
