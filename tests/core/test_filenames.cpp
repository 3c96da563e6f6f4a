/*
 * Runs a table of sample file names through the naming functions of FileNames and PictureFormats
 * and compares what they return with the expected text. A row selects a function by its Rule
 * value, apply() makes the call and turns the outcome into a string, and one parameterized test
 * does the comparison. Positions and thrown errors become text as well, so one expected string
 * serves functions of different result types. The rows share no state, so their order does not
 * matter.
 */
#include "core/base/filenames.h"
#include "core/export/pictureformats.h"

#include "core/base/error.h"

#include <gtest/gtest.h>
#include <string>

namespace tessaly {
namespace {

// A new rule needs a value here, a case in apply() and rows in the table. Without the case,
// apply() drops out of its switch and returns "?".
enum class Rule {
    NameStart,
    DialogNameStart,
    Folder,
    Name,
    Cutextension,
    ExtensionDot,
    Stem,
    ExportName,
    KeptExportName,
    HiddenExportName,
    PressedName,
    PressedOutputName,
    Join,
    BatchOutputName,
    RowOutputName,
};

/// One rule applied to one name. `second` is the extension or the name joined to a
/// folder where the rule takes one; positions are given as numbers, npos as "none".
struct NameCase {
    // Becomes the last part of the test's name, so it must be unique within the table and made of
    // letters and digits, as GoogleTest requires of generated names.
    const char* name;
    Rule rule;
    // The name or folder the rule works on. For BatchOutputName it is the output folder and second
    // is the design's path; for RowOutputName it is the output path and second is the row's name.
    std::string first;
    std::string second;
    // Compared character for character. For a refused name this is the whole error message, so
    // rewording the message means changing the rows too.
    std::string expected;
};

// GoogleTest finds this function by argument-dependent lookup and calls it to describe a failing
// case; otherwise it would dump the bytes of the struct.
void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.name;
}

// Printing npos as a number would give a huge value that depends on the width of size_t, so the
// missing position gets a word of its own.
std::string position(std::size_t p) {
    return p == std::string::npos ? "none" : std::to_string(p);
}

// Rules that take one argument ignore second, which their rows leave empty.
std::string apply(const NameCase& c) {
    switch (c.rule) {
    case Rule::NameStart:
        return position(FileNames::nameStart(c.first));
    case Rule::DialogNameStart:
        return position(FileNames::dialogNameStart(c.first));
    case Rule::Folder:
        return FileNames::folder(c.first);
    case Rule::Name:
        return FileNames::name(c.first);
    // Cuts at the first dot of the name, where ExtensionDot below looks for the last:
    // "my.new.button.jpg" is cut to "my", while "web/ok.v2.jpeg" gives position 9, the dot before
    // "jpeg".
    case Rule::Cutextension:
        return FileNames::cutextension(c.first);
    case Rule::ExtensionDot:
        return position(FileNames::extensionDot(c.first));
    // Drops the folder as well as the extension. A leading dot is no extension here, so
    // "designs/.tl2" stays ".tl2", although ExtensionDot reports position 4 for "web/.jpg".
    case Rule::Stem:
        return FileNames::stem(c.first);
    case Rule::ExportName:
        return FileNames::exportName(c.first, c.second);
    case Rule::KeptExportName:
        return PictureFormats::keptExportName(c.first, c.second);
    // The function reports a refusal by throwing. A normal return is turned into "accepted" and an
    // Error into its message; an exception of another type is not caught here and fails the test.
    case Rule::HiddenExportName:
        try {
            FileNames::refuseHiddenExportName(c.first);
            return "accepted";
        } catch (const Error& e) {
            return e.what();
        }
    // The caller supplies the extension, and the name is expected to end with it. With "ab" and
    // ".jpg" the name is shorter than the extension, nothing of it is kept and the result is
    // "pressed.jpg".
    case Rule::PressedName:
        return FileNames::pressedName(c.first, c.second);
    // Finds the extension itself, at the last dot of the file-name part: "ok.v2.png" gives
    // "ok.v2pressed.png". The dot in the folder of "web.d/ok" does not count, so "pressed" goes at
    // the end.
    case Rule::PressedOutputName:
        return FileNames::pressedOutputName(c.first);
    // Adds a slash unless the folder already ends with one. An empty folder adds none, since a
    // slash there would turn a relative name into one at the root.
    case Rule::Join:
        return FileNames::join(c.first, c.second);
    // The extension is fixed because a row has room for two inputs. Folder "out" and
    // "designs/a.b.tl2" give "out/a.b.png": the design's folder is dropped and its last extension
    // replaced.
    case Rule::BatchOutputName:
        return FileNames::batchOutputName(c.first, c.second, ".png");
    case Rule::RowOutputName:
        return FileNames::rowOutputName(c.first, c.second);
    }
    // Reached when the rule matches no case. No row expects "?", so a forgotten case shows up as a
    // failed comparison.
    return "?";
}

class FileNameRules : public ::testing::TestWithParam<NameCase> {};

TEST_P(FileNameRules, GiveTheName) {
    EXPECT_EQ(apply(GetParam()), GetParam().expected);
}

// Positions count characters from 0, and an escaped backslash in the source is one character. In
// "a/b.c/ok.jpg" the second slash is at 5, so the name starts at 6; in "C:\\pics\\ok" the last
// backslash is at 7, so it starts at 8.
INSTANTIATE_TEST_SUITE_P(
    Table, FileNameRules,
    ::testing::Values(
        // Where the file-name part starts: '/' only, or '/' and '\' for the dialog's names.
        NameCase{"NameStartBare", Rule::NameStart, "ok.jpg", "", "0"},
        NameCase{"NameStartAfterSlash", Rule::NameStart, "a/b.c/ok.jpg", "", "6"},
        NameCase{"NameStartIgnoresBackslash", Rule::NameStart, "a\\ok.jpg", "", "0"},
        NameCase{"DialogNameStartBackslash", Rule::DialogNameStart, "C:\\pics\\ok", "", "8"},
        NameCase{"DialogNameStartMixed", Rule::DialogNameStart, "a\\b/c", "", "4"},
        // Folder and name: the working directory's names have no folder, the root's "/".
        NameCase{"FolderBare", Rule::Folder, "ok.jpg", "", ""},
        NameCase{"FolderNested", Rule::Folder, "a/b.c/ok.jpg", "", "a/b.c"},
        NameCase{"FolderRoot", Rule::Folder, "/ok.jpg", "", "/"},
        NameCase{"FolderOfFolderName", Rule::Folder, "out/", "", "out"},
        NameCase{"FolderIgnoresBackslash", Rule::Folder, "a\\ok.jpg", "", ""},
        NameCase{"NameBare", Rule::Name, "ok.jpg", "", "ok.jpg"},
        NameCase{"NameNested", Rule::Name, "a/b.c/ok.jpg", "", "ok.jpg"},
        NameCase{"NameRoot", Rule::Name, "/ok.jpg", "", "ok.jpg"},
        NameCase{"NameOfFolderName", Rule::Name, "out/", "", ""},
        // The window's rule: the first dot of the dialog's file-name part.
        NameCase{"CutFirstDot", Rule::Cutextension, "C:\\pics\\my.new.button.jpg", "",
                 "C:\\pics\\my"},
        NameCase{"CutKeepsDottedFolder", Rule::Cutextension, "C:\\my.pics\\button", "",
                 "C:\\my.pics\\button"},
        NameCase{"CutKeepsDottedUnixFolder", Rule::Cutextension, "/tmp/a.b/button", "",
                 "/tmp/a.b/button"},
        NameCase{"CutLeadingDot", Rule::Cutextension, "/tmp/.hidden", "", "/tmp/"},
        NameCase{"CutTrailingDot", Rule::Cutextension, "ok.", "", "ok"},
        // The command line's rule: the last dot of the '/' file-name part.
        NameCase{"ExtensionLastDot", Rule::ExtensionDot, "web/ok.v2.jpeg", "", "9"},
        NameCase{"ExtensionNone", Rule::ExtensionDot, "web/ok", "", "none"},
        NameCase{"ExtensionNotInFolder", Rule::ExtensionDot, "web.d/ok", "", "none"},
        NameCase{"ExtensionLeadingDot", Rule::ExtensionDot, "web/.jpg", "", "4"},
        NameCase{"ExtensionBackslashIsAName", Rule::ExtensionDot, "a.b\\ok", "", "1"},
        // The batch rule: the last dot, but a leading dot is part of the name.
        NameCase{"StemLastDot", Rule::Stem, "designs/a.b.tl2", "", "a.b"},
        NameCase{"StemNoDot", Rule::Stem, "designs/button", "", "button"},
        NameCase{"StemHidden", Rule::Stem, "designs/.tl2", "", ".tl2"},
        NameCase{"StemHiddenWithExtension", Rule::Stem, ".hidden.tl2", "", ".hidden"},
        NameCase{"StemDottedFolder", Rule::Stem, "a.d/button", "", "button"},
        // The names made from them.
        NameCase{"ExportNameReplacesExtension", Rule::ExportName, "C:\\pics\\ok.bmp", ".jpg",
                 "C:\\pics\\ok.jpg"},
        NameCase{"ExportNameAddsExtension", Rule::ExportName, "/tmp/button", ".bmp",
                 "/tmp/button.bmp"},
        // The program's own filters keep the whole name and replace a picture extension.
        NameCase{"KeptAppendsToDottedName", Rule::KeptExportName, "/pics/my.new.button", ".png",
                 "/pics/my.new.button.png"},
        NameCase{"KeptReplacesJpg", Rule::KeptExportName, "/pics/my.v2.jpg", ".png",
                 "/pics/my.v2.png"},
        NameCase{"KeptReplacesAnyCase", Rule::KeptExportName, "ok.JPEG", ".png", "ok.png"},
        NameCase{"KeptReplacesBmp", Rule::KeptExportName, "ok.bmp", ".png", "ok.png"},
        NameCase{"KeptKeepsPng", Rule::KeptExportName, "ok.png", ".png", "ok.png"},
        NameCase{"KeptKeepsOtherExtension", Rule::KeptExportName, "button.tl2", ".png",
                 "button.tl2.png"},
        NameCase{"KeptNoExtension", Rule::KeptExportName, "C:\\my.pics\\button", ".png",
                 "C:\\my.pics\\button.png"},
        NameCase{"KeptDotInFolderOnly", Rule::KeptExportName, "a.jpg/button", ".png",
                 "a.jpg/button.png"},
        // A file-name part starting with a dot is refused, whichever rule would follow.
        NameCase{"HiddenRefused", Rule::HiddenExportName, "/tmp/.hidden", "",
                 "The file name \".hidden\" starts with a dot, which would leave the picture "
                 "without a name; choose a name that does not start with a dot. Nothing was "
                 "exported"},
        NameCase{"HiddenWithExtensionRefused", Rule::HiddenExportName, "C:\\pics\\.png", "",
                 "The file name \".png\" starts with a dot, which would leave the picture "
                 "without a name; choose a name that does not start with a dot. Nothing was "
                 "exported"},
        NameCase{"EmptyNameRefused", Rule::HiddenExportName, "/tmp/", "",
                 "The export needs a file name; nothing was exported"},
        NameCase{"DottedFolderAccepted", Rule::HiddenExportName, "/tmp/.cache/ok", "", "accepted"},
        NameCase{"InnerDotAccepted", Rule::HiddenExportName, "my.new.button", "", "accepted"},
        NameCase{"PressedNameBeforeExtension", Rule::PressedName, "C:\\pics\\ok.bmp", ".bmp",
                 "C:\\pics\\okpressed.bmp"},
        NameCase{"PressedNameShorterThanExtension", Rule::PressedName, "ab", ".jpg", "pressed.jpg"},
        NameCase{"PressedOutputKeepsOwnExtension", Rule::PressedOutputName, "web/ok.jpeg", "",
                 "web/okpressed.jpeg"},
        NameCase{"PressedOutputLastDot", Rule::PressedOutputName, "ok.v2.png", "",
                 "ok.v2pressed.png"},
        NameCase{"PressedOutputWithoutExtension", Rule::PressedOutputName, "web.d/ok", "",
                 "web.d/okpressed"},
        NameCase{"JoinAddsSlash", Rule::Join, "/home/user", "tessaly2.opt",
                 "/home/user/tessaly2.opt"},
        NameCase{"JoinKeepsOneSlash", Rule::Join, "/home/user/", "tessaly2.opt",
                 "/home/user/tessaly2.opt"},
        NameCase{"JoinRoot", Rule::Join, "/", "tessaly2.opt", "/tessaly2.opt"},
        NameCase{"JoinEmptyFolder", Rule::Join, "", "tessaly2.opt", "tessaly2.opt"},
        NameCase{"BatchOutput", Rule::BatchOutputName, "out", "designs/a.b.tl2", "out/a.b.png"},
        NameCase{"BatchOutputFolderWithSlash", Rule::BatchOutputName, "out/", "ok.tl2",
                 "out/ok.png"},
        NameCase{"BatchOutputHidden", Rule::BatchOutputName, "out", "d/.tl2", "out/.tl2.png"},
        // A caption table's row: its name before OUTPUT's last extension, in its folder.
        NameCase{"RowOutput", Rule::RowOutputName, "web.v2/ui.v1.png", "ok", "web.v2/ui.v1-ok.png"},
        NameCase{"RowOutputNoExtension", Rule::RowOutputName, "web.v2/ui", "ok", "web.v2/ui-ok"}),
    [](const ::testing::TestParamInfo<NameCase>& paramInfo) { return paramInfo.param.name; });

} // namespace
} // namespace tessaly
