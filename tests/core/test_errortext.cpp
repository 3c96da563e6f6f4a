/*
 * Checks the message texts made from error numbers, paths and values. An errno value is first
 * mapped to a code and a text, and then, for a missing file, the text also depends on whether its
 * folder exists. A further rule decides whether a message box adds a full stop. Most checks are
 * tables of inputs and exact expected strings, so a changed wording must be changed here too; only
 * the path tests need a temporary folder.
 */
#include "core/base/errortext.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace tessaly {
namespace {

// An errno value with the code and the text it must map to. Both functions are checked from one
// row, so that the number in an "I/O-Fehler" text and the code cannot drift apart.
struct ErrnoCase {
    int errnoValue;
    int code;
    std::string text;
};

class FileErrorText : public ::testing::TestWithParam<ErrnoCase> {};

TEST_P(FileErrorText, MapsErrnoToCodeAndText) {
    const ErrnoCase& c = GetParam();
    EXPECT_EQ(systemErrorCode(c.errnoValue), c.code);
    EXPECT_EQ(fileErrorText(c.errnoValue), c.text);
}

// Several errno values share one code: EACCES, EPERM, EISDIR and EROFS all give 5. Codes 2 to 5
// have a text of their own, and the others show their number, as 112 does for ENOSPC. The text for
// EXDEV is built from the constant because its number is up to the platform.
INSTANTIATE_TEST_SUITE_P(
    Table, FileErrorText,
    ::testing::Values(
        ErrnoCase{ENOENT, 2, "Datei nicht gefunden"}, ErrnoCase{ENOTDIR, 3, "Ungültiger Dateiname"},
        ErrnoCase{ENAMETOOLONG, 3, "Ungültiger Dateiname"},
        ErrnoCase{ELOOP, 3, "Ungültiger Dateiname"},
        ErrnoCase{EMFILE, 4, "Zu viele Dateien geöffnet"},
        ErrnoCase{ENFILE, 4, "Zu viele Dateien geöffnet"},
        ErrnoCase{EACCES, 5, "Dateizugriff verweigert"},
        ErrnoCase{EPERM, 5, "Dateizugriff verweigert"},
        ErrnoCase{EISDIR, 5, "Dateizugriff verweigert"},
        ErrnoCase{EROFS, 5, "Dateizugriff verweigert"}, ErrnoCase{ETXTBSY, 32, "I/O-Fehler 32"},
        ErrnoCase{EBUSY, 32, "I/O-Fehler 32"}, ErrnoCase{ENOSPC, 112, "I/O-Fehler 112"},
        ErrnoCase{EDQUOT, 112, "I/O-Fehler 112"}, ErrnoCase{EIO, 1117, "I/O-Fehler 1117"},
        ErrnoCase{EFBIG, 223, "I/O-Fehler 223"},
        // No Windows equivalent: the errno number itself.
        ErrnoCase{EXDEV, EXDEV, "I/O-Fehler " + std::to_string(EXDEV)}));

class PathErrorText : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so the pattern must be a writable array
        // and not a pointer to a literal. Afterwards it holds the name of the new folder.
        char pattern[] = "/tmp/tessaly-errortext-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string dir_;
};

TEST_F(PathErrorText, MissingFileAndMissingFolderAreTold) {
    EXPECT_EQ(pathErrorText(ENOENT, dir_ + "/none.tl2"), "Datei nicht gefunden");
    // ENOENT alone does not say whether the file or its folder is missing, so the folder is looked
    // at: dir_ exists, gone does not. Both calls pass the same errno value, and only the path
    // makes the texts differ.
    EXPECT_EQ(pathErrorText(ENOENT, dir_ + "/gone/none.tl2"), "Ungültiger Dateiname");
    // A bare name is relative to the working directory, which exists.
    EXPECT_EQ(pathErrorText(ENOENT, "none.tl2"), "Datei nicht gefunden");
    // The folder here is the root itself. Cutting the path at its last slash leaves an empty name,
    // which must not be taken for a missing folder.
    EXPECT_EQ(pathErrorText(ENOENT, "/none.tl2"), "Datei nicht gefunden");
    // Other errors are not second-guessed.
    EXPECT_EQ(pathErrorText(EACCES, dir_ + "/gone/none.tl2"), "Dateizugriff verweigert");
}

struct BoxCase {
    std::string text;
    std::string shown;
};

class MessageBoxText : public ::testing::TestWithParam<BoxCase> {};

TEST_P(MessageBoxText, AppendsFullStopAfterCharactersAboveFullStop) {
    EXPECT_EQ(messageBoxText(GetParam().text), GetParam().shown);
}

// The last character decides: one that sorts above '.' (46) gets a full stop. The '2' of
// "I/O-Fehler 32" is 50 and gets one, while ')' is 41, '-' is 45 and '!' is 33, so they get none.
// Bytes must be compared as unsigned, since the last byte of "ü" would be negative as a signed
// char and sort below. An empty text stays empty.
INSTANTIATE_TEST_SUITE_P(
    Table, MessageBoxText,
    ::testing::Values(BoxCase{"Datei nicht gefunden", "Datei nicht gefunden."},
                      BoxCase{"I/O-Fehler 32", "I/O-Fehler 32."},
                      BoxCase{"Datenträger voll (I/O-Fehler 112)",
                              "Datenträger voll (I/O-Fehler 112)"}, // ')' sorts below '.'
                      BoxCase{"Done.", "Done."}, BoxCase{"", ""}, BoxCase{"a-", "a-"},
                      BoxCase{"a/", "a/."},           // '/' sorts directly above '.'
                      BoxCase{"Größe ü", "Größe ü."}, // bytes above 127 sort above '.'
                      BoxCase{"Ende!", "Ende!"}));

