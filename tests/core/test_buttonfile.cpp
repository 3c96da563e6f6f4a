#include "core/files/buttonfile.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "core/base/error.h"
#include "core/base/errortext.h"
#include "core/base/exactmath.h"
#include "core/files/designfields.h"

#include "support/testfiles.h"

namespace tessaly {
namespace {

using testing::readAll;
using testing::writeRaw;

namespace fs = std::filesystem;

/// The twenty lines a save right after start-up writes.
const std::vector<std::string> kStartupLines = {"80", "50",   "150",   "150", "150", "8", "70",
                                                "1",  "text", "Arial", "10",  "36",  "0", "0",
                                                "0",  "10",   "5",     "0",   "0",   "0"};

// The line end follows the last line too, so the start-up lines give 39 characters plus 20 times 2
// bytes, 79 in all. Cutting that to 77 bytes, as one read case does, removes exactly the final CR
// LF.
std::string join(const std::vector<std::string>& lines, const std::string& end = "\r\n") {
    std::string out;
    for (const std::string& line : lines) {
        out += line + end;
    }
    return out;
}

/// The start-up file with line k (1-based) replaced.
std::string startupWith(int k, const std::string& value) {
    // Works on a copy, so the shared lines stay as they are for the other cases. at() makes a k
    // outside 1 to 20 throw instead of writing past the vector.
    std::vector<std::string> lines = kStartupLines;
    lines.at(k - 1) = value;
    return join(lines);
}

/// A design unlike anything in the files below, so that kept fields show.
ButtonDesign previousDesign() {
    // A field that the reader wrongly leaves alone, or wrongly fills, shows up because these
    // values differ from the start-up ones: width 123 against 80, for instance, or the three font
    // flags 1 against 0. Keep that difference when adding a field or changing a value here.
    ButtonDesign d;
    d.buttonwidth = 123;
    d.buttonheight = 77;
    d.red = 1;
    d.green = 2;
    d.blue = 3;
    d.depth = 4;
    d.light = 5;
    d.buttontext = "previous";
    d.fontname = "Previous Face";
    d.textwidth = 6;
    d.textheight = 7;
    d.textred = 8;
    d.textgreen = 9;
    d.textblue = 10;
    d.texthorz = 11;
    d.textvert = 12;
    d.fontbold = 1;
    d.fontitalic = 1;
    d.fontunderline = 1;
    return d;
}

/// Copies fields 1..k of `from` (file line numbers, the caption switch being line 8 and
/// not a field) into `into`: the state a failure on line k + 1 leaves.
ButtonDesign linesApplied(const ButtonDesign& from, ButtonDesign into, int k) {
    // Because `into` is passed by value, the caller's design is untouched. With k = 0 the loop
    // does not run and `into` comes back as it was; with k = 2 just width and height are taken
    // over.
    for (int line = 1; line <= k; ++line) {
        const DesignFields::Row* row = DesignFields::ofLine(line);
        if (row == nullptr) {
            continue; // the caption switch
        }
        // Numbers go through the row's get and set, while texts are reached through a pointer to
        // member, so this code needs no list of fields of its own.
        if (row->numeric()) {
            row->set(into, row->get(from));
        } else {
            into.*row->text = from.*row->text;
        }
    }
    return into;
}

/// The design every field of which reads as 0 or empty from line `from` on.
ButtonDesign zeroFrom(ButtonDesign d, int from) {
    ButtonDesign zero;
    for (const DesignFields::Row& row : DesignFields::all()) {
        if (row.extended()) {
            continue; // a file without extended lines gives their defaults
        }
        if (row.numeric()) {
            row.set(zero, 0);
        } else {
            (zero.*row.text).clear();
        }
    }
    ButtonDesign result = linesApplied(d, zero, from - 1);
    return result;
}

// One row of the read table. `expected` is the design after the read whether or not it failed,
// since a failing read keeps the lines it had already applied.
struct ReadCase {
    std::string name;
    std::string bytes;
    ButtonDesign expected;
    std::string error;                 ///< empty: the read succeeds
    std::vector<bool> captionSwitches; ///< hook calls, in order
};

// GoogleTest finds this overload through the type's namespace, so it must stay beside the struct.
// It prints the case name instead of the whole record, whose bytes hold control characters and
// long lines.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

// Changes a copy and returns it, so a shared constant such as kStart can be written with one or
// two fields altered inside a table row.
ButtonDesign with(ButtonDesign d, const std::function<void(ButtonDesign&)>& change) {
    change(d);
    return d;
}

const std::string kInvalid = "Ungültige numerische Eingabe";
// Each read test starts from this same design, so a case whose first line is refused can simply
// expect kPrev.
const ButtonDesign kPrev = previousDesign();
const ButtonDesign kStart = ButtonDesign::startup();

/// The state a failure on line k leaves when the file otherwise holds `file`'s values.
ButtonDesign failedAt(int k, const ButtonDesign& file = kStart) {
    // Line k itself is not applied, even when its number was well formed and merely out of range.
    // failedAt(2) therefore has the file's width 80 and the previous height 77, and failedAt(1)
    // equals kPrev.
    return linesApplied(file, kPrev, k - 1);
}

std::vector<ReadCase> readCases() {
    // A number may follow blanks, control bytes or empty lines and ends at the next blank or
    // control byte; the rest of its line is skipped. So "80 abc 12" reads as 80, while "80abc" is
    // refused. "$" starts hexadecimal digits, of which eight may be significant, and they fill the
    // 32 bits directly: $FFFFFFFF is -1. A sign before "$" is refused, as is a decimal outside the
    // 32-bit range.
    std::vector<ReadCase> cases = {
        {"StartupFile", join(kStartupLines), kStart, "", {true}},
        {"HexWidth", startupWith(1, "$50"), kStart, "", {true}},
        {"PlusSign", startupWith(1, "+80"), kStart, "", {true}},
        {"LeadingZeros", startupWith(1, "0080"), kStart, "", {true}},
        {"GarbageAfterBlank", startupWith(1, "80 abc 12"), kStart, "", {true}},
        {"GarbageAfterTab", startupWith(1, "80\tx"), kStart, "", {true}},
        {"ControlBytesBefore", startupWith(1, std::string("\t\x01\x1f 80", 6)), kStart, "", {true}},
        {"LettersAfterDigits", startupWith(1, "80abc"), kPrev, kInvalid, {}},
        {"CStyleHex", startupWith(1, "0x50"), kPrev, kInvalid, {}},
        {"LoneMinus", startupWith(1, "-"), kPrev, kInvalid, {}},
        {"LonePlus", startupWith(1, "+"), kPrev, kInvalid, {}},
        {"LoneDollar", startupWith(1, "$"), kPrev, kInvalid, {}},
        {"SignedHex", startupWith(3, "-$10"), failedAt(3), kInvalid, {}},
        {"DoubleSign", startupWith(3, "--1"), failedAt(3), kInvalid, {}},
        {"HexLowerCase",
         startupWith(3, "$ff"),
         with(kStart, [](auto& d) { d.red = 255; }),
         "",
         {true}},
        {"HexAllOnesIsMinusOne",
         startupWith(16, "$FFFFFFFF"),
         with(kStart, [](auto& d) { d.texthorz = -1; }),
         "",
         {true}},
        {"HexEightSignificantAfterZeros",
         startupWith(3, "$000000007FFFFFFF"),
         with(kStart, [](auto& d) { d.red = 2147483647; }),
         "",
         {true}},
        {"HexNineSignificant", startupWith(3, "$100000000"), failedAt(3), kInvalid, {}},
        {"HexBadDigit", startupWith(3, "$1G"), failedAt(3), kInvalid, {}},
        {"LargestDecimal",
         startupWith(3, "2147483647"),
         with(kStart, [](auto& d) { d.red = 2147483647; }),
         "",
         {true}},
        {"SmallestDecimal",
         startupWith(4, "-2147483648"),
         with(kStart, [](auto& d) { d.green = INT32_MIN; }),
         "",
         {true}},
        {"DecimalAboveRange", startupWith(3, "2147483648"), failedAt(3), kInvalid, {}},
        {"DecimalBelowRange", startupWith(4, "-2147483649"), failedAt(4), kInvalid, {}},
        {"MinusZero", startupWith(3, "-0"), with(kStart, [](auto& d) { d.red = 0; }), "", {true}},
        // Only 32 bytes of a token are converted; the rest of the line is skipped.
        {"ThirtyTwoZerosThen80",
         startupWith(3, std::string(32, '0') + "80"),
         with(kStart, [](auto& d) { d.red = 0; }),
         "",
         {true}},
        {"ThirtyTwoByteNumber",
         startupWith(3, std::string(30, '0') + "99"),
         with(kStart, [](auto& d) { d.red = 99; }),
         "",
         {true}},
        {"ThirtyThreeOnes", startupWith(3, std::string(33, '1')), failedAt(3), kInvalid, {}},
        {"EmptyLinesBeforeNumber",
         "80\r\n\r\n\r\n  \r\n" + join({kStartupLines.begin() + 1, kStartupLines.end()}),
         kStart,
         "",
         {true}},
        {"CarriageReturnOnly", join(kStartupLines, "\r"), kStart, "", {true}},
        {"NoLineEndAtTheEnd", join(kStartupLines).substr(0, 77), kStart, "", {true}},
        {"LinesAfterTwentiethIgnored",
         join(kStartupLines) + "garbage\r\n$$$\r\n",
         kStart,
         "",
         {true}},
        {"TextTakenWhole",
         startupWith(9, "  a\nb \t"),
         with(kStart, [](auto& d) { d.buttontext = "  a\nb \t"; }),
         "",
         {true}},
        {"LongTextsKeptWhole",
         startupWith(10, std::string(40, 'F')),
         with(kStart, [](auto& d) { d.fontname = std::string(40, 'F'); }),
         "",
         {true}},
        // An empty line before the caption is the caption; every later field takes the
        // line after its own, and "Arial" lands on the caption width.
        {"EmptyLineBeforeText",
         join({"80", "50", "150", "150", "150", "8", "70", "1", "", "text", "Arial", "10"}),
         with(failedAt(11),
              [](auto& d) {
                  // failedAt(11) puts the start-up caption and face in place, so both are replaced
                  // here by what the shifted lines gave. The hook has already run by then, hence
                  // the one call that the case expects.
                  d.buttontext = "";
                  d.fontname = "text";
              }),
         kInvalid,
         {true}},
        // LF alone is no line end: the first skip runs to the end, every later field reads
        // 0, and height 0 is refused, with the line ends named as the reason.
        {"LineFeedOnly", join(kStartupLines, "\n"), failedAt(2), kLfLineEnds, {}},
        // A width that really is 0 is told as such, LF or not.
        {"LineFeedOnlyWidthZero",
         startupWith(1, "0\n50"),
         kPrev,
         "Line 1: button width 0 is outside the allowed range 1 to 1000",
         {}},
        // In a CR LF file a lone LF is an ordinary byte: of the caption here, and of the
        // rest of line 1 below, where the refused height keeps its own text.
        {"LineFeedBeforeCrLf",
         join({"80\nx", "0"}),
         failedAt(2),
         "Line 2: button height 0 is outside the allowed range 1 to 1000",
         {}},
        {"LineFeedInsideText",
         startupWith(9, "a\nb") + "\n",
         with(kStart, [](auto& d) { d.buttontext = "a\nb"; }),
         "",
         {true}},
        {"CtrlZInCaption",
         startupWith(9, "te\x1axt"),
         with(zeroFrom(kStart, 10), [](auto& d) { d.buttontext = "te"; }),
         "",
         {true}},
        {"CtrlZBeforeEverything",
         "\x1a" + join(kStartupLines),
         kPrev,
         "Line 1: button width 0 is outside the allowed range 1 to 1000",
         {}},
        {"EmptyFile",
         "",
         kPrev,
         "Line 1: button width 0 is outside the allowed range 1 to 1000",
         {}},
        {"SevenLines",
         join({kStartupLines.begin(), kStartupLines.begin() + 7}),
         zeroFrom(kStart, 8),
         "",
         {false}},
        {"CaptionSwitchOff", startupWith(8, "0"), kStart, "", {false}},
        {"CaptionSwitchTwoIsOff", startupWith(8, "2"), kStart, "", {false}},
        {"CaptionSwitch257IsOn", startupWith(8, "257"), kStart, "", {true}},
        {"ColourLowByte300",
         startupWith(13, "300"),
         with(kStart, [](auto& d) { d.textred = 44; }),
         "",
         {true}},
        {"ColourLowByteMinusOne",
         startupWith(14, "-1"),
         with(kStart, [](auto& d) { d.textgreen = 255; }),
         "",
         {true}},
        {"ColourLowByte256",
         startupWith(15, "256"),
         with(kStart, [](auto& d) { d.textblue = 0; }),
         "",
         {true}},
        {"FlagTwoIsOff", startupWith(18, "2"), kStart, "", {true}},
        {"Flag257IsOn",
         startupWith(19, "257"),
         with(kStart, [](auto& d) { d.fontitalic = 1; }),
         "",
         {true}},
        {"FlagMinus255IsOn",
         startupWith(20, "-255"),
         with(kStart, [](auto& d) { d.fontunderline = 1; }),
         "",
         {true}},
        // Beyond the sliders but kept as read.
        {"BeyondSliders",
         join({"250", "50", "300", "-7", "150", "30",  "150",  "1", "text", "Arial",
               "10",  "36", "0",   "0",  "0",   "150", "-150", "1", "0",    "1"}),
         with(kStart,
              [](auto& d) {
                  // Height 50 and blue 150 are also in the file but equal the start-up values, so
                  // they need no change here. The width of 250 passes because the reader's range
                  // for it goes up to 1000.
                  d.buttonwidth = 250;
                  d.red = 300;
                  d.green = -7;
                  d.depth = 30;
                  d.light = 150;
                  d.texthorz = 150;
                  d.textvert = -150;
                  d.fontbold = 1;
                  d.fontunderline = 1;
              }),
         "",
         {true}},
        {"SmallestWidth",
         startupWith(1, "1"),
         with(kStart, [](auto& d) { d.buttonwidth = 1; }),
         "",
         {true}},
        {"LargestHeight",
         startupWith(2, "1000"),
         with(kStart, [](auto& d) { d.buttonheight = 1000; }),
         "",
         {true}},
        {"WidthZero",
         startupWith(1, "0"),
         kPrev,
         "Line 1: button width 0 is outside the allowed range 1 to 1000",
         {}},
        {"WidthNegative",
         startupWith(1, "-1"),
         kPrev,
         "Line 1: button width -1 is outside the allowed range 1 to 1000",
         {}},
        {"WidthAbsurd",
         startupWith(1, "$7FFFFFFF"),
         kPrev,
         "Line 1: button width 2147483647 is outside the allowed range 1 to 1000",
         {}},
        {"HeightAboveBound",
         startupWith(2, "1001"),
         failedAt(2),
         "Line 2: button height 1001 is outside the allowed range 1 to 1000",
         {}},
        {"DepthAtLowerBound",
         startupWith(6, "-21474836"),
         with(kStart, [](auto& d) { d.depth = -21474836; }),
         "",
         {true}},
        {"DepthAtUpperBound",
         startupWith(6, "21474836"),
         with(kStart, [](auto& d) { d.depth = 21474836; }),
         "",
         {true}},
        {"DepthZero", startupWith(6, "0"), with(kStart, [](auto& d) { d.depth = 0; }), "", {true}},
        {"DepthBeyondBound",
         startupWith(6, "21474837"),
         failedAt(6),
         "Line 6: depth 21474837 is outside the allowed range -21474836 to 21474836",
         {}},
        {"DepthBelowBound",
         startupWith(6, "-2147483648"),
         failedAt(6),
         "Line 6: depth -2147483648 is outside the allowed range -21474836 to 21474836",
         {}},
        {"CaptionWidthZero",
         startupWith(11, "0"),
         with(kStart, [](auto& d) { d.textwidth = 0; }),
         "",
         {true}},
        // The caption sizes take every 32-bit value.
        {"CaptionWidthLargest",
         startupWith(11, "2147483647"),
         with(kStart, [](auto& d) { d.textwidth = INT32_MAX; }),
         "",
         {true}},
        {"CaptionWidthSmallest",
         startupWith(11, "-2147483648"),
         with(kStart, [](auto& d) { d.textwidth = INT32_MIN; }),
         "",
         {true}},
        {"CaptionHeightLargest",
         startupWith(12, "$7FFFFFFF"),
         with(kStart, [](auto& d) { d.textheight = INT32_MAX; }),
         "",
         {true}},
        {"CaptionHeightSmallest",
         startupWith(12, "$80000000"),
         with(kStart, [](auto& d) { d.textheight = INT32_MIN; }),
         "",
         {true}},
    };
    // A malformed number on every number line k: lines 1..k-1 applied, the rest kept.
    for (int k = 1; k <= 20; ++k) {
        // "1x" would be accepted here as an ordinary caption or face name, and the case would
        // expect an error that never comes.
        if (k == 9 || k == 10) {
            continue; // text lines take anything
        }
        cases.push_back({"MalformedLine" + std::to_string(k), startupWith(k, "1x"), failedAt(k),
                         kInvalid, k > 8 ? std::vector<bool>{true} : std::vector<bool>{}});
    }
    return cases;
}

class ButtonFileRead : public ::testing::TestWithParam<ReadCase> {};

// Runs one table row against read() and checks what it threw, what it left in the design and which
// hook calls it made. `error` stays empty if nothing is thrown, which is how the table marks
// success.
TEST_P(ButtonFileRead, GivesDesignAndError) {
    const ReadCase& c = GetParam();
    ButtonDesign design = previousDesign();
    std::vector<bool> switches;
    std::string error;
    bool captionOn = false;
    try {
        // `design` is filled in place, so after an exception it still holds the lines applied so
        // far. That partial state is compared below just like a successful result.
        captionOn = ButtonFile::read(c.bytes, design, [&](bool on) { switches.push_back(on); });
    } catch (const Error& e) {
        error = e.text();
    }
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(design, c.expected);
    EXPECT_EQ(switches, c.captionSwitches);
    // A successful read calls the hook exactly once and returns the same switch value. The size is
    // asserted first because front() on an empty vector is undefined.
    if (c.error.empty()) {
        ASSERT_EQ(switches.size(), 1u);
        EXPECT_EQ(captionOn, switches.front());
    }
}

// The case name becomes the last part of the test name, so names in the table must be unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, ButtonFileRead, ::testing::ValuesIn(readCases()),
                         [](const ::testing::TestParamInfo<ReadCase>& paramInfo) {
                             return paramInfo.param.name;
                         });

TEST(ButtonFileReadHook, RunsAfterLineSevenAndBeforeLineNine) {
    // The window's caption handler sees lines 1..7 and sets its own caption; line 9
    // then replaces it.
    ButtonDesign design = previousDesign();
    // A separate copy is needed because `design` goes on changing after the hook returns. If the
    // hook never ran, this would stay a default design and the comparison after the read would
    // fail.
    ButtonDesign seen;
    ButtonFile::read(startupWith(9, "from file"), design, [&](bool on) {
        EXPECT_TRUE(on);
        seen = design;
        design.buttontext = "text";
    });
    EXPECT_EQ(seen, linesApplied(kStart, kPrev, 7));
    EXPECT_EQ(design.buttontext, "from file");
}

// Comparing the bytes, and not a design read back, pins down the line order, the CR LF ends and
// the one after the last line.
TEST(ButtonFileWrite, StartupDesignGivesThe79ByteFile) {
    const std::string bytes = ButtonFile::serialize(ButtonDesign::startup(), true);
    EXPECT_EQ(bytes, join(kStartupLines));
    EXPECT_EQ(bytes.size(), 79u);
}

TEST(ButtonFileWrite, ValueForms) {
    ButtonDesign d = ButtonDesign::startup();
    d.red = -5;
    d.textred = 255;
    d.fontbold = 2; // not 1: written as off
    d.fontitalic = 1;
    d.buttontext = "";
    d.fontname = " Face ";
    const std::string bytes = ButtonFile::serialize(d, false);
    EXPECT_EQ(bytes, join({"80", "50", "-5",  "150", "150", "8",  "70", "0", "",  " Face ",
                           "10", "36", "255", "0",   "0",   "10", "5",  "0", "1", "0"}));
}

// A CR would end the text's line early and shift the later fields, and byte 0x1A would end the
// file for the reader. Caption and face are tried separately, so a check that covers just one of
// them fails here.
TEST(ButtonFileWrite, RefusesTextsTheFileCannotHold) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a\rb", ""}, {"a\x1a", ""}, {"", "Face\r"}, {"", "\x1a"}};
    for (const auto& [caption, face] : cases) {
        ButtonDesign d;
        d.buttontext = caption;
        d.fontname = face;
        EXPECT_THROW(ButtonFile::serialize(d, true), Error) << caption << face;
    }
}

