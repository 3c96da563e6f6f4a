// tessaly-export --captions: one design made once per row of a caption table, in each
// output form, with --language and --fit, and the tables and names it refuses.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "core/files/buttonfile.h"
#include "core/render/buttonrenderer.h"
#include "core/render/fonttextrenderer.h"

#include "support/pngdecode.h"
#include "support/sampledesign.h"
#include "support/testfiles.h"

namespace tessaly {
namespace {

namespace fs = std::filesystem;
using testing::readAll;
using testing::writeRaw;

// The status starts at -1, which is also what exporter() returns for a child ended by a signal.
// The tests compare it with 0, 1 or 2, so either case shows as a failure.
struct Ran {
    int status = -1;
    std::string err;
};

// Runs the exporter in folder cwd, standard input from /dev/null.
Ran exporter(const std::string& cwd, const std::vector<std::string>& args) {
    // Kept one level above cwd, so that filesIn(dir_) does not count it among the exporter's
    // files. The parent opens this path from its own folder and the child after its chdir, so cwd
    // has to be absolute for both to mean one file.
    const std::string errPath = cwd + "/../stderr";
    // The child leaves by execv or _exit, never by return: returning would run the rest of the
    // tests a second time in the copied process. A child that could not start the exporter ends
    // with 127, a status no case expects.
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(cwd.c_str()) != 0) {
            ::_exit(127);
        }
        ::setenv("LC_ALL", "C", 1);
        const int in = ::open("/dev/null", O_RDONLY);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(in, 0);
        ::dup2(err, 2);
        std::vector<char*> argv{const_cast<char*>(TESSALY_EXPORT_BINARY)};
        for (const std::string& a : args) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        ::execv(TESSALY_EXPORT_BINARY, argv.data());
        ::_exit(127);
    }
    int raw = 0;
    ::waitpid(pid, &raw, 0);
    // WEXITSTATUS means something only after a normal exit, so WIFEXITED is asked first. waitpid
    // has returned by now, so the message file is complete when it is read.
    Ran r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readAll(errPath)};
    fs::remove(errPath);
    return r;
}

// Walks the folders below too and returns paths relative to folder, such as out/ok.png. Folders
// themselves are left out, so an empty out adds nothing.
std::set<std::string> filesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            names.insert(fs::relative(entry.path(), folder).string());
        }
    }
    return names;
}

// A design in a face every machine of the project has (fonts-dejavu-core), with no
// caption offset so that a fitted caption sits in the middle.
ButtonDesign design() {
    ButtonDesign d = testing::sampleDesign(60, 30, 4, {40, 120, 220}, 50, "text", Rgb{255, 255, 0});
    d.fontname = "DejaVu Sans";
    // Plain --fit takes this width as its PAD, so changing the 7 moves the widths that
    // FitWidensToTheMeasuredCaption works out and may break its claim that "OK" still fits in 60
    // pixels.
    d.textwidth = 7;
    d.textheight = 16;
    d.texthorz = 0;
    d.textvert = 0;
    return d;
}

// Doubled quotes inside a quoted field stand for one, so the last row's English caption is Say
// "hi". The column en comes first and is the one used without --language. The fit test needs one
// caption that outgrows the 60 pixel button, "Einstellungen", and one that does not, "OK".
const char* const kTable = "name,en,de\r\n"
                           "ok,OK,OK\r\n"
                           "settings,Settings,Einstellungen\r\n"
                           "quote,\"Say \"\"hi\"\"\",\"Sag \"\"hallo\"\"\"\r\n";

class Captions : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = testing::makeTempFolder("tessaly-captions");
        ASSERT_FALSE(root_.empty());
        // One level below root_, so the exporter's message file, written to dir_/../stderr, still
        // lies in the folder that TearDown removes.
        dir_ = root_ + "/work";
        fs::create_directory(dir_);
        ButtonFile::save(dir_ + "/button.tl2", design(), true);
        writeRaw(dir_ + "/ui.csv", kTable);
        fs::create_directory(dir_ + "/out");
    }
    void TearDown() override { fs::remove_all(root_); }

    std::string root_;
    std::string dir_;
};

