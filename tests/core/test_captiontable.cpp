// The caption table reader: RFC 4180 CSV and a JSON object of captions, and the place
// every refusal names.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/files/captiontable.h"

namespace tessaly {
namespace {

using Rows = std::vector<std::vector<std::string>>; // name, then the captions

// Flattens a table into plain strings so that one comparison covers all rows and cells. Row and
// column order are kept and therefore checked too. Byte offsets are dropped, so a wrong position
// can't show up here; the refusal cases and the where() test look at those.
Rows rowsOf(const CaptionTable& table) {
    Rows rows;
    for (const CaptionTable::Row& row : table.rows()) {
        // The name goes in first, so caption column i lands in cell i + 1 wherever the file puts
        // its name column. With the header en,NAME,ja the expected row still begins with settings,
        // then the en caption, then the ja one.
        std::vector<std::string> cells{row.name.text};
        for (const CaptionTable::Cell& c : row.captions) {
            cells.push_back(c.text);
        }
        rows.push_back(cells);
    }
    return rows;
}

struct Accepted {
    // Becomes part of the gtest name, so it may hold only letters, digits and underscores and must
    // be unique within its instantiation. NameTwice can appear in both the Csv and the Json list
    // below because the instantiation prefix differs.
    const char* label;
    // Only a name handed to parse(), with nothing on disk behind it. Its extension goes with the
    // format in these cases; for the bare name "table" the bytes have to decide.
    std::string file;
    std::string bytes;
    std::vector<std::string> languages;
    Rows rows;
};

class CaptionTableAccepts : public testing::TestWithParam<Accepted> {};

TEST_P(CaptionTableAccepts, ReadsEveryField) {
    const Accepted& c = GetParam();
    // No try block is needed: if parse() throws for an input that should be accepted, gtest
    // reports the escaped exception as a failure of this case.
    const CaptionTable table = CaptionTable::parse(c.bytes, c.file);
    // Holds the titles of the caption columns in file order, without the name column. Titles are
    // trimmed, so "name , en" gives en, whereas a caption such as " OK " keeps its spaces.
    EXPECT_EQ(table.languages(), c.languages);
    EXPECT_EQ(rowsOf(table), c.rows);
}

// Inside quotes a doubled quote stands for one, and a comma or CR LF is kept as text. The byte
// order mark is a literal of its own because a hex escape takes in every hex digit that follows:
// written together, the e of "en" would be read as part of \xBF. The last case has a brace inside
// a caption, which must not make the table JSON, since only the start of the text counts.
INSTANTIATE_TEST_SUITE_P(
    Csv, CaptionTableAccepts,
    testing::Values(
        Accepted{"CrLf",
                 "ui.csv",
                 "name,en,de\r\nok,OK,OK\r\nquit,Quit,Beenden\r\n",
                 {"en", "de"},
                 {{"ok", "OK", "OK"}, {"quit", "Quit", "Beenden"}}},
        Accepted{"LfAndNoFinalLineEnd",
                 "ui.csv",
                 "name,en\nok,OK\nquit,Quit",
                 {"en"},
                 {{"ok", "OK"}, {"quit", "Quit"}}},
        Accepted{"QuotedCommaQuoteAndLineBreak",
                 "ui.csv",
                 "name,en\r\nsay,\"He said \"\"Hi, you\"\"\"\r\nwrap,\"two\r\nlines\"\r\n"
                 "empty,\"\"\r\n",
                 {"en"},
                 {{"say", "He said \"Hi, you\""}, {"wrap", "two\r\nlines"}, {"empty", ""}}},
        Accepted{"ByteOrderMarkAndNameNotFirst",
                 "ui.csv",
                 "\xEF\xBB\xBF"
                 "en,NAME,ja\r\nSettings,settings,\xE8\xA8\xAD\xE5\xAE\x9A\r\n",
                 {"en", "ja"},
                 {{"settings", "Settings", "\xE8\xA8\xAD\xE5\xAE\x9A"}}},
        Accepted{"BlankLinesAndSpacedTitles",
                 "ui.csv",
                 "name , en\n\nok,OK\n\n",
                 {"en"},
                 {{"ok", "OK"}}},
        Accepted{"CaptionSpacesKept", "ui.csv", "name,en\nok, OK \n", {"en"}, {{"ok", " OK "}}},
        Accepted{"ContentDecidesWithoutExtension",
                 "table",
                 "name,en\nok,{OK}\n",
                 {"en"},
                 {{"ok", "{OK}"}}}),
    [](const testing::TestParamInfo<Accepted>& paramInfo) { return paramInfo.param.label; });

INSTANTIATE_TEST_SUITE_P(
    Json, CaptionTableAccepts,
    testing::Values(Accepted{"Object",
                             "ui.json",
                             "{\"ok\": \"OK\", \"quit\": \"Quit\"}",
                             {},
                             {{"ok", "OK"}, {"quit", "Quit"}}},
                    Accepted{"EscapesAndPairs",
                             "ui.json",
                             "\n{ \"a\\u00e9\" : \"\\\"\\\\\\/\\t\\ud83d\\udc4d\" }\n",
                             {},
                             {{"a\xC3\xA9", "\"\\/\t\xF0\x9F\x91\x8D"}}},
                    Accepted{"ByteOrderMarkAndNoExtension",
                             "table",
                             "\xEF\xBB\xBF  {\"ok\":\"\"}",
                             {},
                             {{"ok", ""}}}),
    [](const testing::TestParamInfo<Accepted>& paramInfo) { return paramInfo.param.label; });

struct Refused {
    const char* label;
    // Also the start of the expected message, so text has to begin with the same name.
    std::string file;
    std::string bytes;
    std::string text;  ///< the whole message
    bool name = false; ///< a NameError
};

class CaptionTableRefuses : public testing::TestWithParam<Refused> {};

TEST_P(CaptionTableRefuses, NamesTheLineAndColumn) {
    const Refused& c = GetParam();
    try {
        // The result is dropped because only the exception matters. If nothing is thrown, FAIL()
        // on the next line ends the case.
        CaptionTable::parse(c.bytes, c.file);
        FAIL() << "accepted";
    } catch (const CaptionTable::NameError& e) {
        // Handlers are tried in order, so the more specific NameError has to be caught before
        // Error. Each handler then checks the flag, which tells a bad name apart from a malformed
        // table even where the message text is right.
        EXPECT_TRUE(c.name) << e.what();
        // Compares the whole message, so a change to its wording, line or column has to be made in
        // the lists below as well.
        EXPECT_EQ(e.what(), c.text);
    } catch (const Error& e) {
        EXPECT_FALSE(c.name) << e.what();
        EXPECT_EQ(e.what(), c.text);
    }
}

// Columns count from 1 and point at the offending character where there is one: in ok,"OK"x the x
// is column 8. A ragged row is reported at its first column, and a missing closing quote at the
// opening one. A slash in a plain name is located exactly (column 3 of ../up), but the tab in a
// quoted name is reported at the field's start. Literals with a NUL inside need an explicit
// length, or the string would end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Csv, CaptionTableRefuses,
    testing::Values(
        Refused{"UnclosedQuote", "t.csv", "name,en\nok,\"OK\n",
                "t.csv, line 2, column 4: the quoted text that starts here has no closing quote"},
        Refused{"TextAfterClosingQuote", "t.csv", "name,en\nok,\"OK\"x\n",
                "t.csv, line 2, column 8: 'x' after the closing quote of a field; a comma or "
                "the end of the line must follow it (a quote inside a quoted field is written "
                "twice)"},
        Refused{"QuoteInsideField", "t.csv", "name,en\nok,5\" disk\n",
                "t.csv, line 2, column 5: a quote inside a field that does not start with one; "
                "put the whole field in quotes and write each quote inside it twice"},
        Refused{"LoneCarriageReturn", "t.csv", "name,en\rok,OK\r",
                "t.csv, line 1, column 8: a carriage return without a line feed; lines end in "
                "CR LF or in LF"},
        Refused{"RaggedShortRow", "t.csv", "name,en,de\r\nok,OK,OK\r\nquit,Quit\r\n",
                "t.csv, line 3, column 1: the row has 2 fields and the header 3; every row has "
                "one field per column"},
        Refused{"RaggedLongRow", "t.csv", "name,en\nok,OK,extra\n",
                "t.csv, line 2, column 1: the row has 3 fields and the header 2; every row has "
                "one field per column"},
        Refused{"NoNameColumn", "t.csv", "id,en\nok,OK\n",
                "t.csv, line 1, column 1: the header has no column 'name'; the first line "
                "names the columns, for example name,en,de,ja"},
        Refused{"OnlyName", "t.csv", "name\nok\n",
                "t.csv, line 1, column 1: the header names no caption column beside 'name' "
                "(en, de, ja...)"},
        Refused{"TitleTwice", "t.csv", "name,en,EN\nok,a,b\n",
                "t.csv, line 1, column 9: the column 'EN' is named twice"},
        Refused{"EmptyTitle", "t.csv", "name,,de\nok,a,b\n",
                "t.csv, line 1, column 6: a column of the header has no title"},
        Refused{"HeaderOnly", "t.csv", "name,en\r\n",
                "t.csv, line 2, column 1: the table has no rows"},
        Refused{"EmptyFile", "t.csv", "",
                "t.csv, line 1, column 1: the header has no column 'name'; the first line "
                "names the columns, for example name,en,de,ja"},
        Refused{"InvalidUtf8", "t.csv", "name,en\nok,Caf\xE9\n",
                "t.csv, line 2, column 7: the bytes 0xE9 are not UTF-8; save the table as "
                "UTF-8"},
        Refused{"Utf16", "t.csv", std::string("\xFF\xFEn\0", 4),
                "t.csv: the table is UTF-16 text; save it as UTF-8"},
        Refused{"Nul", "t.csv", std::string("name,en\nok,O\0K\n", 15),
                "t.csv, line 2, column 5: a NUL character, which no caption or name can hold"},
        Refused{"EmptyName", "t.csv", "name,en\nok,OK\n,Cancel\n",
                "t.csv, line 3, column 1: the row has no name, which its files are called by",
                true},
        Refused{"NameTwice", "t.csv", "name,en\nok,OK\nquit,Quit\nok,Okay\n",
                "t.csv, line 4, column 1: the name 'ok' is given twice (first on line 2)", true},
        Refused{"NameWithSlash", "t.csv", "name,en\n../up,Up\n",
                "t.csv, line 2, column 3: the name '../up' holds a '/', which would put its "
                "files into a folder",
                true},
        Refused{"NameWithDot", "t.csv", "name,en\n.hidden,Up\n",
                "t.csv, line 2, column 1: the name '.hidden' starts with a dot, which would "
                "hide its files",
                true},
        Refused{"NameWithTab", "t.csv", "name,en\n\"a\tb\",Up\n",
                "t.csv, line 2, column 1: the name holds the control character U+0009", true},
        Refused{"NameWithBidiOverride", "t.csv", "name,en\nok\xE2\x80\xAEgnp,Up\n",
                "t.csv, line 2, column 3: the name holds the invisible formatting character "
                "U+202E, so it would not show the name its files get",
                true},
        Refused{"NameWithSpace", "t.csv", "name,en\nok ,Up\n",
                "t.csv, line 2, column 1: the name 'ok ' starts or ends with white space", true}),
    [](const testing::TestParamInfo<Refused>& paramInfo) { return paramInfo.param.label; });

// An error inside a string points at the character or at the backslash of its escape, and an
// unclosed string at its opening quote. A name is checked after its escapes are decoded: a\/b is
// refused as a/b, at the quote that opens it. For " {} " the position is column 5, just past the
// trailing space, because the reader goes on to the end of the text before it finds that there are
// no rows.
INSTANTIATE_TEST_SUITE_P(
    Json, CaptionTableRefuses,
    testing::Values(
        Refused{"Array", "t.json", "[\"ok\"]",
                "t.json, line 1, column 1: a JSON caption table is one object, {\"name\": "
                "\"caption\", ...}"},
        Refused{"NumberCaption", "t.json", "{\n  \"ok\": 1\n}",
                "t.json, line 2, column 9: the caption of 'ok' is not a string"},
        Refused{"TrailingComma", "t.json", "{\"ok\": \"OK\",}",
                "t.json, line 1, column 13: a name in double quotes must come here"},
        Refused{"MissingColon", "t.json", "{\"ok\" \"OK\"}",
                "t.json, line 1, column 7: a colon must follow the name"},
        Refused{"MissingComma", "t.json", "{\"ok\": \"OK\" \"quit\": \"Quit\"}",
                "t.json, line 1, column 13: a comma or the closing brace must come here"},
        Refused{"TextAfterObject", "t.json", "{\"ok\": \"OK\"} x",
                "t.json, line 1, column 14: more text after the end of the table's object"},
        Refused{"UnclosedString", "t.json", "{\"ok\": \"OK}",
                "t.json, line 1, column 8: the quoted text that starts here has no closing quote"},
        Refused{"RawLineBreak", "t.json", "{\"ok\": \"O\nK\"}",
                "t.json, line 1, column 10: a control character inside a string; write it as "
                "\\u000A"},
        Refused{"BadEscape", "t.json", "{\"ok\": \"\\x41\"}",
                "t.json, line 1, column 9: '\\x' is not an escape of JSON"},
        Refused{"LoneSurrogate", "t.json", "{\"ok\": \"\\ud83d!\"}",
                "t.json, line 1, column 9: '\\ud83d' is half of a UTF-16 surrogate pair without "
                "its other half"},
        Refused{"EscapedNul", "t.json", "{\"ok\": \"\\u0000\"}",
                "t.json, line 1, column 9: a NUL character, which no caption or name can hold"},
        Refused{"EmptyObject", "t.json", " {} ", "t.json, line 1, column 5: the table has no rows"},
        Refused{"NameTwice", "t.json", "{\n\"ok\": \"OK\",\n\"ok\": \"Okay\"\n}",
                "t.json, line 3, column 1: the name 'ok' is given twice (first on line 2)", true},
        Refused{"EscapedSlashInName", "t.json", "{\"a\\/b\": \"x\"}",
                "t.json, line 1, column 2: the name 'a/b' holds a '/', which would put its files "
                "into a folder",
                true}),
    [](const testing::TestParamInfo<Refused>& paramInfo) { return paramInfo.param.label; });

TEST(CaptionTable, ColumnsFoundByLanguageWithoutCase) {
    const CaptionTable csv = CaptionTable::parse(
        "name,en,zh-Hans,ja\nok,OK,\xE5\xA5\xBD,\xE3\x81\xAF\xE3\x81\x84\n", "ui.csv");
    EXPECT_EQ(csv.column(""), 0u);
    // Indexes count caption columns only, so with the header name,en,zh-Hans,ja the language
    // zh-Hans is 1 and not 2. Such an index fits row.captions directly.
    EXPECT_EQ(csv.column("ZH-hans"), 1u);
    EXPECT_EQ(csv.column("ja"), 2u);
    EXPECT_EQ(csv.column("de"), std::nullopt);
    EXPECT_EQ(csv.column("zh"), std::nullopt); // no guessing between zh-Hans and zh-Hant
    const CaptionTable json = CaptionTable::parse("{\"ok\":\"OK\"}", "ui.json");
    // A JSON table lists no languages, yet a request for ja still finds its single caption column.
    EXPECT_EQ(json.column("ja"), 0u);
}

TEST(CaptionTable, WhereCountsCharactersAfterTheByteOrderMark) {
    const CaptionTable table =
        CaptionTable::parse("\xEF\xBB\xBFname,en\n\xE8\xA8\xAD\xE5\xAE\x9A,x\n", "ui.csv");
    // Offsets count bytes from the start of the file, including the three of the byte order mark,
    // so offset 3 is the first visible character.
    EXPECT_EQ(table.where(3), "ui.csv, line 1, column 1");
    // The caption x has seven bytes before it on its line, two characters of three bytes each and
    // a comma, but only three characters, hence column 4. Counting bytes would give column 8.
    EXPECT_EQ(table.where(table.rows()[0].captions[0].offset), "ui.csv, line 2, column 4");
}

// The JSON reader against nlohmann's: whatever it accepts, nlohmann reads as the same
// object of strings.
TEST(CaptionTable, JsonAgreesWithNlohmann) {
    // Between them these cover CR LF and tabs as white space, surrogate pairs with upper-case hex
    // digits, the short escapes and raw UTF-8 in both names and captions.
    const std::vector<std::string> tables{
        "{\"ok\":\"OK\",\"quit\":\"Quit\"}",
        "\t{\r\n\"\\u8a2d\\u5b9a\" : \"\\uD83D\\uDC4D \\u00e9\\n\" }",
        "{\"a\\\"b\":\"\\b\\f\\r\\t\\\\\"}",
        "{\"\xD8\xB4\xD8\xB1\xD8\xA7\xD8\xA1\":\"\xF0\x9F\x91\x8D\"}",
    };
    for (const std::string& text : tables) {
        const CaptionTable table = CaptionTable::parse(text, "t.json");
        std::map<std::string, std::string> ours;
        for (const CaptionTable::Row& row : table.rows()) {
            // A map is used because nlohmann's objects don't keep the file's order by default.
            // at(0) throws if a row came without a caption, where [0] would be undefined
            // behaviour.
            ours[row.name.text] = row.captions.at(0).text;
        }
        // The implicit conversion throws if a value is not a string, so the types are compared as
        // well as the text.
        const std::map<std::string, std::string> theirs = nlohmann::json::parse(text);
        EXPECT_EQ(ours, theirs) << text;
    }
}

TEST(CaptionTable, ReadNamesAMissingFile) {
    try {
        CaptionTable::read("/nonexistent-folder/ui.csv");
        FAIL() << "read";
    } catch (const Error& e) {
        // A file that can't be opened has to carry the system's error number, not just a message.
        EXPECT_NE(e.systemError(), 0) << e.what();
    }
    const std::string path = testing::TempDir() + "captiontable-read.csv";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before read() opens it. Binary mode keeps CR LF as written on every platform.
    std::ofstream(path, std::ios::binary) << "name,en\r\nok,OK\r\n";
    // The parentheses around Rows{...} are needed: the preprocessor would otherwise split the
    // macro's arguments at the comma inside the braces.
    EXPECT_EQ(rowsOf(CaptionTable::read(path)), (Rows{{"ok", "OK"}}));
}

} // namespace
} // namespace tessaly