// --- Texts outside Windows-1252 ----------------------------------------------------------

/// A caption and a face name, and the lines the file holds for them: line 9, line 10 and
/// what follows the twenty lines.
struct TextCase {
    const char* name;
    std::string caption;
    std::string face;
    std::string line9;
    std::string line10;
    std::string after;
};

TEST(ButtonFileUnicodeText, WindowsFormOnTheClassicLineAndTheWholeTextAfter) {
    const std::vector<TextCase> cases = {
        // Every character in Windows-1252: the classic bytes and nothing more.
        {"Windows1252", "Weiter \u00bb \u20ac", "Arial", "Weiter \xbb \x80", "Arial", ""},
        {"Cyrillic", "\u041a\u0443\u043f\u0438\u0442\u044c", "Arial", "??????", "Arial",
         "caption=\u041a\u0443\u043f\u0438\u0442\u044c\r\n"},
        // One "?" per character, an emoji included; the characters that have a form stay.
        {"Mixed", "OK \U0001F44D \u00e9\u0100", "Arial", "OK ? \xe9?", "Arial",
         "caption=OK \U0001F44D \u00e9\u0100\r\n"},
        {"Face", "text", "\u5fae\u8f6f\u96c5\u9ed1", "text", "????",
         "font=\u5fae\u8f6f\u96c5\u9ed1\r\n"},
        {"Both", "\u8cfc\u5165", "Noto \u0426", "??", "Noto ?",
         "caption=\u8cfc\u5165\r\nfont=Noto \u0426\r\n"},
    };
    // Goes both ways for each case: the exact bytes are checked first, then those bytes must give
    // back the same design. Without the first check, a writer and reader that share a mistake
    // would pass.
    for (const TextCase& c : cases) {
        ButtonDesign d = ButtonDesign::startup();
        d.buttontext = c.caption;
        d.fontname = c.face;
        std::vector<std::string> lines = kStartupLines;
        lines[8] = c.line9;
        lines[9] = c.line10;
        const std::string bytes = ButtonFile::serialize(d, true);
        EXPECT_EQ(bytes, join(lines) + c.after) << c.name;
        ButtonDesign back = previousDesign();
        ButtonFile::ReadNotes notes;
        // A leftover entry from an earlier read must be gone afterwards, so read() has to clear
        // the notes it is given as well as add to them. The empty hook passed below shows that a
        // caller may leave the hook out.
        notes.dropped = {"stale"};
        EXPECT_TRUE(ButtonFile::read(bytes, back, {}, &notes)) << c.name;
        EXPECT_EQ(back, d) << c.name;
        EXPECT_TRUE(notes.empty()) << c.name;
    }
}