// Every form names each row's files after the row.
TEST_F(Captions, EachFormNamesTheFilesAfterTheRows) {
    struct Form {
        const char* label;
        std::vector<std::string> args;
        std::set<std::string> files; // written besides button.tl2 and ui.csv
    };
    // With -o a file takes the row's name alone: ok.png. With a named OUTPUT the row goes between
    // the name and the extension, so out/ui.bmp and ok give out/ui-ok.bmp, and a state follows the
    // row: out/ui-ok-normal.png. A pack puts all rows on one sheet and keeps OUTPUT's name. It
    // must stay the last form, because the check after the loop reads the out/ui.json that it
    // leaves.
    const std::vector<Form> forms{
        {"-o DIR",
         {"--format", "png", "-o", "out", "button.tl2"},
         {"out/ok.png", "out/settings.png", "out/quote.png"}},
        {"-o DIR, pressed",
         {"--pressed", "-o", "out", "button.tl2"},
         {"out/ok.jpg", "out/okpressed.jpg", "out/settings.jpg", "out/settingspressed.jpg",
          "out/quote.jpg", "out/quotepressed.jpg"}},
        {"OUTPUT",
         {"button.tl2", "out/ui.bmp"},
         {"out/ui-ok.bmp", "out/ui-settings.bmp", "out/ui-quote.bmp"}},
        {"--sheet",
         {"--sheet", "--css", "button.tl2", "out/ui.png"},
         {"out/ui-ok.png", "out/ui-ok.css", "out/ui-settings.png", "out/ui-settings.css",
          "out/ui-quote.png", "out/ui-quote.css"}},
        {"--nine-patch",
         {"--nine-patch", "--states", "normal", "button.tl2", "out/ui.png"},
         {"out/ui-ok-normal.png", "out/ui-ok-normal.9.png", "out/ui-settings-normal.png",
          "out/ui-settings-normal.9.png", "out/ui-quote-normal.png", "out/ui-quote-normal.9.png"}},
        {"--pack",
         {"--pack", "--atlas", "button.tl2", "out/ui.png"},
         {"out/ui.png", "out/ui.json"}},
    };
    for (const Form& form : forms) {
        SCOPED_TRACE(form.label);
        fs::remove_all(dir_ + "/out");
        fs::create_directory(dir_ + "/out");
        std::vector<std::string> args{"--captions", "ui.csv"};
        args.insert(args.end(), form.args.begin(), form.args.end());
        const Ran r = exporter(dir_, args);
        EXPECT_EQ(r.status, 0) << r.err;
        // The whole working folder is compared, so a file too many, such as a leftover temporary
        // one, fails as well as a missing one.
        std::set<std::string> files = filesIn(dir_);
        files.erase("button.tl2");
        files.erase("ui.csv");
        EXPECT_EQ(files, form.files);
    }
    // The pack's frames are the rows' NAME-STATE.
    const auto atlas = nlohmann::json::parse(readAll(dir_ + "/out/ui.json"));
    std::set<std::string> frames;
    for (const auto& [name, frame] : atlas["frames"].items()) {
        frames.insert(name);
    }
    // Three rows in four states make twelve frames. No --states is given, so this also fixes which
    // states a pack holds by default.
    std::set<std::string> expected;
    for (const char* row : {"ok", "settings", "quote"}) {
        for (const char* state : {"normal", "hover", "pressed", "disabled"}) {
            expected.insert(std::string(row) + "-" + state);
        }
    }
    EXPECT_EQ(frames, expected);
}

// A row's picture is the design's picture with the row's caption, in the column chosen.
TEST_F(Captions, EachPictureIsTheDesignWithItsRowsCaption) {
    struct Choice {
        std::vector<std::string> language;                         // the --language arguments
        std::string tag;                                           // the caption language set
        std::vector<std::pair<std::string, std::string>> captions; // name, caption
    };
    // Without --language the first caption column is taken. The second choice asks for DE and gets
    // the column de, so the match ignores case.
    const std::vector<Choice> choices{
        {{}, "en", {{"settings", "Settings"}, {"quote", "Say \"hi\""}}},
        {{"--language", "DE"}, "de", {{"settings", "Einstellungen"}, {"quote", "Sag \"hallo\""}}},
    };
    for (const Choice& choice : choices) {
        std::vector<std::string> args{"--captions", "ui.csv", "--format", "png", "-o", "out"};
        args.insert(args.end(), choice.language.begin(), choice.language.end());
        args.push_back("button.tl2");
        ASSERT_EQ(exporter(dir_, args).status, 0);
        for (const auto& [name, caption] : choice.captions) {
            SCOPED_TRACE(caption);
            // The reference is the same design exported alone with the caption typed on the
            // command line. It needs the column's language tag as well, since the tag takes part
            // in the drawing.
            ASSERT_EQ(exporter(dir_, {"--caption", caption, "--caption-language", choice.tag,
                                      "button.tl2", "alone.png"})
                          .status,
                      0);
            EXPECT_EQ(readAll(dir_ + "/out/" + name + ".png"), readAll(dir_ + "/alone.png"));
        }
    }
}

