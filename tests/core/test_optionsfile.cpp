/*
 * Checks how the options turn into the raw bytes of the options file and back, first in memory and
 * then on disk. Reading has two steps: the bytes are decoded into a Content, which is then applied
 * on top of an Options that already holds values. Round trips therefore end in a newly made
 * Options, since flags left on from an earlier round would hide a lost one. The disk tests each
 * work in a temporary folder of their own and compare failures by their error text.
 */
#include "core/files/optionsfile.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/base/error.h"

#include "support/testfiles.h"

namespace tessaly {
namespace {

using testing::readAll;
using testing::writeRaw;

namespace fs = std::filesystem;

// Takes ints so that values above 127, such as 200, can stand in a braced list without a narrowing
// error. Zero bytes are kept, where a string literal would end at the first one.
std::string bytesOf(std::initializer_list<int> values) {
    std::string out;
    for (const int v : values) {
        out.push_back(static_cast<char>(v));
    }
    return out;
}

// One file content and what decoding must give. The name becomes part of the test's name, so it
// has to be unique and made of letters, digits or underscores.
struct DecodeCase {
    std::string name;
    std::string bytes;
    bool exportpressed;
    bool showstatus;
    bool progressive;
    int compression;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of DecodeCase;
// failures then show the case name instead of a dump of the struct's bytes.
void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.name;
}

class OptionsFileDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(OptionsFileDecode, AppliesTheByteRules) {
    const DecodeCase& c = GetParam();
    const OptionsFile::Content content = OptionsFile::decode(c.bytes);
    EXPECT_EQ(content.exportpressed, c.exportpressed);
    EXPECT_EQ(content.showstatus, c.showstatus);
    EXPECT_EQ(content.progressive, c.progressive);
    EXPECT_EQ(content.compression, c.compression);
    // Applied to the start-up options: only switches on, the level whatever it is.
    Options options;
    OptionsFile::apply(content, options);
    EXPECT_EQ(options, (Options{c.exportpressed, c.showstatus, c.progressive, c.compression}));
}

// A flag is on only for the byte value 1, so 2 and the character '1' leave it off. Byte 26 ends
// the content: in {1, 26, 1, 50} the first flag counts, the rest stay off and the level falls back
// to 26 instead of 50. The level is read as unsigned, so 200 and 255 do not turn negative.
INSTANTIATE_TEST_SUITE_P(
    Table, OptionsFileDecode,
    ::testing::Values(
        DecodeCase{"Empty", "", false, false, false, 26},
        DecodeCase{"ThreeOnes", bytesOf({1, 1, 1}), true, true, true, 26},
        DecodeCase{"Written", bytesOf({1, 0, 1, 100, 13, 10}), true, false, true, 100},
        DecodeCase{"Example", bytesOf({1, 1, 0, 25, 13, 10}), true, true, false, 25},
        DecodeCase{"FirstByteTwo", bytesOf({2, 1, 1, 7}), false, true, true, 7},
        DecodeCase{"FirstByteDigitOne", bytesOf({'1', 0, 1, 7}), false, false, true, 7},
        DecodeCase{"CtrlZFirst", bytesOf({26, 1, 1, 50, 13, 10}), false, false, false, 26},
        DecodeCase{"CtrlZSecond", bytesOf({1, 26, 1, 50}), true, false, false, 26},
        DecodeCase{"CtrlZThird", bytesOf({1, 1, 26, 50}), true, true, false, 26},
        DecodeCase{"LevelCtrlZ", bytesOf({0, 1, 0, 26, 13, 10}), false, true, false, 26},
        DecodeCase{"LevelLineFeed", bytesOf({0, 0, 0, 10, 13, 10}), false, false, false, 10},
        DecodeCase{"LevelCarriageReturn", bytesOf({0, 0, 0, 13, 13, 10}), false, false, false, 13},
        DecodeCase{"Level200", bytesOf({0, 0, 0, 200, 13, 10}), false, false, false, 200},
        DecodeCase{"Level255", bytesOf({1, 1, 1, 255}), true, true, true, 255},
        DecodeCase{"OneByte", bytesOf({1}), true, false, false, 26},
        DecodeCase{"LaterBytesIgnored", bytesOf({0, 0, 0, 5, 1, 1, 1, 1}), false, false, false, 5}),
    [](const ::testing::TestParamInfo<DecodeCase>& paramInfo) { return paramInfo.param.name; });

// The bytes 0 and 2 leave flags alone that are already on, and 26 ends the content before a level.
// The level is still replaced, 40 becoming the default 26.
TEST(OptionsFileApply, NeverSwitchesOff) {
    Options options{true, true, true, 40};
    OptionsFile::apply(OptionsFile::decode(bytesOf({0, 2, 26})), options);
    EXPECT_EQ(options, (Options{true, true, true, 26}));
}

TEST(OptionsFileSerialize, SixRawBytes) {
    EXPECT_EQ(OptionsFile::serialize(Options{true, true, false, 25}),
              bytesOf({1, 1, 0, 25, 13, 10}));
    EXPECT_EQ(OptionsFile::serialize(Options{false, false, true, 200}),
              bytesOf({0, 0, 1, 200, 13, 10}));
    EXPECT_EQ(OptionsFile::serialize(Options{false, false, false, 300}),
              bytesOf({0, 0, 0, 44, 13, 10})); // the low byte
    // The low byte of -1 is 255.
    EXPECT_EQ(OptionsFile::serialize(Options{false, false, false, -1}),
              bytesOf({0, 0, 0, 255, 13, 10}));
}

// All 8 flag combinations with all 256 levels. Level 26 also survives, because the byte that ends
// the content leaves the default, which is 26 too.
TEST(OptionsFileSerialize, EveryWrittenStateReadsBack) {
    for (int flags = 0; flags < 8; ++flags) {
        for (int level = 0; level < 256; ++level) {
            const Options written{(flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0, level};
            Options read;
            OptionsFile::apply(OptionsFile::decode(OptionsFile::serialize(written)), read);
            ASSERT_EQ(read, written) << flags << " " << level;
        }
    }
}

TEST(OptionsFilePath, JoinsWithoutDoublingTheSeparator) {
    EXPECT_EQ(OptionsFile::path("/home/user"), "/home/user/tessaly2.opt");
    EXPECT_EQ(OptionsFile::path("/home/user/"), "/home/user/tessaly2.opt");
    EXPECT_EQ(OptionsFile::path("/"), "/tessaly2.opt");
    EXPECT_EQ(OptionsFile::path(""), "tessaly2.opt");
}

// A null pointer stands for an unset variable. An absolute XDG folder wins, then .config under an
// absolute home; with neither the path is empty.
TEST(OptionsFilePath, ConfigFolderFollowsTheXdgRule) {
    struct Case {
        const char* xdgConfigHome;
        const char* home;
        std::string expected;
    };
    const Case cases[] = {
        {"/cfg", "/home/u", "/cfg/tessaly/tessaly2.opt"},
        {"/cfg/", "/home/u", "/cfg/tessaly/tessaly2.opt"},
        {nullptr, "/home/u", "/home/u/.config/tessaly/tessaly2.opt"},
        {"", "/home/u", "/home/u/.config/tessaly/tessaly2.opt"},         // empty is unset
        {"relative", "/home/u", "/home/u/.config/tessaly/tessaly2.opt"}, // must be absolute
        {nullptr, nullptr, ""},
        {"relative", "also-relative", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OptionsFile::configPath(c.xdgConfigHome, c.home), c.expected)
            << (c.xdgConfigHome ? c.xdgConfigHome : "(unset)") << " "
            << (c.home ? c.home : "(unset)");
    }
}

class OptionsFileDisk : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = testing::makeTempFolder("tessaly-options");
        // An empty folder name would make OptionsFile::path give a bare file name in the working
        // directory; a failure here skips the test body.
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override { fs::remove_all(dir_); }
    // Returns the text of a thrown Error, or "no error" when the action succeeds, which matches
    // none of the expected texts. Other exceptions pass through and fail the test.
    static std::string errorOf(const std::function<void()>& action) {
        try {
            action();
        } catch (const Error& e) {
            return e.text();
        }
        return "no error";
    }
    std::string dir_;
};

TEST_F(OptionsFileDisk, LevelsSurviveSaveAndRestart) {
    const std::string path = OptionsFile::path(dir_);
    // 10, 13 and 26 are line feed, carriage return and Ctrl-Z, which text-mode handling could
    // change or stop at.
    for (const int level : {0, 10, 13, 26, 100, 200}) {
        const Options saved{true, false, true, level};
        OptionsFile::write(path, saved);
        Options restarted;
        OptionsFile::apply(OptionsFile::read(path), restarted);
        EXPECT_EQ(restarted, saved) << level;
    }
    // Six bytes after six saves to one path: each write replaces the content and does not append.
    EXPECT_EQ(readAll(path), bytesOf({1, 0, 1, 200, 13, 10}));
}

TEST_F(OptionsFileDisk, ReadErrors) {
    fs::create_directory(dir_ + "/folder");
    // A folder bearing the options file's own name, so that the path exists but cannot be read as
    // a file.
    fs::create_directory(dir_ + "/folder/tessaly2.opt");
    EXPECT_EQ(errorOf([&] { OptionsFile::read(OptionsFile::path(dir_)); }), "Datei nicht gefunden");
    EXPECT_EQ(errorOf([&] { OptionsFile::read(OptionsFile::path(dir_ + "/gone")); }),
              "Ungültiger Dateiname");
    EXPECT_EQ(errorOf([&] { OptionsFile::read(OptionsFile::path(dir_ + "/folder")); }),
              "Dateizugriff verweigert");
    // The temporary stream closes at the end of the statement, leaving an empty file, which reads
    // as the defaults and is no error. This has to follow the check above that needs the file to
    // be missing.
    std::ofstream(OptionsFile::path(dir_), std::ios::binary) << "";
    EXPECT_EQ(OptionsFile::read(OptionsFile::path(dir_)).compression, 26);
}

TEST_F(OptionsFileDisk, FailedWritesKeepThePreviousFile) {
    const std::string path = OptionsFile::path(dir_);
    const std::string previous = bytesOf({1, 1, 1, 42, 13, 10});
    std::ofstream(path, std::ios::binary) << previous;
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    // Differs from the previous content in every flag and in the level, so a write that got
    // through would show in the bytes.
    const Options options{false, false, false, 7};
    EXPECT_EQ(errorOf([&] { OptionsFile::write(path, options); }), "Dateizugriff verweigert");
    EXPECT_EQ(readAll(path), previous);
    EXPECT_EQ(errorOf([&] { OptionsFile::write(OptionsFile::path(dir_ + "/gone"), options); }),
              "Ungültiger Dateiname");
    // On Linux this device opens normally and fails each write for lack of space, which reaches
    // the failure after a successful open. Systems without it skip the check.
    if (::access("/dev/full", W_OK) == 0) {
        EXPECT_EQ(errorOf([&] { OptionsFile::write("/dev/full", options); }), "I/O-Fehler 112");
    }
}

} // namespace
} // namespace tessaly