// Byte 0xFF occurs nowhere in valid UTF-8, so this caption has no characters that could be
// written.
TEST(ButtonFileUnicodeText, RefusesACaptionThatIsNotUtf8) {
    ButtonDesign d;
    d.buttontext = "a\xff";
    EXPECT_THROW(ButtonFile::serialize(d, true), Error);
}

/// A file's lines 9 and 10, what follows line 20, and what the read gives.
struct Utf8ReadCase {
    const char* name;
    std::string line9;
    std::string line10;
    std::string after;
    std::string caption;
    std::string face;
    std::vector<std::string> dropped; ///< the texts the reader gives, or the error
    // When set, the one entry in `dropped` is the expected error text, and `caption` and `face`
    // are not looked at.
    bool fails = false;
};

TEST(ButtonFileUnicodeText, ClassicLineWinsWhenItNoLongerMatches) {
    const std::string buy = "\u041a\u0443\u043f\u0438\u0442\u044c";
    // The error cases name the file line, the byte's position counted from 1 and its value. In
    // "ab", 0xC3, "(" the third byte needs a continuation byte after it and gets "(". The bytes ED
    // A0 80 would encode a surrogate, which UTF-8 forbids, so the fault is already at byte 1.
    const std::vector<Utf8ReadCase> cases = {
        {"Matches", "??????", "Arial", "caption=" + buy + "\r\n", buy, "Arial", {}},
        // Windows-1252 bytes on the classic line come back as their characters.
        {"ClassicBytes", "\xe4\x80\x81", "Arial", "", "\u00e4\u20ac\u0081", "Arial", {}},
        {"CaptionEditedByAnOlderProgram",
         "Buy",
         "Arial",
         "caption=" + buy + "\r\n",
         "Buy",
         "Arial",
         {droppedUtf8LineText(9, "caption", "caption")}},
        {"FaceEditedByAnOlderProgram",
         "text",
         "Arial",
         "font=\u5fae\u8f6f\r\n",
         "text",
         "Arial",
         {droppedUtf8LineText(10, "font", "font name")}},
        // The caption switched off by an older program empties line 9.
        {"CaptionRemoved",
         "",
         "Arial",
         "caption=" + buy + "\r\n",
         "",
         "Arial",
         {droppedUtf8LineText(9, "caption", "caption")}},
        {"NotUtf8",
         "??",
         "Arial",
         "light-position=top\r\ncaption=ab\xc3(\r\n",
         "",
         "",
         {malformedUtf8LineText(22, "caption", 3, 0xC3)},
         true},
        {"Surrogate",
         "?",
         "Arial",
         "font=\xed\xa0\x80\r\n",
         "",
         "",
         {malformedUtf8LineText(21, "font", 1, 0xED)},
         true},
    };
    for (const Utf8ReadCase& c : cases) {
        std::vector<std::string> lines = kStartupLines;
        lines[8] = c.line9;
        lines[9] = c.line10;
        ButtonDesign back = previousDesign();
        ButtonFile::ReadNotes notes;
        if (c.fails) {
            try {
                ButtonFile::read(join(lines) + c.after, back, {}, &notes);
                ADD_FAILURE() << c.name << " was read";
            } catch (const Error& e) {
                EXPECT_EQ(std::vector<std::string>{e.text()}, c.dropped) << c.name;
            }
            continue;
        }
        ButtonFile::read(join(lines) + c.after, back, {}, &notes);
        EXPECT_EQ(back.buttontext, c.caption) << c.name;
        EXPECT_EQ(back.fontname, c.face) << c.name;
        EXPECT_EQ(notes.dropped, c.dropped) << c.name;
        // texts() must give the same list as `dropped`, so these files cause no other kind of
        // note.
        EXPECT_EQ(notes.texts(), c.dropped) << c.name;
    }
}

