#include "core/sets/exportchoices.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

using Kind = ExportChoices::Kind;

// The dialog's filters in order: the two formats under their own names, then the PNG
// choices and the sets; every filter index outside them picks nothing.
TEST(ExportChoices, FilterListAndIndexPickTheSameRows) {
    EXPECT_EQ(ExportChoices::dialogFilter(),
              "JPG Picture|*.jpg|Windows Bitmap|*.bmp|PNG picture|*.png|PNG picture at "
              "2\u00d7|*.png|Button set: sprite sheet, CSS and atlas|*.png|9-slice set|*.png");
    struct Case {
        int filterIndex;
        PictureFormat format;
        Kind kind;
    };
    const Case cases[] = {
        {1, PictureFormat::Jpeg, Kind::Picture}, {2, PictureFormat::Bitmap, Kind::Picture},
        {3, PictureFormat::Png, Kind::Picture},  {4, PictureFormat::Png, Kind::Picture2x},
        {5, PictureFormat::Png, Kind::Sheet},    {6, PictureFormat::Png, Kind::NineSlice},
    };
    for (const Case& c : cases) {
        const ExportChoices::Choice* choice = ExportChoices::atFilterIndex(c.filterIndex);
        ASSERT_NE(choice, nullptr) << c.filterIndex;
        EXPECT_EQ(choice->format, c.format) << c.filterIndex;
        EXPECT_EQ(choice->kind, c.kind) << c.filterIndex;
    }
    for (const int outside : {-1, 0, 7, 1000}) {
        EXPECT_EQ(ExportChoices::atFilterIndex(outside), nullptr) << outside;
    }
}

TEST(ExportChoices, SetsWriteEveryStateWithCssAndAtlas) {
    const SetExport::Request sheet = ExportChoices::setRequest(*ExportChoices::atFilterIndex(5));
    EXPECT_EQ(sheet.kind, SetExport::Kind::Sheet);
    const SetExport::Request nine = ExportChoices::setRequest(*ExportChoices::atFilterIndex(6));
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
