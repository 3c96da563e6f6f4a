// BCP 47 tags turned into fontconfig's language names.

#include "core/base/languagetag.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

TEST(FontconfigLanguage, MapsChineseByTerritoryThenScriptAndOthersByLanguage) {
    struct Case {
        const char* tag;
        const char* expected;
    };
    for (const Case c : {
             Case{"", ""},
             Case{"ja", "ja"},
             Case{"JA", "ja"},
             Case{"ja-JP", "ja"},
             Case{"sr", "sr"},
             Case{"sr-Cyrl-RS", "sr"},
             Case{"ar-EG", "ar"},
             Case{"zh", "zh"},
             Case{"zh-Hans", "zh-cn"},
             Case{"zh-CN", "zh-cn"},
             Case{"zh-SG", "zh-cn"},
             Case{"zh-Hant", "zh-tw"},
             Case{"zh-TW", "zh-tw"},
             Case{"zh-HK", "zh-hk"},
             Case{"zh-MO", "zh-mo"},
             Case{"zh-Hant-HK", "zh-hk"}, // the territory decides before the script
             Case{"zh-Hans-HK", "zh-hk"},
             Case{"zh_TW", "zh-tw"},
             Case{"zh-hant", "zh-tw"},
             Case{"zh-Latn", "zh"},
             Case{"x", ""},         // too short for a language subtag
             Case{"12-ab", ""},     // not letters
             Case{"-ja", ""},       // no language subtag first
             Case{"abcdefghi", ""}, // too long
         }) {
        EXPECT_EQ(fontconfigLanguage(c.tag), c.expected) << c.tag;
    }
}

} // namespace
} // namespace tessaly