// The two extra lines come in a fixed order, language first. The refused tags show the limits of
// the check: an underscore, a hyphen at either end, a first part of one or four letters, and a
// part of thirteen letters.
TEST(ButtonFileUnicodeText, CaptionLanguageAndPlacement) {
    ButtonDesign d = ButtonDesign::startup();
    d.captionlanguage = "zh-Hans";
    d.captionplacement = CaptionPlacement::Measured;
    const std::string bytes = ButtonFile::serialize(d, true);
    EXPECT_EQ(bytes,
              join(kStartupLines) + "caption-language=zh-Hans\r\ncaption-placement=measured\r\n");
    ButtonDesign back = previousDesign();
    ButtonFile::read(bytes, back);
    EXPECT_EQ(back, d);
    // The bad tag stands on the first line after the twenty, hence 21 in the expected text. `back`
    // may be left changed by a failed read, which does no harm because just the error is checked
    // from here on.
    for (const std::string bad : {"zh_Hans", "-ja", "ja-", "x", "abcd", "ja-toolongsubtag"}) {
        try {
            ButtonFile::read(join(kStartupLines) + "caption-language=" + bad + "\r\n", back);
            ADD_FAILURE() << bad << " was read";
        } catch (const Error& e) {
            EXPECT_EQ(e.text(), badValueText(21, "caption-language", bad,
                                             "a language tag such as ja, zh-Hans or sr"));
        }
    }
}

