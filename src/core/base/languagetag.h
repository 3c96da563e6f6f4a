#pragma once
// A caption's BCP 47 language tag in the two forms the font libraries take. HarfBuzz
// takes the tag itself (it picks the font's regional forms, `locl`, from language and
// script); fontconfig takes its own orthography names, which know territories but not
// script subtags ("zh-Hans" means nothing to it and would choose as if no Chinese were
// asked, giving Han characters their Japanese forms).

#include <string>
#include <string_view>

namespace tessaly {

/// fontconfig's language name for a BCP 47 tag, lower case: Chinese by territory, or by
/// script when no territory is given ("zh-Hans", "zh-CN", "zh-SG" -> "zh-cn"; "zh-Hant",
/// "zh-TW" -> "zh-tw"; "zh-HK" -> "zh-hk"; "zh-MO" -> "zh-mo"), every other language by its
/// language subtag ("sr-Cyrl-RS" -> "sr", "ja" -> "ja"). Empty for an empty tag or one that
/// does not start with a language subtag of 2 to 8 letters.
std::string fontconfigLanguage(std::string_view bcp47);

} // namespace tessaly