/// The texts made from a value, as the error box and the exporter's line show them.
struct MadeTextCase {
    const char* name;
    // Holds the finished text: the function under test runs while the table is built, and the test
    // itself only compares two strings.
    std::string made;
    std::string expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MadeTextCase. Without it a case would be printed as raw bytes.
void PrintTo(const MadeTextCase& c, std::ostream* os) {
    *os << c.name;
}

class MadeText : public ::testing::TestWithParam<MadeTextCase> {};

TEST_P(MadeText, IsTheProgramsText) {
    EXPECT_EQ(GetParam().made, GetParam().expected);
}

// The two save cases with ENOENT differ only in the stage: a failed Create looks at the folder,
// which is missing, while a failed Write gives the plain text for the errno value. In OutOfRange
// the depth lies just one below the lower limit. TextureFileTooLarge passes 64 << 20, that is
// 67108864 bytes, and expects 64 MiB. The named WebP failures do not show the number passed with
// them, here 5 and 9; Other shows its 4.
INSTANTIATE_TEST_SUITE_P(
    Table, MadeText,
    ::testing::Values(
        MadeTextCase{"SaveCreateFailureLooksAtTheFolder",
                     saveErrorText({AtomicFile::Stage::Create, ENOENT}, "/nonexistent-dir/x.tl2"),
                     "Ungültiger Dateiname"},
        MadeTextCase{"SaveWriteFailureIsTheFileError",
                     saveErrorText({AtomicFile::Stage::Write, ENOENT}, "/nonexistent-dir/x.tl2"),
                     "Datei nicht gefunden"},
        MadeTextCase{"SaveDiskFull", saveErrorText({AtomicFile::Stage::Write, ENOSPC}, "x.tl2"),
                     "I/O-Fehler 112"},
        MadeTextCase{"Fifo", notAFileText("in/pipe.tl2", FileKind::Fifo),
                     "in/pipe.tl2 is a FIFO (named pipe), not a file"},
        MadeTextCase{"Device", notAFileText("/dev/zero", FileKind::Device),
                     "/dev/zero is a device, not a file"},
        MadeTextCase{"Socket", notAFileText("s", FileKind::Socket), "s is a socket, not a file"},
        MadeTextCase{"OtherKind", notAFileText("o", FileKind::Other), "o is not a file"},
        MadeTextCase{"OutOfRange", outOfRangeText(6, "depth", -21474837, -21474836, 21474836),
                     "Line 6: depth -21474837 is outside the allowed range -21474836 to 21474836"},
        MadeTextCase{"TooLong", designTooLongText(16777216),
                     "The design cannot be read: its twenty lines do not end within the first "
                     "16777216 bytes"},
        MadeTextCase{"Unstorable", unstorableText("caption"),
                     "The caption contains a carriage return or Ctrl-Z character, which a "
                     "button file cannot hold; the design was not saved"},
        MadeTextCase{"CannotCreate", cannotCreateText("/out/ok.bmp"),
                     "Datei /out/ok.bmp kann nicht erstellt werden"},
        MadeTextCase{"Jpeg", jpegErrorText(42), "JPEG-Fehler #42"},
        MadeTextCase{"Png", pngErrorText("Insufficient memory"), "PNG-Fehler: Insufficient memory"},
        MadeTextCase{"NoNinePatchMiddle", kNoNinePatchMiddle,
                     "the bevel leaves no middle to stretch, so there is no nine-patch"},
        MadeTextCase{"StatesDoNotFit", statesDoNotFitText(80, 200, 1, 16384),
                     "its states (80 x 200 pixels, and 1 extruded on each side) do not fit on a "
                     "sheet of at most 16384 x 16384 pixels"},
        MadeTextCase{"BlockDoesNotFit", blockDoesNotFitText("ok", 5000, 20),
                     "ok: 5000 x 20 pixels do not fit on a sheet"},
        MadeTextCase{"PackerSortsUnknownElements", kPackerSortsUnknownElements,
                     "stb_rect_pack sorts unknown elements"},
        MadeTextCase{"PackerPlacedNothing", kPackerPlacedNothing,
                     "the sheet packer placed nothing"},
        MadeTextCase{"TextureFileTooLarge", textureFileTooLargeText(std::size_t{64} << 20),
                     "the file is larger than 64 MiB"},
        MadeTextCase{"WebpBadDimension", webpErrorText(WebpFailure::BadDimension, 5),
                     "WebP-Fehler: Bad dimension"},
        MadeTextCase{"WebpFileTooBig", webpErrorText(WebpFailure::FileTooBig, 9),
                     "WebP-Fehler: File too big"},
        MadeTextCase{"WebpOther", webpErrorText(WebpFailure::Other, 4),
                     "WebP-Fehler: Encoder error 4"},
        // The full stop rule on the new texts: the box ends each with one.
        MadeTextCase{"LfLineEndsInTheBox", messageBoxText(kLfLineEnds),
                     std::string(kLfLineEnds) + "."}),
    [](const ::testing::TestParamInfo<MadeTextCase>& paramInfo) { return paramInfo.param.name; });

} // namespace
} // namespace tessaly