/// Every design the sliders and check boxes can make, sampled with a fixed seed, plus
/// the corners of every range: save then open gives it back unchanged.
std::vector<std::pair<ButtonDesign, bool>> sliderDesigns() {
    // CR and 0x1A are left out because serialize() refuses them, while LF and a zero byte must
    // survive. The last caption needs its length of 8 given, since a string made from the bare
    // literal would stop after "nul".
    const std::vector<std::string> captions = {
        "", "text", " spaces around ", "\u00e4\u00f6\u00fc\u20ac\u00ff",
        // No Windows-1252 form: a UTF-8 line too.
        "\u041a\u0443\u043f\u0438\u0442\u044c", "\u8cfc\u5165", "\u0634\u0631\u0627\u0621",
        "OK \U0001F44D", std::string(200, 'W'), "line\nfeed", std::string("nul\0byte", 8)};
    const std::vector<std::string> faces = {"Arial", "", "Liberation Serif", std::string(60, 'x'),
                                            "\u5fae\u8f6f\u96c5\u9ed1"};
    // The standard fixes the numbers this engine produces but not how uniform_int_distribution
    // maps them to a range. The sample therefore repeats with one standard library and may differ
    // with another. Adding or moving a draw in the loop shifts the values that follow it.
    std::mt19937 random(20240601);
    auto in = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    std::vector<std::pair<ButtonDesign, bool>> designs;
    for (int i = 0; i < 3000; ++i) {
        // The first design takes the lower end of each range and the second the upper end. This is
        // why factors such as 255 * i give 0 and then 255 further down.
        const bool corner = i < 2;
        ButtonDesign d;
        d.buttonwidth = static_cast<uint32_t>(corner ? (i == 0 ? 10 : 200) : in(10, 200));
        d.buttonheight = static_cast<uint32_t>(corner ? (i == 0 ? 10 : 150) : in(10, 150));
        const int percent = corner ? (i == 0 ? 0 : 99) : in(0, 99);
        // Alternates between the two ways of turning a percentage into a depth, so designs made by
        // either one are saved and opened again.
        d.depth = i % 2 ? cappedDepthFromPercent(d.buttonwidth, d.buttonheight, percent)
                        : depthFromPercent(d.buttonheight, percent);
        d.red = corner ? 255 * i : in(0, 255);
        d.green = corner ? 255 * i : in(0, 255);
        d.blue = corner ? 255 * i : in(0, 255);
        d.light = corner ? 99 * i : in(0, 99);
        // The 11 captions and 5 faces have no common factor, so stepping through both lists
        // together brings up all 55 pairs, and does so many times over in 3000 designs.
        d.buttontext = captions[static_cast<std::size_t>(i) % captions.size()];
        d.fontname = faces[static_cast<std::size_t>(i) % faces.size()];
        d.textwidth = corner ? (i == 0 ? 2 : 100) : in(2, 100);
        d.textheight = corner ? (i == 0 ? 2 : 250) : in(2, 250);
        d.textred = static_cast<uint8_t>(corner ? 255 * i : in(0, 255));
        d.textgreen = static_cast<uint8_t>(corner ? 255 * i : in(0, 255));
        d.textblue = static_cast<uint8_t>(corner ? 255 * i : in(0, 255));
        d.texthorz = corner ? (i == 0 ? -99 : 99) : in(-99, 99);
        d.textvert = corner ? (i == 0 ? -99 : 99) : in(-99, 99);
        d.fontbold = static_cast<uint8_t>(corner ? i : in(0, 1));
        d.fontitalic = static_cast<uint8_t>(corner ? i : in(0, 1));
        d.fontunderline = static_cast<uint8_t>(corner ? i : in(0, 1));
        designs.emplace_back(d, corner ? i == 1 : in(0, 1) == 1);
    }
    return designs;
}

