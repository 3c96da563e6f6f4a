#include "core/files/designfields.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/base/error.h"
#include "core/export/pngwriter.h"
#include "core/files/buttonfile.h"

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
    // The sets catch duplicates, because insert(...).second is false for a value that is already
    // there. Extended rows are told apart by key and classic rows by line, so each kind feeds its
    // own set.
    std::set<int> lines;
    std::set<std::string_view> names;
    std::set<std::string_view> keys;
    for (const Row& row : DesignFields::all()) {
        EXPECT_TRUE(names.insert(row.name).second) << row.name << " twice";
        // Text and Path rows are reached through the member pointer text, the other types through
        // get and set. The accessor test below picks one way or the other by numeric(), so a row
        // that broke this rule would make it call a null function.
        EXPECT_EQ(row.numeric(), row.type != Type::Text && row.type != Type::Path) << row.name;
        EXPECT_EQ(row.numeric(), row.get != nullptr && row.set != nullptr) << row.name;
        if (row.extended()) {
            EXPECT_TRUE(keys.insert(row.key).second) << row.key << " twice";
            for (const char c : row.key) {
                // The reader takes a line with a capital letter in its key, such as "Fadeout=90",
                // for the end of the design. A table key outside these characters could therefore
                // be written but not read back.
                EXPECT_TRUE((c >= 'a' && c <= 'z') || c == '-') << row.key;
            }
        } else {
            EXPECT_TRUE(row.key.empty()) << row.name;
            EXPECT_TRUE(lines.insert(row.line).second) << "line " << row.line << " twice";
        }
        EXPECT_EQ(row.type == Type::Choice, !row.words.empty()) << row.name;
        // The highest value of a choice is the index of its last word: profile, with linear, round
        // and steep, has high 2. Adding a word without raising high fails here.
        if (row.type == Type::Choice) {
            EXPECT_EQ(row.high, int32_t(row.words.size()) - 1) << row.name;
        }
        EXPECT_EQ(DesignFields::named(row.name), &row);
    }
    // Together with the duplicate check above, this shows that each line from 1 to kClassicLines
    // belongs to exactly one row, except the caption switch, for which ofLine returns null.
    for (int line = 1; line <= DesignFields::kClassicLines; ++line) {
        EXPECT_EQ(lines.count(line) == 1, line != DesignFields::kCaptionSwitchLine) << line;
    }
    EXPECT_EQ(DesignFields::ofLine(DesignFields::kCaptionSwitchLine), nullptr);
}

// The table's accessors reach the members they name: each field set through the table
// differs from a default design in that member and no other.
TEST(DesignFields, AccessorsReachTheirOwnMember) {
    for (const Row& row : DesignFields::all()) {
        // A new design for each row keeps changes from adding up, so a field found changed below
        // was changed by this row alone.
        ButtonDesign d;
        if (row.numeric()) {
            // Goes to the upper end of the range, or to the lower one if the field already stands
            // at the top, so the value changes whenever low and high differ. With a range of 0 to
            // 100, a default of 100 becomes 0 and any other becomes 100.
            row.set(d, row.get(d) == row.high ? row.low : row.high);
            EXPECT_FALSE(row.isDefault(d)) << row.name;
        } else {
            d.*row.text += "x";
            EXPECT_FALSE(row.isDefault(d)) << row.name;
        }
        // Comparing each pair of rows catches a row copied from its neighbour whose accessors
        // still point at the neighbour's member.
        for (const Row& other : DesignFields::all()) {
            if (&other != &row) {
                EXPECT_TRUE(other.isDefault(d)) << row.name << " also changed " << other.name;
            }
        }
    }
}

