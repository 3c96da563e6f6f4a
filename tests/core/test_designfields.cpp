/*
 * Checks the table that describes the fields of a button design, and the button file that is
 * written and read from it. The table tests walk its rows and hold them to common rules, then
 * prove that each accessor changes its own member. The file tests serialize a design, compare the
 * bytes with twenty classic lines plus optional key=value lines, and read them back into a fresh
 * design. The last group works on real files, because opening a design also resolves and loads its
 * texture.
 */
#include "core/designfields.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/buttonfile.h"
#include "core/error.h"
#include "core/pngwriter.h"

#include "support/testfiles.h"

namespace tessaly {
namespace {

namespace fs = std::filesystem;
using Row = DesignFields::Row;
using Type = DesignFields::Type;

const std::string kStartupFile =
    "80\r\n50\r\n150\r\n150\r\n150\r\n8\r\n70\r\n1\r\ntext\r\nArial\r\n"
    "10\r\n36\r\n0\r\n0\r\n0\r\n10\r\n5\r\n0\r\n0\r\n0\r\n";

// --- The table ---------------------------------------------------------------------------

TEST(DesignFields, EveryClassicLineButTheCaptionSwitchIsOneField) {
    // insert().second is false for a value already present, which is how the three sets expose
    // duplicates.
    std::set<int> lines;
    std::set<std::string_view> names;
    std::set<std::string_view> keys;
    for (const Row& row : DesignFields::all()) {
        EXPECT_TRUE(names.insert(row.name).second) << row.name << " twice";
        EXPECT_EQ(row.numeric(), row.type != Type::Text && row.type != Type::Path) << row.name;
        // Numeric rows are reached through get and set, text and path rows through the member
        // pointer named text. Code that handles a row therefore has to ask numeric() before it
        // picks a route.
        EXPECT_EQ(row.numeric(), row.get != nullptr && row.set != nullptr) << row.name;
        // A row is identified in the file either by its key or by its line number, so keys have to
        // be unique among extended rows and line numbers among classic ones.
        if (row.extended()) {
            EXPECT_TRUE(keys.insert(row.key).second) << row.key << " twice";
            for (const char c : row.key) {
                EXPECT_TRUE((c >= 'a' && c <= 'z') || c == '-') << row.key;
            }
        } else {
            EXPECT_TRUE(row.key.empty()) << row.name;
            EXPECT_TRUE(lines.insert(row.line).second) << "line " << row.line << " twice";
        }
        EXPECT_EQ(row.type == Type::Choice, !row.words.empty()) << row.name;
        if (row.type == Type::Choice) {
            // The value of a choice is an index into its words: with three words the highest
            // allowed value is 2.
            EXPECT_EQ(row.high, int32_t(row.words.size()) - 1) << row.name;
        }
        // The lookup must return the address of the table's own row, not of an equal copy.
        EXPECT_EQ(DesignFields::named(row.name), &row);
    }
    // Together with the duplicate check above, this shows that the rows fill the classic lines
    // without a gap, except for the caption switch, which belongs to no field.
    for (int line = 1; line <= DesignFields::kClassicLines; ++line) {
        EXPECT_EQ(lines.count(line) == 1, line != DesignFields::kCaptionSwitchLine) << line;
    }
    EXPECT_EQ(DesignFields::ofLine(DesignFields::kCaptionSwitchLine), nullptr);
}

// The table's accessors reach the members they name: each field set through the table
// differs from a default design in that member and no other.
TEST(DesignFields, AccessorsReachTheirOwnMember) {
    for (const Row& row : DesignFields::all()) {
        ButtonDesign d;
        if (row.numeric()) {
            // Takes the upper end of the range, or the lower end if the default already sits at
            // the upper one, so the new value differs from the default whenever the range holds
            // more than one value.
            row.set(d, row.get(d) == row.high ? row.low : row.high);
            EXPECT_FALSE(row.isDefault(d)) << row.name;
        } else {
            d.*row.text += "x";
            EXPECT_FALSE(row.isDefault(d)) << row.name;
        }
        for (const Row& other : DesignFields::all()) {
            // Rows are told apart by address, which works because both loops run over the same
            // table.
            if (&other != &row) {
                EXPECT_TRUE(other.isDefault(d)) << row.name << " also changed " << other.name;
            }
        }
    }
}

TEST(DesignFields, SlidersOfOneModeAreDistinctControls) {
    using Mode = DesignFields::Mode;
    for (const Mode mode : {Mode::Button, Mode::Text, Mode::Both, Mode::Extended}) {
        // The set starts empty for each mode, so one control may serve different fields in
        // different modes, but not two fields in the same mode.
        std::set<std::string_view> objects;
        for (const Row& row : DesignFields::all()) {
            if (row.control.mode == mode && !row.control.object.empty()) {
                EXPECT_TRUE(objects.insert(row.control.object).second) << row.control.object;
                EXPECT_LE(row.control.minimum, row.control.maximum) << row.name;
            }
        }
    }
}

// --- The file grows by lines -----------------------------------------------------------

/// A design with random classic fields and every extended field at its default.
ButtonDesign randomClassic(std::mt19937& rng) {
    std::uniform_int_distribution<int32_t> any(-1000, 1000);
    ButtonDesign d;
    for (const Row& row : DesignFields::all()) {
        if (row.extended()) {
            continue;
        }
        if (row.numeric()) {
            // Narrows the row's range to -1000 to 1000: a field from 0 to 100 keeps its range, an
            // unbounded one is cut. The two ranges must overlap, since the distribution requires
            // low not to exceed high.
            const int64_t low = std::max<int64_t>(row.low, -1000);
            const int64_t high = std::min<int64_t>(row.high, 1000);
            row.set(d, std::uniform_int_distribution<int64_t>(low, high)(rng));
        } else {
            // Gives texts such as "t-42", which are not empty and hold no line end that would
            // upset the count of lines.
            d.*row.text = "t" + std::to_string(any(rng));
        }
    }
    return d;
}

TEST(ButtonFileExtended, DesignWithoutExtendedFieldsIsTwentyLines) {
    EXPECT_EQ(ButtonFile::serialize(ButtonDesign::startup(), true), kStartupFile);
    // A fixed seed repeats the same 200 designs on each run with the same library, so a failure
    // can be reproduced.
    std::mt19937 rng(20);
    for (int i = 0; i < 200; ++i) {
        const ButtonDesign d = randomClassic(rng);
        // The caption switch is not part of the design: it goes in as a separate argument and
        // comes back as the result of read. Alternating it tests both values.
        const std::string bytes = ButtonFile::serialize(d, i % 2 == 0);
        std::size_t lines = 0;
        for (std::size_t at = bytes.find("\r\n"); at != std::string::npos;
             at = bytes.find("\r\n", at + 2)) {
            ++lines;
        }
        EXPECT_EQ(lines, 20u) << bytes;
        ButtonDesign back;
        back.fadeout = 3; // a default that the read must restore
        EXPECT_EQ(ButtonFile::read(bytes, back), i % 2 == 0);
        EXPECT_EQ(back, d);
    }
}

// The edit is a plain function pointer, so the lambdas in the table cannot capture anything.
struct ExtendedCase {
    const char* name;
    void (*edit)(ButtonDesign&);
    std::string lines; ///< what follows the twenty lines
};

std::vector<ExtendedCase> extendedCases() {
    return {
        {"LightPosition", [](ButtonDesign& d) { d.lightposition = LightPosition::BottomRight; },
         "light-position=bottom-right\r\n"},
        {"Fadeout", [](ButtonDesign& d) { d.fadeout = 0; }, "fadeout=0\r\n"},
        {"ProfileRound", [](ButtonDesign& d) { d.profile = BevelProfile::Round; },
         "profile=round\r\n"},
        {"TextureWithMode",
         [](ButtonDesign& d) {
             // The path need not exist, because this case passes through serialize and read in
             // memory and compares just the text.
             d.texture = "/textures/wood.png";
             d.texturemode = TextureMode::Centre;
         },
         "texture=/textures/wood.png\r\ntexture-mode=centre\r\n"},
        {"All",
         [](ButtonDesign& d) {
             d.lightposition = LightPosition::Left;
             d.fadeout = 100;
             d.profile = BevelProfile::Steep;
             d.texturemode = TextureMode::Stretch;
         },
         "light-position=left\r\nfadeout=100\r\nprofile=steep\r\ntexture-mode=stretch\r\n"},
    };
}

class ButtonFileExtendedLines : public ::testing::TestWithParam<ExtendedCase> {};

TEST_P(ButtonFileExtendedLines, FollowTheTwentyLinesAndReadBack) {
    ButtonDesign d = ButtonDesign::startup();
    GetParam().edit(d);
    const std::string bytes = ButtonFile::serialize(d, true);
    EXPECT_EQ(bytes, kStartupFile + GetParam().lines);
    ButtonDesign back;
    // The old entry shows that read empties the list it is given instead of adding to it.
    std::vector<std::string> unknown{"stale"};
    EXPECT_TRUE(ButtonFile::read(bytes, back, {}, &unknown));
    EXPECT_EQ(back, d);
    EXPECT_TRUE(unknown.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, ButtonFileExtendedLines, ::testing::ValuesIn(extendedCases()),
                         [](const ::testing::TestParamInfo<ExtendedCase>& paramInfo) {
                             return std::string(paramInfo.param.name);
                         });

// The known keys stand in a different order from the one serialize writes, with unknown ones
// between them. Unknown keys are listed in file order and without their values, and they do not
// stop the reading of later lines.
TEST(ButtonFileExtended, AnyOrderUnknownKeysPassedOverAndListed) {
    const std::string bytes = kStartupFile + "profile=steep\r\nglow=7\r\nlight-position=top\r\n"
                                             "shadow-colour=1,2,3\r\nfadeout=55\r\n";
    ButtonDesign back;
    std::vector<std::string> unknown;
    ButtonFile::read(bytes, back, {}, &unknown);
    EXPECT_EQ(unknown, (std::vector<std::string>{"glow", "shadow-colour"}));
    EXPECT_EQ(back.profile, BevelProfile::Steep);
    EXPECT_EQ(back.lightposition, LightPosition::Top);
    EXPECT_EQ(back.fadeout, 55);
}

// Each ending breaks the form of a key line in its own way: a blank line, a capital letter, no
// equals sign, a leading space, Ctrl-Z, and an empty key. The fadeout before it must be kept, and
// the profile after it must have no effect.
TEST(ButtonFileExtended, FirstLineThatIsNoKeyEndsTheDesign) {
    for (const std::string& end :
         {std::string("\r\n"), std::string("Profile=round\r\n"), std::string("junk\r\n"),
          std::string(" fadeout=1\r\n"), std::string("\x1a"), std::string("=1\r\n")}) {
        ButtonDesign back;
        std::vector<std::string> unknown;
        ButtonFile::read(kStartupFile + "fadeout=40\r\n" + end + "profile=round\r\n", back, {},
                         &unknown);
        EXPECT_EQ(back.fadeout, 40) << end;
        EXPECT_EQ(back.profile, BevelProfile::Linear) << end;
        EXPECT_TRUE(unknown.empty()) << end;
    }
}

struct BadValueCase {
    const char* name;
    std::string lines;
    std::string error;
};

TEST(ButtonFileExtended, BadValueNamesTheLineAndTheKey) {
    const std::vector<BadValueCase> cases{
        {"UnknownWord", "light-position=sideways\r\n",
         "Line 21: light-position=sideways is not allowed; light-position takes top-left, top, "
         "top-right, right, bottom-right, bottom, bottom-left or left"},
        {"AboveRange", "profile=round\r\nfadeout=101\r\n",
         "Line 22: fadeout=101 is not allowed; fadeout takes a whole number from 0 to 100"},
        {"NotANumber", "fadeout=3O\r\n",
         "Line 21: fadeout=3O is not allowed; fadeout takes a whole number from 0 to 100"},
        {"EmptyWord", "glow=1\r\ntexture-mode=\r\n",
         "Line 22: texture-mode= is not allowed; texture-mode takes tile, stretch or centre"},
        {"EmptyTexture", "texture=\r\n",
         "Line 21: texture= is not allowed; texture takes the path of a picture file"},
        {"CaseMatters", "profile=Round\r\n",
         "Line 21: profile=Round is not allowed; profile takes linear, round or steep"},
    };
    for (const BadValueCase& c : cases) {
        ButtonDesign back;
        std::string error;
        try {
            ButtonFile::read(kStartupFile + c.lines, back);
        } catch (const Error& e) {
            error = e.text();
        }
        // Just the beginning is compared, as the message may go on after it. If read does not
        // throw, error stays empty and the comparison fails.
        EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.name;
        // An empty expectation would match the start of any message, so the table must not contain
        // one.
        EXPECT_FALSE(c.error.empty());
    }
}

// --- Texture paths ----------------------------------------------------------------------

class ButtonFileTexture : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = testing::makeTempFolder("tessaly-texture");
        // With an empty dir_ the paths below would start at the root of the file system, so the
        // setup has to stop here.
        ASSERT_FALSE(dir_.empty());
        fs::create_directories(dir_ + "/designs/textures");
        Picture p(3, 2);
        p.rgb[0] = 200;
        texture_ = dir_ + "/designs/textures/wood.png";
        testing::writeRaw(texture_, PngWriter::encode(p));
        // This picture lies beside the designs folder, not below it, which is what makes its
        // stored path absolute.
        outside_ = dir_ + "/stone.png";
        testing::writeRaw(outside_, PngWriter::encode(p));
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string dir_;
    std::string texture_;
    std::string outside_;
};

TEST_F(ButtonFileTexture, StoredRelativeBelowTheFolderAbsoluteOtherwise) {
    const std::string design = dir_ + "/designs/ok.tl2";
    struct Case {
        std::string texture;
        std::string stored;
    };
    for (const Case& c : {Case{texture_, "texture=textures/wood.png\r\n"},
                          Case{outside_, "texture=" + outside_ + "\r\n"}}) {
        ButtonDesign d = ButtonDesign::startup();
        d.texture = c.texture;
        ButtonFile::save(design, d, true);
        EXPECT_EQ(testing::readAll(design), kStartupFile + c.stored);
        ButtonDesign back;
        ButtonFile::open(design, back);
        // The path is normalized before comparing, because joining the design's folder with a
        // relative path may leave redundant parts that do not change the file meant.
        EXPECT_EQ(fs::path(back.texture).lexically_normal(), fs::path(c.texture));
    }
}

TEST_F(ButtonFileTexture, MissingOrBrokenTextureFailsTheOpenNamingIt) {
    const std::string design = dir_ + "/designs/ok.tl2";
    // The second name is the design file itself: it exists, but its contents are no picture. So
    // one round tests a missing texture and the other an unreadable one.
    for (const std::string& stored : {std::string("textures/missing.png"), std::string("ok.tl2")}) {
        testing::writeRaw(design, kStartupFile + "texture=" + stored + "\r\n");
        ButtonDesign back;
        try {
            ButtonFile::open(design, back);
            ADD_FAILURE() << "opened with " << stored;
        } catch (const Error& e) {
            // The message must hold the full path after resolving against the design's folder, not
            // the short form stored in the file.
            EXPECT_NE(e.text().find(dir_ + "/designs/" + stored), std::string::npos) << e.text();
        }
    }
}

} // namespace
} // namespace tessaly