// Starts each read from the previous design, so a field missing from the file or the reader keeps
// a foreign value and is noticed. The assertions stop at the first difference and print the file
// that caused it.
TEST(ButtonFileRoundTrip, EverySliderDesignSurvives) {
    for (const auto& [design, captionOn] : sliderDesigns()) {
        ButtonDesign back = previousDesign();
        const bool switchBack = ButtonFile::read(ButtonFile::serialize(design, captionOn), back);
        ASSERT_EQ(back, design) << ButtonFile::serialize(design, captionOn);
        ASSERT_EQ(switchBack, captionOn);
    }
}

class ButtonFileDisk : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = testing::makeTempFolder("tessaly-buttonfile");
        // A failed assertion in SetUp keeps the test body from running, so the tests below can
        // rely on having a folder.
        ASSERT_FALSE(dir_.empty());
    }
    // Also removes the file that one test makes read-only, since deleting a file needs write
    // permission on its folder and not on the file.
    void TearDown() override { fs::remove_all(dir_); }
    std::string dir_;
};

TEST_F(ButtonFileDisk, SaveThenOpen) {
    const std::string path = dir_ + "/design.tl2";
    ButtonDesign design = ButtonDesign::startup();
    design.buttontext = std::string(100, 'c'); // longer than drawing uses: kept whole
    design.fontname = std::string(40, 'f');
    ButtonFile::save(path, design, true);
    ButtonDesign back = previousDesign();
    EXPECT_TRUE(ButtonFile::open(path, back));
    EXPECT_EQ(back, design);
}

TEST_F(ButtonFileDisk, OpenReadsUpToCtrlZ) {
    const std::string path = dir_ + "/cut.tl2";
    // The temporary stream is destroyed at the end of this statement, which writes out and closes
    // the file before it is opened below.
    std::ofstream(path, std::ios::binary) << startupWith(9, "te\x1axt");
    ButtonDesign back = previousDesign();
    EXPECT_TRUE(ButtonFile::open(path, back));
    EXPECT_EQ(back, with(zeroFrom(kStart, 10), [](auto& d) { d.buttontext = "te"; }));
}

