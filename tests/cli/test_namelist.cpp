// The exporter's compact list of design names: each name comes back exactly as given,
// whatever it shares with its neighbours, across the points where a name is kept whole.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/namelist.h"

namespace {

using tessaly::cli::NameList;

struct NamesCase {
    const char* name;
    std::vector<std::string> names;
};

std::vector<std::string> numbered(const std::string& stem, int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        names.push_back(stem + std::to_string(1000 + i * 7) + ".tl2");
    }
    return names;
}

class NameListNames : public ::testing::TestWithParam<NamesCase> {};

TEST_P(NameListNames, ComeBackAsGiven) {
    const std::vector<std::string>& names = GetParam().names;
    NameList list;
    for (const std::string& n : names) {
        list.push_back(n);
    }
    ASSERT_EQ(list.size(), names.size());
    EXPECT_EQ(list.empty(), names.empty());
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(list[i], names[i]) << i;
    }
    std::vector<std::string> walked;
    for (const std::string& n : list) {
        walked.push_back(n);
    }
    EXPECT_EQ(walked, names);
    for (const std::string& n : names) {
        EXPECT_TRUE(list.contains(n)) << n;
    }
    EXPECT_FALSE(list.contains("not/given.tl2"));
    if (!names.empty()) {
        EXPECT_EQ(list.front(), names.front());
        EXPECT_EQ(list.back(), names.back());
        // Without its last name the list is the list of the others, also for what follows.
        list.pop_back();
        list.push_back("after/pop.tl2");
        EXPECT_EQ(list.back(), "after/pop.tl2");
        if (names.size() > 1) {
            EXPECT_EQ(list[names.size() - 2], names[names.size() - 2]);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lists, NameListNames,
    ::testing::Values(NamesCase{"Empty", {}}, NamesCase{"One", {"x.tl2"}},
                      // A name that is the start of the next, the next the start of the one after,
                      // and names equal to their neighbour.
                      NamesCase{"Prefixes", {"a", "ab", "abc", "ab", "", "", "abc", "abc", "b"}},
                      NamesCase{"SharedFolder", numbered("designs/run/d", 50)},
                      // The names around each name kept whole (every 16th) share nothing with it.
                      NamesCase{"NothingShared", numbered("", 40)},
                      NamesCase{"NonAscii",
                                {"é/ü.tl2", "é/ü2.tl2", "é/ü\xe2\x82\xac.tl2", "-", "--"}},
                      NamesCase{"LongShared",
                                {std::string(70000, 'a') + "1", std::string(70000, 'a') + "2",
                                 std::string(70000, 'a')}}),
    [](const ::testing::TestParamInfo<NamesCase>& paramInfo) {
        return std::string(paramInfo.param.name);
    });

TEST(NameList, EqualWhenTheNamesAre) {
    NameList a;
    NameList b;
    for (const std::string& n : numbered("d/", 20)) {
        a.push_back(n);
        b.push_back(n);
    }
    EXPECT_EQ(a, b);
    b.pop_back();
    EXPECT_NE(a, b);
    b.push_back(numbered("d/", 20).back());
    EXPECT_EQ(a, b);
}

} // namespace