// The column's language reaches the caption's shaping and its choice of faces: one Han
// character takes its Japanese form in the column ja and its Chinese form in zh-Hans.
TEST_F(Captions, TheColumnsLanguageIsTheCaptionLanguage) {
    // Both columns hold the same three bytes, U+76F4, so only the language tag can make the two
    // pictures differ.
    writeRaw(dir_ + "/han.csv", "name,ja,zh-Hans\nstraight,\xE7\x9B\xB4,\xE7\x9B\xB4\n");
    std::vector<std::string> pictures;
    for (const char* tag : {"ja", "zh-Hans"}) {
        SCOPED_TRACE(tag);
        ASSERT_EQ(exporter(dir_, {"--captions", "han.csv", "--language", tag, "--format", "png",
                                  "-o", "out", "button.tl2"})
                      .status,
                  0);
        ASSERT_EQ(exporter(dir_, {"--caption", "\xE7\x9B\xB4", "--caption-language", tag,
                                  "button.tl2", "alone.png"})
                      .status,
                  0);
        pictures.push_back(readAll(dir_ + "/out/straight.png"));
        EXPECT_EQ(pictures.back(), readAll(dir_ + "/alone.png"));
    }
    // Needs installed faces that draw the character differently for the two languages; where none
    // does, the pictures come out equal and this fails.
    EXPECT_NE(pictures[0], pictures[1]);
}

// --fit widens a button to its caption's measured width plus twice (depth + PAD), never
// narrows it, and keeps the height.
TEST_F(Captions, FitWidensToTheMeasuredCaption) {
    FontTextRenderer fonts;
    // Measures the caption and font that ButtonRenderer derives from the design the exporter is
    // given, with only the text changed. The expected width therefore follows the installed font
    // and is not a typed number.
    auto advance = [&](const std::string& caption) {
        ButtonDesign d = design();
        d.buttontext = caption;
        return fonts.measure(ButtonRenderer::drawnCaption(d), ButtonRenderer::captionFont(d))
            .advance;
    };
    struct Fit {
        std::string flag;
        int64_t pad; // the PAD it stands for
    };
    for (const Fit& fit :
         {Fit{"--fit", design().textwidth}, Fit{"--fit=0", 0}, Fit{"--fit=12", 12}}) {
        SCOPED_TRACE(fit.flag);
        ASSERT_EQ(exporter(dir_, {"--captions", "ui.csv", "--language", "de", fit.flag, "--format",
                                  "png", "-o", "out", "button.tl2"})
                      .status,
                  0);
        for (const auto& [name, caption] :
             {std::pair<std::string, std::string>{"ok", "OK"}, {"settings", "Einstellungen"}}) {
            const testing::DecodedPng png =
                testing::decodePng(readAll(dir_ + "/out/" + name + ".png"));
            // The room is added on both sides, hence twice: for a caption that outgrows the
            // button, --fit=12 gives a picture 24 pixels wider than --fit=0.
            const int64_t wanted = advance(caption) + 2 * (design().depth + fit.pad);
            EXPECT_EQ(png.width, std::max<int64_t>(wanted, design().buttonwidth)) << name;
            EXPECT_EQ(png.height, design().buttonheight) << name;
        }
    }
    // "Einstellungen" needs more than the design's 60 pixels, "OK" does not.
    EXPECT_GT(advance("Einstellungen") + 2 * design().depth, int64_t(design().buttonwidth));
    // Together with the check above, this makes sure that one caption widens the button and the
    // other does not, so that both sides of the max in the loop are reached. It uses the PAD of
    // plain --fit.
    EXPECT_LT(advance("OK") + 2 * (design().depth + design().textwidth),
              int64_t(design().buttonwidth));
}