// Three failures are told apart by their text: a missing file in an existing folder, a missing
// folder, and a path that is itself a folder. In each the design must be exactly as before and the
// hook must not have run.
TEST_F(ButtonFileDisk, OpenFailuresChangeNothing) {
    fs::create_directory(dir_ + "/folder.tl2");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {dir_ + "/missing.tl2", "Datei nicht gefunden"},
        {dir_ + "/nofolder/missing.tl2", "Ungültiger Dateiname"},
        {dir_ + "/folder.tl2", "Dateizugriff verweigert"},
    };
    for (const auto& [path, text] : cases) {
        ButtonDesign design = previousDesign();
        bool called = false;
        try {
            ButtonFile::open(path, design, [&](bool) { called = true; });
            ADD_FAILURE() << path << " opened";
        } catch (const Error& e) {
            EXPECT_EQ(e.text(), text) << path;
        }
        EXPECT_EQ(design, previousDesign()) << path;
        EXPECT_FALSE(called) << path;
    }
}

TEST_F(ButtonFileDisk, FailedSavesKeepThePreviousFile) {
    const std::string readOnly = dir_ + "/readonly.tl2";
    std::ofstream(readOnly, std::ios::binary) << join(kStartupLines);
    ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
    struct Case {
        std::string path;
        std::string text;
    };
    std::vector<Case> cases = {{readOnly, "Dateizugriff verweigert"},
                               {dir_ + "/nofolder/new.tl2", "Ungültiger Dateiname"}};
    // Writes to this device fail as if the disk were full, which tests a failure after the file
    // has been opened successfully. The case is left out where the device is missing or not
    // writable.
    if (::access("/dev/full", W_OK) == 0) {
        cases.push_back({"/dev/full", "I/O-Fehler 112"});
    }
    ButtonDesign design = ButtonDesign::startup();
    // Makes the new file differ from the one already on disk, which has width 80. If the failed
    // save did overwrite it, the comparison at the end would show it.
    design.buttonwidth = 200;
    for (const Case& c : cases) {
        try {
            ButtonFile::save(c.path, design, true);
            ADD_FAILURE() << c.path << " saved";
        } catch (const Error& e) {
            EXPECT_EQ(e.text(), c.text) << c.path;
        }
    }
    EXPECT_EQ(readAll(readOnly), join(kStartupLines));
    // A failed save must not create the missing folder on its way.
    EXPECT_FALSE(fs::exists(dir_ + "/nofolder"));
}

// The values agree with depth * 100 divided by half the height. For the start-up file that is 800
// / 25 = 32, and for depth -3 at height 80 it is -300 / 40 = -7.5, rounded to -8.
TEST(DepthPercentAfterOpening, DefinedForEveryAcceptedDepthAndHeight) {
    for (int32_t height = ButtonFile::kMinButtonSize; height <= ButtonFile::kMaxButtonSize;
         ++height) {
        // The two ends are enough, because a depth between them gives a smaller product in
        // magnitude.
        for (const int32_t depth : {-ButtonFile::kMaxDepth, ButtonFile::kMaxDepth}) {
            ASSERT_TRUE(percentFromDepth(depth, static_cast<uint32_t>(height)).has_value())
                << depth << "/" << height;
        }
    }
    // The bound is tight: one more leaves depth * 100 in 32 bits at every height.
    EXPECT_FALSE(percentFromDepth(ButtonFile::kMaxDepth + 1, 1000).has_value());
    // 21474837 * 100 is 2147483700, which is 53 above the largest 32-bit value; the negative
    // product is likewise below the smallest. The result is then empty and not clamped.
    EXPECT_FALSE(percentFromDepth(-ButtonFile::kMaxDepth - 1, 1000).has_value());
    // Height 1 doubles the product beyond 32 bits: held at the 32-bit ends.
    EXPECT_EQ(percentFromDepth(ButtonFile::kMaxDepth, 1), INT32_MAX);
    // A too large final quotient is clamped, unlike a too large product. At height 1, half the
    // height is 0.5, so 2147483600 becomes 4294967200 and is held at the limit; at height 2 the
    // divisor is 1 and the product comes through unchanged.
    EXPECT_EQ(percentFromDepth(-ButtonFile::kMaxDepth, 1), INT32_MIN);
    EXPECT_EQ(percentFromDepth(ButtonFile::kMaxDepth, 2), 2147483600);
    EXPECT_EQ(percentFromDepth(-3, 80), -8); // Round(-7.5), half to even
    EXPECT_EQ(percentFromDepth(8, 50), 32);  // the start-up file: the slider moves to 32
}

// --- Bounded reading -------------------------------------------------------------------

/// A case whose bytes are made only when it runs: some are as large as the read limit.
struct BoundedCase {
    std::string name;
    std::function<std::string()> bytes;
    // Also a function, because some expected designs hold a caption nearly as long as the limit.
    std::function<ButtonDesign()> expected;
    std::string error; ///< empty: the read succeeds
};

void PrintTo(const BoundedCase& c, std::ostream* os) {
    *os << c.name;
}

const std::size_t kLimit = ButtonFile::kMaxReadBytes;

/// The caption that makes the start-up file exactly `size` bytes long.
std::string captionForFileSize(std::size_t size) {
    // The other nineteen lines and all the line ends take 79 - 4 = 75 bytes, so a size of 100
    // gives a caption of 25. A size below 75 must not be passed: the unsigned subtraction would
    // wrap around to a huge length.
    const std::size_t rest = join(kStartupLines).size() - kStartupLines[8].size();
    return std::string(size - rest, 'c');
}

/// A design, made when the case runs.
std::function<ButtonDesign()> is(const ButtonDesign& d) {
    // The lambda holds its own copy, so a temporary such as failedAt(9) may be passed although the
    // case runs much later.
    return [d] { return d; };
}

