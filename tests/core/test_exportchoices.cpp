#include "core/sets/exportchoices.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace tessaly {
namespace {

using Kind = ExportChoices::Kind;
using Naming = ExportChoices::Naming;

// What the dialog offers, in the order of its filter list: every choice's text, pattern,
// format, what it writes and how it names the files. A new choice is a new row here, so
// none comes in without its naming rule stated.
struct Offered {
    const char* name;
    const char* description;
    const char* pattern;
    PictureFormat format;
    Kind kind;
    Naming naming;
};
const Offered kOffered[] = {
    {"jpg", "JPG Picture", "*.jpg", PictureFormat::Jpeg, Kind::Picture, Naming::CutAtFirstDot},
    {"bmp", "Windows Bitmap", "*.bmp", PictureFormat::Bitmap, Kind::Picture, Naming::CutAtFirstDot},
    {"png", "PNG picture", "*.png", PictureFormat::Png, Kind::Picture, Naming::KeepWholeName},
    {"png-2x", "PNG picture at 2\u00d7", "*.png", PictureFormat::Png, Kind::Picture2x,
     Naming::KeepWholeName},
    {"sheet", "Button set: sprite sheet, CSS and atlas", "*.png", PictureFormat::Png, Kind::Sheet,
     Naming::KeepWholeName},
    {"nine-slice", "9-slice set", "*.png", PictureFormat::Png, Kind::NineSlice,
     Naming::KeepWholeName},
};

std::vector<std::string> split(const std::string& list) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t bar = list.find('|'); bar != std::string::npos; bar = list.find('|', start)) {
        parts.push_back(list.substr(start, bar - start));
        start = bar + 1;
    }
    parts.push_back(list.substr(start));
    return parts;
}

TEST(ExportChoices, EachChoiceIsOfferedUnderItsNameWithItsRules) {
    const std::vector<ExportChoices::Choice>& all = ExportChoices::all();
    ASSERT_EQ(all.size(), std::size(kOffered)) << "a choice without a row in kOffered";
    const std::vector<std::string> filter = split(ExportChoices::dialogFilter());
    ASSERT_EQ(filter.size(), 2 * all.size()) << ExportChoices::dialogFilter();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Offered& o = kOffered[i];
        SCOPED_TRACE(o.name);
        const ExportChoices::Choice* choice = ExportChoices::named(o.name);
        ASSERT_NE(choice, nullptr);
        EXPECT_EQ(choice, &all[i]) << "out of the dialog's order";
        EXPECT_EQ(choice->description, o.description);
        EXPECT_EQ(choice->format, o.format);
        EXPECT_EQ(choice->kind, o.kind);
        EXPECT_EQ(choice->naming, o.naming);
        // The filter the name gives is the entry that shows the choice's text, and the
        // index the dialog reports for that entry picks the choice back.
        const int index = ExportChoices::filterIndex(o.name);
        ASSERT_GE(index, 1);
        EXPECT_EQ(filter.at(2 * std::size_t(index - 1)), o.description);
        EXPECT_EQ(filter.at(2 * std::size_t(index - 1) + 1), o.pattern);
        EXPECT_EQ(ExportChoices::atFilterIndex(index), choice);
    }
}

// The designer's two filters come first, so that the dialog opens on JPG Picture.
TEST(ExportChoices, TheTwoPictureFormatsComeFirst) {
    EXPECT_TRUE(
        ExportChoices::dialogFilter().starts_with("JPG Picture|*.jpg|Windows Bitmap|*.bmp|"))
        << ExportChoices::dialogFilter();
    EXPECT_EQ(ExportChoices::filterIndex("jpg"), 1);
}

TEST(ExportChoices, UnknownNamesAndIndicesPickNothing) {
    for (const std::string_view name : {"", "gif", "JPG", "png 2x", "Sheet"}) {
        EXPECT_EQ(ExportChoices::named(name), nullptr) << name;
        EXPECT_THROW(ExportChoices::filterIndex(name), std::invalid_argument) << name;
    }
    const int past = static_cast<int>(ExportChoices::all().size()) + 1;
    for (const int outside : {-1, 0, past, 1000}) {
        EXPECT_EQ(ExportChoices::atFilterIndex(outside), nullptr) << outside;
    }
}

TEST(ExportChoices, SetsWriteEveryStateWithCssAndAtlas) {
    const SetExport::Request sheet = ExportChoices::setRequest(*ExportChoices::named("sheet"));
    EXPECT_EQ(sheet.kind, SetExport::Kind::Sheet);
    const SetExport::Request nine = ExportChoices::setRequest(*ExportChoices::named("nine-slice"));
    EXPECT_EQ(nine.kind, SetExport::Kind::NineSlice);
    for (const SetExport::Request& r : {sheet, nine}) {
        EXPECT_TRUE(r.css);
        EXPECT_TRUE(r.atlas);
        EXPECT_EQ(r.states, ButtonSet::allStates());
        EXPECT_EQ(r.scale, 1u);
    }
}

} // namespace
} // namespace tessaly