// Refused tables, names and command lines: the status, the message, and nothing written.
TEST_F(Captions, RefusalsNameTheProblemAndWriteNothing) {
    struct Refusal {
        const char* label;
        std::string table; // written to t.csv (or t.json); empty: ui.csv
        std::vector<std::string> args;
        // 2 where a name, an option or an output file is refused, 1 where the table cannot be read
        // or a caption in it cannot be used.
        int status;
        std::string message; // a part of standard error
        std::string tableName = {};
    };
    // Columns count from 1 and point at the trouble: in the row ok,OK, the empty third field
    // starts at column 7, and in quit,5" disk the quote is the 7th character. In the JSON table
    // column 14 is the quote that opens the second name. For a caption with a line break it is the
    // start of the field, column 4.
    const std::vector<Refusal> refusals{
        {"NameWithSlash",
         "name,en\n../up,Up\n",
         {"-o", "out", "button.tl2"},
         2,
         "t.csv, line 2, column 3: the name '../up' holds a '/'"},
        {"NameTwice",
         "name,en\nok,OK\nok,Okay\n",
         {"-o", "out", "button.tl2"},
         2,
         "t.csv, line 3, column 1: the name 'ok' is given twice (first on line 2)"},
        {"HiddenName",
         "{\"ok\": \"OK\", \".x\": \"X\"}",
         {"-o", "out", "button.tl2"},
         2,
         "t.json, line 1, column 14: the name '.x' starts with a dot"},
        {"BadQuote",
         "name,en\nok,OK\nquit,5\" disk\n",
         {"-o", "out", "button.tl2"},
         1,
         "t.csv, line 3, column 7: a quote inside a field"},
        {"Ragged",
         "name,en,de\nok,OK\n",
         {"-o", "out", "button.tl2"},
         1,
         "t.csv, line 2, column 1: the row has 2 fields and the header 3"},
        {"NotUtf8",
         "name,en\nok,Caf\xE9\n",
         {"-o", "out", "button.tl2"},
         1,
         "t.csv, line 2, column 7: the bytes 0xE9 are not UTF-8"},
        {"EmptyCaption",
         "name,en,de\nok,OK,\n",
         {"--language", "de", "-o", "out", "button.tl2"},
         1,
         "t.csv, line 2, column 7: 'ok' has no caption in the column 'de'"},
        {"LineBreak",
         "name,en\nok,\"O\nK\"\n",
         {"-o", "out", "button.tl2"},
         1,
         "t.csv, line 2, column 4: the caption of 'ok' holds a line break"},
        {"MissingLanguage",
         "",
         {"--language", "fr", "-o", "out", "button.tl2"},
         2,
         "ui.csv has no column 'fr'; its columns are en, de"},
        {"PressedCollides",
         "name,en\na,A\napressed,B\n",
         {"--pressed", "-o", "out", "button.tl2"},
         2,
         "the pressed picture of row 'a' of t.csv and the picture of row 'apressed' of t.csv "
         "would both be written to out/apressed.jpg"},
        // Read as CSV by its content, named as the row "ok" of ui.png is written.
        {"OverTheTable",
         "",
         {"button.tl2", "ui.png"},
         2,
         "the caption table ui-ok.png would be overwritten by the picture of row 'ok' of "
         "ui-ok.png, ui-ok.png",
         "ui-ok.png"},
        {"TwoDesigns",
         "",
         {"-o", "out", "button.tl2", "button.tl2"},
         2,
         "--captions makes one design in every language"},
        {"WithCaption",
         "",
         {"--caption", "x", "-o", "out", "button.tl2"},
         2,
         "give either --caption or --captions"},
        {"StandardOutput", "", {"button.tl2", "-"}, 2, "standard output (-) cannot hold them"},
        {"MissingTable",
         "",
         {"-o", "out", "button.tl2"},
         1,
         "none.csv: Datei nicht gefunden",
         "none.csv"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.label);
        fs::remove_all(dir_ + "/out");
        fs::create_directory(dir_ + "/out");
        // A table is t.csv or t.json by its content; without one, ui.csv or tableName.
        std::string table = r.tableName.empty() ? "ui.csv" : r.tableName;
        if (!r.table.empty()) {
            table = r.table.front() == '{' ? "t.json" : "t.csv";
        }
        // An empty table with a name is either ui-ok.png, which gets kTable's rows, or none.csv,
        // which is left unwritten because its absence is the case.
        if (!r.table.empty() || r.tableName == "ui-ok.png") {
            writeRaw(dir_ + "/" + table, r.table.empty() ? kTable : r.table);
        }
        std::vector<std::string> args{"--captions", table};
        args.insert(args.end(), r.args.begin(), r.args.end());
        // Taken after the table is written, so the comparison below shows only what the exporter
        // added or removed.
        const std::set<std::string> before = filesIn(dir_);
        const Ran run = exporter(dir_, args);
        EXPECT_EQ(run.status, r.status) << run.err;
        EXPECT_NE(run.err.find(r.message), std::string::npos) << run.err;
        EXPECT_EQ(filesIn(dir_), before);
        // ui.csv stays for the following cases. For none.csv there is nothing to remove, which
        // fs::remove answers with false and not with an error.
        if (table != "ui.csv") {
            fs::remove(dir_ + "/" + table);
        }
    }
    const Ran noTable = exporter(dir_, {"--language", "de", "button.tl2", "x.png"});
    EXPECT_EQ(noTable.status, 2);
    EXPECT_NE(noTable.err.find("--language needs --captions"), std::string::npos) << noTable.err;
}

} // namespace
} // namespace tessaly