std::vector<BoundedCase> boundedCases() {
    const std::string tooLong = designTooLongText(kLimit);
    // A line counts once its end has been found within the limit. "80 " followed by endless filler
    // therefore leaves the previous width in place, although the number itself was complete, and
    // an endless caption leaves the previous caption. Bytes after the twentieth line do not
    // matter, however many there are.
    return {
        {"JunkAfterTwentiethLineNeverRead",
         [] { return join(kStartupLines) + std::string(kLimit + 1, 'x'); }, is(kStart), ""},
        {"TwentyLinesEndExactlyAtTheLimit",
         [] { return startupWith(9, captionForFileSize(kLimit)); },
         [] { return with(kStart, [](auto& d) { d.buttontext = captionForFileSize(kLimit); }); },
         ""},
        {"BlanksWithoutEnd", [] { return std::string(kLimit + 1, '\0'); }, is(kPrev), tooLong},
        {"NumberLineWithoutEnd", [] { return "80 " + std::string(kLimit, 'x'); }, is(kPrev),
         tooLong},
        {"CaptionWithoutEnd",
         [] {
             // The first eight lines already take 33 bytes, so with a limit's worth of caption
             // after them the input passes the limit before any CR appears.
             return join({kStartupLines.begin(), kStartupLines.begin() + 8}) +
                    std::string(kLimit, 'c');
         },
         is(failedAt(9)), tooLong},
        // LF line ends repeated past the limit: the first skip never ends.
        {"LineFeedLinesWithoutEnd",
         [] {
             // Whole copies of the 59-byte LF version are added until the length is over the
             // limit. Stopping at or below it would let the reader reach the end of the input and
             // report the height instead.
             std::string bytes;
             while (bytes.size() <= kLimit) {
                 bytes += join(kStartupLines, "\n");
             }
             return bytes;
         },
         is(kPrev), tooLong},
        // One byte more than the limit: the twentieth line's LF is the byte beyond it.
        {"TwentyLinesOneByteBeyondTheLimit",
         [] { return startupWith(9, captionForFileSize(kLimit + 1)); },
         [] {
             return with(failedAt(20),
                         [](auto& d) { d.buttontext = captionForFileSize(kLimit + 1); });
         },
         tooLong},
    };
}

class ButtonFileBoundedRead : public ::testing::TestWithParam<BoundedCase> {};

TEST_P(ButtonFileBoundedRead, StopsAfterLineTwentyOrAtTheLimit) {
    const BoundedCase& c = GetParam();
    // Begins with the previous design so that a read stopped at the limit shows which lines it had
    // applied by then.
    ButtonDesign design = previousDesign();
    std::string error;
    try {
        ButtonFile::read(c.bytes(), design);
    } catch (const Error& e) {
        error = e.text();
    }
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(design, c.expected());
}

INSTANTIATE_TEST_SUITE_P(Table, ButtonFileBoundedRead, ::testing::ValuesIn(boundedCases()),
                         [](const ::testing::TestParamInfo<BoundedCase>& paramInfo) {
                             return paramInfo.param.name;
                         });

/// A reader's chunk, and what reading the counter itself adds to it.
constexpr uint64_t kChunkAndCounter = 64 * 1024 + 4096;

/// Bytes this process has read through read() and similar calls so far.
std::optional<uint64_t> bytesReadSoFar() {
    // Opened anew for each call, so that the counters are current. If the file cannot be opened,
    // the first extraction fails and the function returns no value, which callers must check
    // before using it.
    std::ifstream io("/proc/self/io");
    std::string key;
    uint64_t value = 0;
    // The lines have the form "name: number", so the key is read together with its colon. The
    // rchar counter includes bytes served from the system's cache, so the result does not depend
    // on whether the disk was touched.
    while (io >> key >> value) {
        if (key == "rchar:") {
            return value;
        }
    }
    return std::nullopt;
}

TEST_F(ButtonFileDisk, OpenReadsNoFurtherThanTheTwentiethLine) {
    // A design followed by a hole of 4 GiB: reading it all would take seconds and memory.
    const std::string path = dir_ + "/followed-by-junk.tl2";
    writeRaw(path, join(kStartupLines));
    // The 64-bit operand is needed because 4 shifted left by 30 is 4294967296, which does not fit
    // in 32 bits. Growing a file this way adds zeros without writing them, so it costs next to no
    // disk space where sparse files are supported.
    fs::resize_file(path, uint64_t{4} << 30);
    const auto before = bytesReadSoFar();
    // The byte count is the whole point of this test, so without the counter it is skipped and not
    // passed on the design comparison alone.
    if (!before) {
        GTEST_SKIP() << "no /proc/self/io to count the bytes read";
    }
    ButtonDesign design = previousDesign();
    EXPECT_TRUE(ButtonFile::open(path, design));
    EXPECT_EQ(design, kStart);
    // One chunk holds the whole design (and reading /proc/self/io counts too).
    EXPECT_LE(*bytesReadSoFar() - *before, kChunkAndCounter);
}

TEST_F(ButtonFileDisk, OpenOfAnEndlessFileFailsAfterTheLimitAndChangesNothing) {
    // A hole of 4 GiB reads as zeros, bytes the number reader skips without end.
    const std::string path = dir_ + "/hole.tl2";
    // resize_file needs an existing file, so an empty one is made first.
    writeRaw(path, "");
    fs::resize_file(path, uint64_t{4} << 30);
    const auto before = bytesReadSoFar();
    ButtonDesign design = previousDesign();
    bool called = false;
    try {
        ButtonFile::open(path, design, [&](bool) { called = true; });
        ADD_FAILURE() << "opened";
    } catch (const Error& e) {
        EXPECT_EQ(e.text(), designTooLongText(kLimit));
    }
    // The endless zeros all belong to the search for the first number, so the read fails before
    // any field is stored and before the hook could run.
    EXPECT_EQ(design, previousDesign());
    EXPECT_FALSE(called);
    // The error, the design and the hook have been checked by now, so a system without the counter
    // loses just this bound. The allowance is the limit plus one chunk, because the reader may
    // fetch a full chunk before it notices that the limit is passed.
    if (before) {
        EXPECT_LE(*bytesReadSoFar() - *before, kLimit + kChunkAndCounter);
    }
}

} // namespace
} // namespace tessaly