TEST(DesignFields, SlidersOfOneModeAreDistinctControls) {
    using Mode = DesignFields::Mode;
    for (const Mode mode : {Mode::Button, Mode::Text, Mode::Both, Mode::Extended}) {
        // The set starts empty for each mode, so an object name may serve in two modes but not
        // twice in one. Rows with an empty name are left out, since two of them would count as a
        // duplicate.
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
    // Used only for the texts, which run from t-1000 to t1000. They hold no line end or Ctrl-Z, so
    // each takes one line of the file and reads back unchanged.
    std::uniform_int_distribution<int32_t> any(-1000, 1000);
    ButtonDesign d;
    for (const Row& row : DesignFields::all()) {
        if (row.extended()) {
            continue;
        }
        if (row.numeric()) {
            // Narrows the row's range to the part between -1000 and 1000: 0 to 100 stays as it is,
            // and -5000 to 200 would become -1000 to 200. A classic range must overlap that span,
            // because uniform_int_distribution requires low not to exceed high.
            const int64_t low = std::max<int64_t>(row.low, -1000);
            const int64_t high = std::min<int64_t>(row.high, 1000);
            row.set(d, std::uniform_int_distribution<int64_t>(low, high)(rng));
        } else {
            d.*row.text = "t" + std::to_string(any(rng));
        }
    }
    return d;
}

TEST(ButtonFileExtended, DesignWithoutExtendedFieldsIsTwentyLines) {
    EXPECT_EQ(ButtonFile::serialize(ButtonDesign::startup(), true), kStartupFile);
    // The fixed seed gives the same designs on each run with the same standard library, so a
    // failure can be repeated.
    std::mt19937 rng(20);
    for (int i = 0; i < 200; ++i) {
        const ButtonDesign d = randomClassic(rng);
        // The flag is not part of ButtonDesign. It travels in the one classic line that has no
        // row, and read returns it. Even rounds pass true and odd rounds false, so both values
        // make the round trip.
        const std::string bytes = ButtonFile::serialize(d, i % 2 == 0);
        std::size_t lines = 0;
        // The search goes on two bytes after each match, past the CR LF just counted. A last line
        // without its CR LF would not be counted and would give 19.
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

// One change to the startup design and the extended lines it must produce. The lambdas in the
// table capture nothing, which is what lets them convert to the plain function pointer edit.
struct ExtendedCase {
    const char* name;
    void (*edit)(ButtonDesign&);
    std::string lines; ///< what follows the twenty lines
};

// A field left at its default gets no line. The case All changes four fields and expects four
// lines, with texture-mode written although texture keeps its default.
std::vector<ExtendedCase> extendedCases() {
    return {
        {"LightPosition", [](ButtonDesign& d) { d.lightposition = LightPosition::BottomRight; },
         "light-position=bottom-right\r\n"},
        {"Fadeout", [](ButtonDesign& d) { d.fadeout = 0; }, "fadeout=0\r\n"},
        {"ProfileRound", [](ButtonDesign& d) { d.profile = BevelProfile::Round; },
         "profile=round\r\n"},
        {"TextureWithMode",
         [](ButtonDesign& d) {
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
    ButtonFile::ReadNotes notes;
    // The notes start out filled, so the test fails if read adds to them instead of clearing them.
    // Both members are set because empty() must hold at the end.
    notes.unknownKeys = {"stale"};
    notes.stoppedAt = "stale";
    EXPECT_TRUE(ButtonFile::read(bytes, back, {}, &notes));
    EXPECT_EQ(back, d);
    EXPECT_TRUE(notes.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, ButtonFileExtendedLines, ::testing::ValuesIn(extendedCases()),
                         [](const ::testing::TestParamInfo<ExtendedCase>& paramInfo) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names and needs them to be unique, so the name of a new case must
                             // keep to that.
                             return std::string(paramInfo.param.name);
                         });

TEST(ButtonFileExtended, AnyOrderUnknownKeysPassedOverAndListed) {
    // glow stands twice but is to be listed once, at its first place. The known keys stand between
    // the unknown ones and must still take effect.
    const std::string bytes = kStartupFile + "profile=steep\r\nglow=7\r\nlight-position=top\r\n"
                                             "shadow-colour=1,2,3\r\nglow=8\r\nfadeout=55\r\n";
    ButtonDesign back;
    ButtonFile::ReadNotes notes;
    ButtonFile::read(bytes, back, {}, &notes);
    EXPECT_EQ(notes.unknownKeys, (std::vector<std::string>{"glow", "shadow-colour"}));
    EXPECT_EQ(notes.moreUnknownKeys, 0u);
    EXPECT_EQ(notes.texts(), (std::vector<std::string>{
                                 "ignored what this version does not know: glow, shadow-colour"}));
    EXPECT_EQ(back.profile, BevelProfile::Steep);
    EXPECT_EQ(back.lightposition, LightPosition::Top);
    EXPECT_EQ(back.fadeout, 55);
}

// Many unknown keys (megabytes of them) are named once each, ten at most, the rest
// counted once each, and the list does not grow with the file.
TEST(ButtonFileExtended, UnknownKeysNamedOnceTenAtMostThenCounted) {
    std::string bytes = kStartupFile;
    // Makes 75 lines with 25 different keys. The first ten are named and the other 15 counted,
    // once each although each comes three times.
    for (int round = 0; round < 3; ++round) {
        for (int k = 0; k < 25; ++k) {
            bytes += "later-" + std::to_string(k) + "=" + std::to_string(round) + "\r\n";
        }
    }
    bytes += "fadeout=12\r\n";
    ButtonDesign back;
    ButtonFile::ReadNotes notes;
    ButtonFile::read(bytes, back, {}, &notes);
    EXPECT_EQ(back.fadeout, 12);
    ASSERT_EQ(notes.texts().size(), 1u);
    EXPECT_EQ(notes.texts()[0],
              "ignored what this version does not know: later-0, later-1, later-2, later-3, "
              "later-4, later-5, later-6, later-7, later-8, later-9 and 15 more");

    // 15 MiB of them: as many named, and one count.
    std::string huge = kStartupFile;
    // The keys start again at k0 after 500000 lines. One such round takes about 5.4 million bytes,
    // so 15 MiB hold nearly three, and a count of lines instead of keys would come out far too
    // high. The size stays below the 16777216 bytes that a read takes.
    for (int k = 0; huge.size() < (std::size_t{15} << 20); ++k) {
        huge += "k" + std::to_string(k % 500000) + "=1\r\n";
    }
    // notes still holds the names and the count of 15 from the first read, so the sums below also
    // depend on read resetting them.
    ButtonFile::read(huge, back, {}, &notes);
    EXPECT_EQ(notes.unknownKeys.size(), ButtonFile::ReadNotes::kNamedKeys);
    EXPECT_EQ(notes.moreUnknownKeys, 500000u - ButtonFile::ReadNotes::kNamedKeys);
}

struct StopCase {
    const char* name;
    std::string end; // what follows "fadeout=40" CR LF
    // The whole message expected, or empty where the reading ends silently.
    std::string stoppedAt;
};

// The first line after the twenty that is no extended line ends the design, as an older
// reader ends it: the lines before it are applied, and the line is named with how many
// lines after it were not read. The end of the data (or a Ctrl-Z) ends it silently.
TEST(ButtonFileExtended, FirstLineThatIsNoKeyEndsTheDesignAndIsNamed) {
    const std::string rule = " is not a key=value line, so ";
    // With 65 letters this is longer than the reader accepts as a key. The message shows the first
    // 40 and then three dots.
    const std::string longKey(65, 'k');
    // A line after the stop counts even if it is empty, as the second one in Comment, or lacks its
    // CR LF, as in LeadingSpace. A leading space is shown as <SP>, while the inner spaces of
    // "fadeout = 90" stay as they are. NulInKey gives its length, 12 bytes for the first line and
    // 15 for the second, because a string made from the literal alone would end at the NUL.
    const std::vector<StopCase> cases{
        {"EmptyLine", "\r\nprofile=round\r\n",
         "Line 22: an empty line" + rule + "it and the 1 line after it were not read"},
        {"CapitalLetter", "Fadeout=90\r\nprofile=round\r\nglow=1\r\n",
         "Line 22: \"Fadeout=90\"" + rule + "it and the 2 lines after it were not read"},
        {"SpacesAroundEquals", "fadeout = 90\r\nprofile=round\r\n",
         "Line 22: \"fadeout = 90\"" + rule + "it and the 1 line after it were not read"},
        {"LeadingSpace", " fadeout=1\r\nprofile=round",
         "Line 22: \"<SP>fadeout=1\"" + rule + "it and the 1 line after it were not read"},
        {"Comment", "# comment\r\nprofile=round\r\n\r\n",
         "Line 22: \"# comment\"" + rule + "it and the 2 lines after it were not read"},
        {"NoKey", "=1\r\nprofile=round\r\n",
         "Line 22: \"=1\"" + rule + "it and the 1 line after it were not read"},
        {"KeyTooLong", longKey + "=1\r\nprofile=round\r\n",
         "Line 22: \"" + longKey.substr(0, 40) + "...\"" + rule +
             "it and the 1 line after it were not read"},
        {"NulInKey", std::string("fade\0out=1\r\nprofile=round\r\n", 27),
         "Line 22: \"fade<NUL>out=1\"" + rule + "it and the 1 line after it were not read"},
        {"LastLine", "junk", "Line 22: \"junk\"" + rule + "it was not read"},
        {"CtrlZ", "\x1aprofile=round\r\n", ""},
        {"EndOfData", "", ""},
    };
    for (const StopCase& c : cases) {
        ButtonDesign back;
        ButtonFile::ReadNotes notes;
        ButtonFile::read(kStartupFile + "fadeout=40\r\n" + c.end, back, {}, &notes);
        EXPECT_EQ(back.fadeout, 40) << c.name;
        // The profile=round behind the stop must have no effect, and glow=1 in CapitalLetter must
        // not turn up among the unknown keys.
        EXPECT_EQ(back.profile, BevelProfile::Linear) << c.name;
        EXPECT_TRUE(notes.unknownKeys.empty()) << c.name;
        EXPECT_EQ(notes.stoppedAt, c.stoppedAt) << c.name;
    }
}

// Opened from a file, the lines after the one that stopped the reading are counted as far
// as the reader took them with the design: all of a small file; of a larger one those
// read, said to be a least, since the rest of the file is never read.
TEST(ButtonFileExtended, OpenCountsTheLinesAfterTheStopAsFarAsRead) {
    const std::string dir = testing::makeTempFolder("tessaly-stop");
    ASSERT_FALSE(dir.empty());
    // A filler line takes 54 bytes, so 3 of them make 162 bytes and 5000 make 270000. The larger
    // file must exceed what open reads along with the design, or its message would give an exact
    // count.
    for (const int after : {3, 5000}) {
        std::string bytes = kStartupFile + "profile=round\r\n# notes follow\r\n";
        for (int i = 0; i < after; ++i) {
            // This is no valid value for profile, so open would throw if it parsed the lines
            // behind the stop.
            bytes += "profile=steep and some words to make the file longer\r\n";
        }
        testing::writeRaw(dir + "/notes.tl2", bytes);
        ButtonDesign back;
        ButtonFile::ReadNotes notes;
        ButtonFile::open(dir + "/notes.tl2", back, {}, &notes);
        EXPECT_EQ(back.profile, BevelProfile::Round);
        // The 26 characters reach to the space after the closing quote. The rest of the message
        // differs between the two files and is checked below.
        EXPECT_EQ(notes.stoppedAt.substr(0, 26), "Line 22: \"# notes follow\" ");
        const std::string exact = "it and the 3 lines after it were not read";
        const std::string atLeast = "it and whatever follows it (at least ";
        if (after == 3) {
            EXPECT_EQ(notes.stoppedAt.substr(notes.stoppedAt.size() - exact.size()), exact);
            continue;
        }
        const std::size_t at = notes.stoppedAt.find(atLeast);
        ASSERT_NE(at, std::string::npos) << notes.stoppedAt;
        // stol takes the digits after the bracket and stops at the space before "more". The count
        // must lie between 0 and 5000, both excluded, because only part of the filler was read;
        // its exact value depends on how much open reads.
        const long counted = std::stol(notes.stoppedAt.substr(at + atLeast.size()));
        EXPECT_GT(counted, 0);
        EXPECT_LT(counted, after);
        const std::string tail = " more lines) were not read";
        EXPECT_EQ(notes.stoppedAt.substr(notes.stoppedAt.size() - tail.size()), tail);
    }
    fs::remove_all(dir);
}

// Extended lines that go on beyond what a read takes are refused as too long, not as
// twenty lines that do not end.
TEST(ButtonFileExtended, ExtendedLinesBeyondTheLimitAreTooLong) {
    std::string bytes = kStartupFile;
    // Each line is well formed and 8 bytes long, so only the total size can cause the error. The
    // 1024 bytes on top put the end clearly past the limit.
    while (bytes.size() <= ButtonFile::kMaxReadBytes + 1024) {
        bytes += "glow=1\r\n";
    }
    ButtonDesign back;
    try {
        ButtonFile::read(bytes, back);
        // The only comparison stands in the catch block, so without this line the test would pass
        // if read returned normally.
        ADD_FAILURE() << "read";
    } catch (const Error& e) {
        EXPECT_EQ(e.text(), "The design cannot be read: its extended lines are too long (they do "
                            "not end within the first 16777216 bytes)");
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
        // What cannot be seen is named, and a NUL neither cuts the text nor the value.
        {"TrailingSpace", "fadeout=90 \r\n",
         "Line 21: fadeout=90<SP> is not allowed; fadeout takes a whole number from 0 to 100"},
        {"ByteOrderMark", "profile=\xEF\xBB\xBFround\r\n",
         "Line 21: profile=<BOM>round is not allowed; profile takes linear, round or steep"},
        {"NulInNumber",
         std::string("fadeout=9\0"
                     "0\r\n",
                     13),
         "Line 21: fadeout=9<NUL>0 is not allowed; a value cannot hold a NUL character"},
        {"NulInWord", std::string("profile=round\0\r\n", 16),
         "Line 21: profile=round<NUL> is not allowed; a value cannot hold a NUL character"},
        {"NulInTexture", std::string("texture=good.bmp\0junk\r\n", 23),
         "Line 21: texture=good.bmp<NUL>junk is not allowed; a value cannot hold a NUL "
         "character"},
        {"NulInUnknownKey", std::string("glow=1\0\r\n", 9),
         "Line 21: glow=1<NUL> is not allowed; a value cannot hold a NUL character"},
    };
    for (const BadValueCase& c : cases) {
        ButtonDesign back;
        // Stays empty if read does not throw, so a value that was accepted shows up as a mismatch.
        std::string error;
        try {
            ButtonFile::read(kStartupFile + c.lines, back);
        } catch (const Error& e) {
            error = e.text();
        }
        EXPECT_EQ(error, c.error) << c.name;
    }
}

// --- Texture paths ----------------------------------------------------------------------

class ButtonFileTexture : public ::testing::Test {
protected:
    // Puts wood.png below the designs folder and stone.png outside it. A fatal failure in SetUp
    // keeps the test body from running, so no test works with paths built on an empty dir_.
    void SetUp() override {
        dir_ = testing::makeTempFolder("tessaly-texture");
        ASSERT_FALSE(dir_.empty());
        fs::create_directories(dir_ + "/designs/textures");
        // The textures must be real pictures, because open fails on a texture file that is not
        // one, as the last test shows.
        Picture p(3, 2);
        p.rgb[0] = 200;
        texture_ = dir_ + "/designs/textures/wood.png";
        testing::writeRaw(texture_, PngWriter::encode(p));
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
        // The path that open builds may be spelled differently from the one that was set, so both
        // are normalised before they are compared.
        EXPECT_EQ(fs::path(back.texture).lexically_normal(), fs::path(c.texture));
    }
}

/// Whether a and b name one existing file.
bool sameFile(const std::string& a, const std::string& b) {
    // This overload reports a missing file through error instead of throwing, and the call is
    // evaluated before error is looked at. It compares the files reached through links, not the
    // path texts.
    std::error_code error;
    return fs::equivalent(a, b, error) && !error;
}

// The path is stored as the design holds it, never tidied as text: "link/../x" is not "x"
// when link is a symbolic link. It is stored relative whenever it lies below the file's
// folder, however the file or the folder is named (a bare file name, a link to the
// folder), and reopened it names the same picture.
TEST_F(ButtonFileTexture, StoredAsHeldRelativeWheneverBelowTheFolder) {
    // designs/link -> other/deep, so designs/link/../textures/wood.png is other/textures.
    fs::create_directories(dir_ + "/other/deep");
    fs::create_directories(dir_ + "/other/textures");
    // A second wood.png with the same bytes. Tidied as text, designs/link/../textures/wood.png
    // would lead to the one in designs/textures, which exists too, so only sameFile can tell the
    // right picture from the wrong one.
    testing::writeRaw(dir_ + "/other/textures/wood.png", testing::readAll(texture_));
    fs::create_directory_symlink(dir_ + "/other/deep", dir_ + "/designs/link");
    fs::create_directory_symlink(dir_ + "/designs", dir_ + "/alias");
    struct Case {
        const char* name;
        std::string texture; // as the design holds it
        std::string design;  // saved to, relative names from dir_/designs
        std::string stored;
    };
    // UpThroughALinkKeptAsHeld leads from other/deep up two folders to stone.png, outside designs,
    // and is still stored relative because its text starts with the designs folder.
    // FolderThroughALink saves through alias while the texture is named through designs, so
    // comparing the two texts would not find that one lies below the other.
    const std::vector<Case> cases{
        {"ThroughALinkAndUp", dir_ + "/designs/link/../textures/wood.png", dir_ + "/designs/ok.tl2",
         "link/../textures/wood.png"},
        {"DoubledSlash", dir_ + "/designs/textures//wood.png", dir_ + "/designs/ok.tl2",
         "textures//wood.png"},
        {"BareFileName", texture_, "ok.tl2", "textures/wood.png"},
        {"RelativeFileName", texture_, "../designs/ok.tl2", "textures/wood.png"},
        {"FolderThroughALink", texture_, dir_ + "/alias/ok.tl2", "textures/wood.png"},
        {"UpThroughALinkKeptAsHeld", dir_ + "/designs/link/../../stone.png",
         dir_ + "/designs/ok.tl2", "link/../../stone.png"},
        {"OutsideAbsolute", dir_ + "/other//textures/wood.png", dir_ + "/designs/ok.tl2",
         dir_ + "/other//textures/wood.png"},
    };
    // The working directory belongs to the whole process, and TearDown deletes the folder entered
    // here, so it is set back at the end.
    const fs::path cwd = fs::current_path();
    fs::current_path(dir_ + "/designs");
    for (const Case& c : cases) {
        ButtonDesign d = ButtonDesign::startup();
        d.texture = c.texture;
        ButtonFile::save(c.design, d, true);
        // The names all lead to designs/ok.tl2, so each case overwrites the file of the one
        // before.
        EXPECT_EQ(testing::readAll(c.design), kStartupFile + "texture=" + c.stored + "\r\n")
            << c.name;
        ButtonDesign back;
        ButtonFile::open(c.design, back);
        EXPECT_TRUE(sameFile(back.texture, c.texture)) << c.name << ": " << back.texture;
    }
    fs::current_path(cwd);
}

// The bytes of a design with no file to be relative to hold the path as the design
// does: an absolute path below the working folder stays absolute, so the bytes read back
// from another folder still name the picture.
TEST_F(ButtonFileTexture, WithoutAFolderStoredAsHeldWhateverTheWorkingFolder) {
    const fs::path cwd = fs::current_path();
    fs::current_path(dir_ + "/designs");
    // One path is absolute and lies below the working folder, the other is relative to it.
    // serialize is given no file name, so it must leave both as they are.
    for (const std::string& texture : {texture_, std::string("textures/wood.png")}) {
        ButtonDesign d = ButtonDesign::startup();
        d.texture = texture;
        const std::string bytes = ButtonFile::serialize(d, true);
        EXPECT_EQ(bytes, kStartupFile + "texture=" + texture + "\r\n");
        ButtonDesign back;
        ButtonFile::read(bytes, back);
        EXPECT_EQ(back.texture, texture);
    }
    fs::current_path(cwd);
}

TEST_F(ButtonFileTexture, MissingOrBrokenTextureFailsTheOpenNamingIt) {
    const std::string design = dir_ + "/designs/ok.tl2";
    // The first file does not exist. The second is the design itself, which exists but is no
    // picture. The message must name the stored path joined to the design's folder.
    for (const std::string& stored : {std::string("textures/missing.png"), std::string("ok.tl2")}) {
        testing::writeRaw(design, kStartupFile + "texture=" + stored + "\r\n");
        ButtonDesign back;
        try {
            ButtonFile::open(design, back);
            ADD_FAILURE() << "opened with " << stored;
        } catch (const Error& e) {
            EXPECT_NE(e.text().find(dir_ + "/designs/" + stored), std::string::npos) << e.text();
        }
    }
}

} // namespace
} // namespace tessaly
