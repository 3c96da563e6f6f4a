// tessaly-export run as a child process: the command line, exit statuses, messages, and
// files byte-identical to the core's export of the same design and options.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <pty.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "core/base/exactmath.h"
#include "core/export/buttonexporter.h"
#include "core/export/pictureformats.h"
#include "core/export/pngwriter.h"
#include "core/files/buttonfile.h"
#include "core/files/designfields.h"
#include "core/render/fonttextrenderer.h"
#include "core/sets/setexport.h"
#include "core/sets/setpack.h"

#include "core/exportdecode.h"
#include "support/sampledesign.h"
#include "support/testfiles.h"

namespace tessaly {
namespace {

using testing::readAll;
using testing::writeRaw;

namespace fs = std::filesystem;

struct Outcome {
    int status = -1; ///< exit status; -1 when killed by a signal or by the time limit
    std::string out;
    std::string err;
    long maxRssKiB = 0; ///< the child's peak resident memory
};

// The fields' order counts, because the progress line test fills a RunSetup by position; a field
// added in the middle would shift those values. The defaults make an ordinary run: messages to a
// file, no input and a minute's time.
struct RunSetup {
    bool onTerminal = false;          ///< standard error is a terminal
    std::optional<std::string> input; ///< standard input; none: /dev/null
    int seconds = 60;                 ///< then the child is killed: a hang fails the test
    long addressSpaceKiB = 0;         ///< the child's memory limit; 0: none
    std::string output;               ///< standard output; empty: a file read into out
};

// Runs the exporter in folder cwd.
Outcome runExporter(const std::string& cwd, const std::vector<std::string>& args,
                    const RunSetup& setup = {}) {
    // The three files lie in cwd itself, where the exporter also writes, and are removed before
    // the function returns, so that listing() shows only what the exporter left. The child opens
    // them after its chdir and the parent without one, so cwd has to be absolute.
    const std::string outPath = cwd + "/.stdout";
    const std::string errPath = cwd + "/.stderr";
    const std::string inPath = cwd + "/.stdin";
    // The input goes through a file and not a pipe, so the parent need not feed the child while it
    // waits, and a child that stops reading early breaks nothing here.
    if (setup.input) {
        writeRaw(inPath, *setup.input);
    }
    int master = -1;
    int slave = -1;
    // The pair is opened before the fork so that the child inherits the slave end as its standard
    // error. When no terminal can be had, the test is marked failed and the outcome keeps its
    // default status of -1.
    if (setup.onTerminal && ::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        ADD_FAILURE() << "no pseudo-terminal";
        return {};
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(cwd.c_str()) != 0) {
            ::_exit(127);
        }
        ::setenv("LC_ALL", "C", 1); // the system's reasons in English
        // Set in the child between fork and execv, so the limit holds for the exporter alone and
        // outlives the change of program. It bounds address space, which counts mapped libraries
        // and thread stacks as well as the heap.
        if (setup.addressSpaceKiB > 0) {
            const rlim_t bytes = rlim_t(setup.addressSpaceKiB) * 1024;
            const struct rlimit limit { bytes, bytes };
            ::setrlimit(RLIMIT_AS, &limit);
        }
        const int in = ::open(setup.input ? inPath.c_str() : "/dev/null", O_RDONLY);
        // A given output is opened without O_CREAT, so it has to exist already, as /dev/full does.
        const int out = setup.output.empty()
                            ? ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)
                            : ::open(setup.output.c_str(), O_WRONLY);
        const int err =
            setup.onTerminal ? slave : ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(TESSALY_EXPORT_BINARY));
        for (const std::string& a : args) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        ::execv(TESSALY_EXPORT_BINARY, argv.data());
        ::_exit(127);
    }
    Outcome o;
    // The parent first gives up its own copy of the slave, since the read below ends only when no
    // process holds the slave any more. Reading until then, before waiting for the child, also
    // keeps the terminal's buffer from filling up and blocking the child's writes.
    if (setup.onTerminal) {
        ::close(slave);
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(master, buffer, sizeof buffer)) > 0) { // EIO once the child is gone
            o.err.append(buffer, std::size_t(n));
        }
        ::close(master);
    }
    int raw = 0;
    struct rusage usage {};
    // steady_clock is not moved by a change of the system time. wait4 with WNOHANG gives 0 while
    // the child still runs, so the loop looks every 5 ms until the child has ended or the limit is
    // past. wait4 is used rather than waitpid because it also fills in usage.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(setup.seconds);
    while (::wait4(pid, &raw, WNOHANG, &usage) == 0) {
        // After SIGKILL the second wait4 waits for the end, so no zombie stays behind and raw
        // holds the signal. WIFEXITED is then false and the status becomes -1, which no case
        // expects.
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::wait4(pid, &raw, 0, &usage);
            ADD_FAILURE() << "tessaly-export did not end within " << setup.seconds << " s";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    // On Linux ru_maxrss counts in units of 1024 bytes, which is why the field is in KiB without
    // any conversion.
    o.maxRssKiB = usage.ru_maxrss;
    o.out = readAll(outPath);
    if (!setup.onTerminal) {
        o.err = readAll(errPath);
    }
    // Removed only after both texts have been read. The input file exists only when input was
    // given; a missing file is no error for fs::remove.
    fs::remove(outPath);
    fs::remove(errPath);
    fs::remove(inPath);
    return o;
}

// Only the size varies. Colours, the caption "OK" and the other arguments are the same for every
// design made here, so two calls with equal sizes describe one design, and a test can call it
// again to tell the core what it saved to a file.
ButtonDesign sampleDesign(uint32_t w, uint32_t h) {
    return testing::sampleDesign(w, h, 6, {40, 120, 220}, 50, "OK", Rgb{255, 255, 0});
}

// Each test gets its own new folder, which is also the exporter's working folder. File names can
// therefore be given bare, and messages that quote them can be compared word for word, since no
// temporary path gets into them.
class CliTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = testing::makeTempFolder("tessaly-cli");
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    // Looks at one level only and counts folders and hidden files like any other entry, so a test
    // that made a folder has to expect its name here. An empty sub means dir_ itself.
    std::set<std::string> listing(const std::string& sub = {}) const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(sub.empty() ? dir_ : path(sub))) {
            names.insert(e.path().filename().string());
        }
        return names;
    }
    // The last argument of save becomes false for a design without a caption, which is how the
    // case with an empty --caption saves the design it expects.
    void saveDesign(const std::string& name, const ButtonDesign& d) {
        ButtonFile::save(path(name), d, !d.buttontext.empty());
    }
    Outcome run(const std::vector<std::string>& args, const RunSetup& setup = {}) {
        return runExporter(dir_, args, setup);
    }

    std::string dir_;
};

// --- Command line ---------------------------------------------------------------------------

struct UsageCase {
    // Becomes part of the test's name, so googletest wants letters, digits and underscores only,
    // and no name twice within one instantiation.
    const char* name;
    std::vector<std::string> args;
    const char* message; // part of the explanation
};

// The same checks serve three instantiations: Errors below, and SetErrors and PackErrors further
// down, beside the features they belong to.
class CliUsage : public CliTest, public ::testing::WithParamInterface<UsageCase> {};

// The folder starts empty, so none of the designs the cases name exists. Getting 2 with the
// pointer to --help, and not the 1 of a missing file, shows that these mistakes are found before a
// design is opened. Standard output must stay empty, since it is where a picture can be asked for.
TEST_P(CliUsage, ExitTwoWithExplanationAndNoFile) {
    const UsageCase& c = GetParam();
    const Outcome o = run(c.args);
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("Try 'tessaly-export --help'"), std::string::npos) << o.err;
    EXPECT_TRUE(o.out.empty());
    EXPECT_TRUE(listing().empty());
}

// Ranges are tried just outside their ends: 0 and 101 for --quality, -1 and 256 for --compression.
// The colours #-10000 and #0x1234 have six characters after the #, so only a check of each digit
// refuses them, not the length. --pr begins two options and both are named; --qual fits one, and
// the message then gives its full name. Literals are split where an escape such as \xDF is
// followed by a letter that would be read as one more hexadecimal digit.
INSTANTIATE_TEST_SUITE_P(
    Errors, CliUsage,
    ::testing::Values(
        UsageCase{"NoArguments", {}, "no output file"},
        UsageCase{"UnknownOption", {"--bogus", "a.jpg"}, "unknown option '--bogus'"},
        UsageCase{"QualityZero", {"--quality", "0", "a.jpg"}, "from 1 to 100"},
        UsageCase{"QualityTooHigh", {"--quality=101", "a.jpg"}, "from 1 to 100"},
        UsageCase{"CompressionTooHigh", {"--compression", "256", "a.jpg"}, "from 0 to 255"},
        UsageCase{"CompressionNegative", {"--compression", "-1", "a.jpg"}, "from 0 to 255"},
        UsageCase{"CompressionNotANumber", {"--compression", "5x", "a.jpg"}, "'5x'"},
        UsageCase{"BothQualityAndCompression",
                  {"--quality", "50", "--compression", "3", "a.jpg"},
                  "either --compression or --quality"},
        UsageCase{"ScaleFive", {"--scale", "5", "a.jpg"}, "from 1 to 4"},
        UsageCase{"ScaleZero", {"--scale", "0", "a.jpg"}, "from 1 to 4"},
        UsageCase{"FaceColourTwoNumbers", {"--face-colour", "1,2", "a.jpg"}, "R,G,B"},
        UsageCase{"FaceColourOutOfRange", {"--face-colour", "1,2,256", "a.jpg"}, "R,G,B"},
        // A colour is R,G,B or #RRGGBB; a value that starts with '#' is named as the latter.
        UsageCase{"ColourNeitherForm",
                  {"--colour", "red", "a.jpg"},
                  "--colour takes three numbers R,G,B, each from 0 to 255, or #RRGGBB, not 'red'"},
        UsageCase{"ColourHexTooShort",
                  {"--colour", "#12345", "a.jpg"},
                  "--colour takes #RRGGBB, six hexadecimal digits, not '#12345'"},
        UsageCase{"ColourHexTooLong", {"--color=#1234567", "a.jpg"}, "--color takes #RRGGBB"},
        UsageCase{"CaptionColourHexNotHex",
                  {"--caption-colour", "#12345g", "a.jpg"},
                  "--caption-colour takes #RRGGBB, six hexadecimal digits, not '#12345g'"},
        UsageCase{"CaptionColourHexSigned", {"--caption-colour", "#-10000", "a.jpg"}, "#RRGGBB"},
        UsageCase{"FaceColourHexPrefixed", {"--face-colour", "#0x1234", "a.jpg"}, "#RRGGBB"},
        UsageCase{"FaceColourHexNoHash", {"--face-colour", "c0c0c0", "a.jpg"}, "R,G,B"},
        UsageCase{"UnknownFormat", {"--format", "gif", "a.jpg"}, "--format takes "},
        UsageCase{"UnknownExtension", {"a.gif"}, "cannot tell the format"},
        UsageCase{"NoExtension", {"x.tl2", "out"}, "cannot tell the format"},
        UsageCase{"TooManyFiles", {"a.tl2", "b.tl2", "c.jpg"}, "use -o DIR"},
        UsageCase{"OutputDirWithoutValue", {"-o"}, "-o needs a value"},
        UsageCase{"OutputDirWithoutDesigns", {"-o", "."}, "at least one design"},
        UsageCase{"OutputDirMissing", {"-o", "nowhere", "x.tl2"}, "'nowhere' does not exist"},
        UsageCase{"FlagWithValue", {"--pressed=1", "a.jpg"}, "--pressed takes no value"},
        UsageCase{"OptionValueMissing", {"a.jpg", "--options"}, "--options needs a value"},
        UsageCase{"EmptyOutput", {""}, "an empty argument is no file name"},
        UsageCase{"EmptyDesign", {"", "out.jpg"}, "an empty argument is no file name"},
        UsageCase{"EmptyDesignInBatch", {"-o", ".", "a.tl2", ""}, "an empty argument"},
        UsageCase{"EmptyDesignAfterDashes", {"-o", ".", "--", "-a.tl2", ""}, "an empty argument"},
        UsageCase{"StandardInputAmongBatchDesigns",
                  {"-o", ".", "a.tl2", "-", "b.tl2"},
                  "standard input (-) holds one design: it cannot be used with -o"},
        UsageCase{"EmptyOutputDir", {"-o", "", "a.tl2"}, "-o needs a folder"},
        UsageCase{"EmptyOptionsFile", {"--options=", "a.jpg"}, "--options needs a file name"},
        UsageCase{"AmbiguousAbbreviation",
                  {"--pr", "a.jpg"},
                  "option '--pr' is ambiguous: --progressive, --pressed"},
        UsageCase{"AbbreviationNamedInFull", {"--qual", "0", "a.jpg"}, "--quality takes"},
        UsageCase{"UnknownShortInBundle", {"-qx", "a.jpg"}, "unknown option '-x'"},
        UsageCase{"BundledValueMissing", {"-qo"}, "-o needs a value"},
        UsageCase{"DepthBothWays",
                  {"--depth", "3", "--depth-percent", "20", "a.jpg"},
                  "either --depth or --depth-percent"},
        UsageCase{"QuietAndVerbose", {"-qv", "a.jpg"}, "either -q or -v"},
        UsageCase{"SizeWithComma", {"--size", "80,50", "a.jpg"}, "two numbers WxH"},
        UsageCase{"SizeZero", {"--size", "0x50", "a.jpg"}, "each from 1 to"},
        UsageCase{"DepthPercentAbove99", {"--depth-percent", "100", "a.jpg"}, "from 0 to 99"},
        UsageCase{"LightAbove99", {"--light=100", "a.jpg"}, "from 0 to 99"},
        UsageCase{"CaptionColourOutOfRange", {"--caption-colour", "0,0,300", "a.jpg"}, "R,G,B"},
        UsageCase{"CaptionOffsetOutOfRange", {"--caption-offset", "100,0", "a.jpg"}, "-99 to 99"},
        UsageCase{"CaptionSizeOneNumber", {"--caption-size", "12", "a.jpg"}, "two numbers W,H"},
        // Any text is a caption, but not one a button file could not give back.
        UsageCase{"CaptionCarriageReturn",
                  {"--caption", "two\rlines", "a.jpg"},
                  "--caption holds a carriage return or Ctrl-Z character"},
        UsageCase{"CaptionCtrlZ", {"--caption", "end\x1a", "a.jpg"}, "carriage return or Ctrl-Z"},
        UsageCase{"FontCtrlZ", {"--font", "Face\x1a", "a.jpg"}, "--font holds a carriage return"},
        UsageCase{"CaptionLanguageNoTag",
                  {"--caption-language", "zh_Hans", "a.jpg"},
                  "--caption-language takes a language tag such as ja, zh-Hans or sr, not "
                  "'zh_Hans'"},
        UsageCase{"CaptionPlacementUnknown",
                  {"--caption-placement", "centred", "a.jpg"},
                  "--caption-placement takes classic or measured, not 'centred'"},
        UsageCase{"CaptionNotUtf8",
                  {"--caption",
                   "Gr\xF6\xDF"
                   "e",
                   "a.jpg"},
                  "--caption is not valid UTF-8 (the bytes \\xF6)"},
        UsageCase{"FontNotUtf8", {"--font", "Sans\xE5\xAE", "a.jpg"}, "--font is not valid UTF-8"},
        UsageCase{"EmptyFont", {"--font", "", "a.jpg"}, "--font needs a font name"},
        UsageCase{"LightPositionUnknown",
                  {"--light-position", "north", "a.jpg"},
                  "--light-position takes top-left, top, top-right, right, bottom-right, bottom, "
                  "bottom-left or left, not 'north'"},
        UsageCase{"FadeoutAbove100", {"--fadeout=101", "a.jpg"}, "from 0 to 100"},
        UsageCase{"ProfileUnknown", {"--profile", "Round", "a.jpg"}, "linear, round or steep"},
        UsageCase{"TextureModeUnknown", {"--texture-mode", "tiled", "a.jpg"}, "tile, stretch"},
        UsageCase{"PressedToStandardOutput", {"--pressed", "-"}, "--pressed needs a named OUTPUT"},
        // A set's CSS and atlas hold its name: it must be UTF-8 and not empty.
        UsageCase{"CssOutputNotUtf8",
                  {"--sheet", "--css", "caf\xE9.png"},
                  "the output name 'caf\\xE9.png' is not valid UTF-8, and --css writes it into "
                  "UTF-8 text"},
        UsageCase{"AtlasOutputNotUtf8",
                  {"--nine-slice", "--atlas", "web/caf\xE9.png"},
                  "the output name 'web/caf\\xE9.png' is not valid UTF-8, and --atlas writes it"},
        UsageCase{"BatchOutputNotUtf8",
                  {"--sheet", "--css", "--atlas", "-o", ".", "ok.tl2", "caf\xE9.tl2"},
                  "caf\\xE9.tl2: the output name './caf\\xE9.png' is not valid UTF-8, and --css "
                  "and --atlas write it"},
        UsageCase{"PackOutputNotUtf8",
                  {"--pack", "--atlas", "a.tl2", "caf\xE9.png"},
                  "the output name 'caf\\xE9.png' is not valid UTF-8"},
        UsageCase{"PackDesignNotUtf8",
                  {"--pack", "--css", "a.tl2", "caf\xE9.tl2", "pack.png"},
                  "the design name 'caf\\xE9.tl2' is not valid UTF-8, and --css writes it"},
        UsageCase{
            "PackOutputWithoutName", {"--pack", "a.tl2", ".png"}, "the output '.png' has no name"},
        UsageCase{"SetOutputWithoutName",
                  {"--sheet", ".png"},
                  "the output '.png' has no name before its extension, and a button set is named "
                  "after it"},
        UsageCase{"NineSliceOutputWithoutName",
                  {"--nine-slice", "--css", "web/.png"},
                  "the output 'web/.png' has no name"},
        UsageCase{"StandardInputInBatch", {"-o", ".", "-"}, "cannot be used with -o"}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// Exporters writing the same set at once follow one another: a set's renames hold an
// exclusive lock on its folder, so the last writer's set is in place whole, never a mix.
// Here the test holds the lock: the set waits for it, staged, and is put in place whole
// once the lock is released.
TEST_F(CliTest, ConcurrentWritersOfOneSetFollowOneAnother) {
    saveDesign("d.tl2", sampleDesign(20, 10));
    fs::create_directory(path("web"));
    // The lock taken next belongs to this open folder and lasts until every copy of the descriptor
    // is closed. run() forks, so without O_CLOEXEC the exporter would carry a copy through execv
    // and wait for a lock that it keeps alive itself.
    const int folder = ::open(path("web").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    ASSERT_EQ(::flock(folder, LOCK_EX), 0);
    Outcome o;
    // run() returns only when the exporter has ended, and the exporter ends only once the lock is
    // released, so the run needs a thread of its own. o is written there and read after join(),
    // never at the same time.
    std::thread writer([&] { o = run({"--sheet", "--css", "--atlas", "d.tl2", "web/d.png"}); });
    // Gives the exporter time to reach the lock. If it is slower, waiting only holds fewer names,
    // so a loaded machine cannot make the test fail here.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // Filled before the folder is closed below: closing releases the lock, and from then on the
    // final names may appear at any moment.
    std::set<std::string> waiting;
    for (const auto& e : fs::directory_iterator(path("web"))) {
        waiting.insert(e.path().filename().string());
    }
    ::close(folder);
    writer.join();
    // Staged files carry .tessaly-tmp in their names; any other name seen here was put in place
    // while the test still held the lock.
    for (const std::string& name : waiting) {
        EXPECT_NE(name.find(".tessaly-tmp"), std::string::npos)
            << name << " was put in place while another writer held the set's folder";
    }
    EXPECT_EQ(o.status, 0) << o.err;
    for (const char* file : {"web/d.png", "web/d.css", "web/d.json"}) {
        EXPECT_TRUE(fs::exists(path(file))) << file;
    }
}

TEST_F(CliTest, HelpAndVersion) {
    // --he is an abbreviation that only --help fits, and -qh is two short options in one word.
    for (const char* flag : {"--help", "-h", "--he", "-qh"}) {
        const Outcome help = run({flag});
        EXPECT_EQ(help.status, 0);
        // rfind with position 0 compares at the start only, so this asks whether the text begins
        // with these words. The other checks for a prefix in this file use the same form.
        EXPECT_EQ(help.out.rfind("Usage: tessaly-export [OPTIONS] [DESIGN.tl2] OUTPUT", 0), 0u);
        for (const char* text :
             {"--format", "--compression", "--quality", "--progressive", "--pressed", "--options",
              "--face-colour", "--scale", "-o, --output-dir DIR", "-q, --quiet", "--version",
              "--size WxH", "--caption TEXT", "Exit status", "Formats:"}) {
            EXPECT_NE(help.out.find(text), std::string::npos) << text;
        }
        EXPECT_TRUE(help.err.empty());
    }
    const Outcome version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("tessaly-export ") + TESSALY_VERSION + "\n");
    EXPECT_TRUE(listing().empty());
}

// The format words --format takes, its refusal offers and --help lists are the format
// table's, in its order: each format with its extensions and description.
TEST_F(CliTest, FormatWordsAreTheFormatTables) {
    std::string words;   // "jpg, bmp or png"
    std::string choices; // "jpg|bmp|png"
    const std::vector<PictureFormats::Row>& rows = PictureFormats::all();
    // The separator before a word depends on its place: none before the first, " or " before the
    // last, a comma before the others. Three rows jpg, bmp and png give "jpg, bmp or png" in
    // words, and "jpg|bmp|png" in choices.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        words += (i == 0 ? "" : i + 1 == rows.size() ? " or " : ", ") + rows[i].name;
        choices += (i == 0 ? "" : "|") + rows[i].name;
    }
    const Outcome refused = run({"--format", "gif", "a.jpg"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err.rfind("tessaly-export: --format takes " + words + ", not 'gif'\n", 0), 0u)
        << refused.err;

    const std::string help = run({"--help"}).out;
    EXPECT_NE(help.find("  --format " + choices + "\n"), std::string::npos) << help;
    // The search for the rows starts at this heading, so that a format's name in the option texts
    // above it is not taken for its row.
    const std::size_t formats = help.find("\nFormats:\n");
    ASSERT_NE(formats, std::string::npos) << help;
    std::size_t at = formats;
    for (const PictureFormats::Row& row : rows) {
        // The name is followed by one space and each extension brings its own, so two spaces stand
        // between the name and the first extension and one between the extensions.
        std::string line = "\n  " + row.name + " ";
        for (const std::string& extension : row.extensions) {
            line += " " + extension;
        }
        // Searching from the end of the row before makes the order count: a row that stands
        // earlier in the help than in the table is no longer found.
        const std::size_t found = help.find(line, at);
        ASSERT_NE(found, std::string::npos) << line;
        // The match begins with the line break in front of the row, so the row's own end is looked
        // for one character further on.
        const std::size_t end = help.find('\n', found + 1);
        EXPECT_NE(help.substr(found, end - found).find(row.description), std::string::npos)
            << row.name;
        at = end;
    }
}

// Help or version text that cannot be written fails as a picture that cannot: a message and
// status 1 (the help is larger than the output buffer, the version is not).
TEST_F(CliTest, HelpAndVersionReportAFailedWrite) {
    if (::access("/dev/full", W_OK) != 0) {
        GTEST_SKIP() << "no /dev/full";
    }
    // On Linux /dev/full can be opened for writing but refuses every write with "No space left on
    // device". Only standard output goes there; the message still reaches the file read into err.
    RunSetup full;
    full.output = "/dev/full";
    for (const char* flag : {"--help", "--version"}) {
        const Outcome o = run({flag}, full);
        EXPECT_EQ(o.status, 1) << flag;
        EXPECT_EQ(o.err, "tessaly-export: standard output: Stream-Write-Fehler: No space left on "
                         "device\n")
            << flag;
    }
}

// Every option --help lists (the option table) is described in the manual page.
TEST_F(CliTest, ManualNamesEveryOptionOfTheHelp) {
    const std::string help = run({"--help"}).out;
    std::set<std::string> listed;
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
        // An empty line gives npos from find_first_not_of, which is greater than 6, so it is
        // skipped too. The second test asks that the first hyphen is also the first character that
        // is not a space, so a line of plain text with a hyphenated word inside does not count.
        if (line.find_first_not_of(' ') > 6 ||
            line.find_first_of('-') != line.find_first_not_of(' ')) {
            continue; // not an option line: those start with the option, at most 6 columns in
        }
        std::istringstream words(line);
        // Stops at the first word without a hyphen in front, so "-o, --output-dir DIR" gives -o
        // and --output-dir and leaves DIR. A word read by >> is never empty, so word[0] and back()
        // exist.
        for (std::string word; words >> word && word[0] == '-';) {
            if (word.back() == ',') {
                word.pop_back();
            }
            listed.insert(word);
        }
    }
    // Checks the reading above and not the program: if the help changed its layout and nothing
    // were recognised, the loop over listed would pass without having compared anything.
    for (const char* known : {"--format", "-o", "--output-dir", "--caption-offset", "-v"}) {
        EXPECT_EQ(listed.count(known), 1u) << known << " not found in --help";
    }
    std::string manual = readAll(TESSALY_MANUAL_PAGE);
    ASSERT_FALSE(manual.empty());
    for (const std::string& option : listed) {
        // Holds the option in the manual's spelling: --depth-percent becomes \-\-depth\-percent.
        std::string roff; // hyphens are written \- in the manual
        for (const char c : option) {
            roff += c == '-' ? std::string("\\-") : std::string(1, c);
        }
        EXPECT_NE(manual.find(roff), std::string::npos) << option << " is not in the manual";
    }
}

// --- Same bytes as the core ------------------------------------------------------------------

struct SameBytesCase {
    const char* name;
    std::vector<std::string> args; // "DESIGN" stands for the design file, "OUT" for the output
    bool withDesign;
    // From here on the fields tell the core what args tell the command line, so both halves of a
    // case have to describe one export. Where withDesign is false this one is left at {} and
    // startup() is used instead.
    ButtonDesign design;
    PictureFormat format;
    Options options;
    uint32_t scale;
    Rgb face;
};

// The core stores compression, the reverse of quality: the cases below pair --quality 60 with
// compression 40 and --quality 75 with 25, that is 100 minus the quality. Values above 100 can be
// given only as --compression.
Options opts(bool pressed, bool progressive, int32_t compression) {
    Options o;
    o.exportpressed = pressed;
    o.progressive = progressive;
    o.compression = compression;
    return o;
}

// The design the exporter works on when the command line names none. Everything is ButtonDesign's
// default but the depth, which the core's own function works out from a percentage.
ButtonDesign startup() {
    ButtonDesign d;
    d.depth = depthFromPercent(50, 30);
    return d;
}

// Does to a design what --scale N asks for, so that the core can be called with the finished
// sizes. Only lengths grow: a 60 x 30 button at 3 becomes 180 x 90, with depth and caption size
// times 3 as well. Colours, light and the caption offsets stay as they are, and n = 1 changes
// nothing.
ButtonDesign scaledBy(ButtonDesign d, uint32_t n) {
    d.buttonwidth *= n;
    d.buttonheight *= n;
    d.depth *= int32_t(n);
    d.textwidth *= int32_t(n);
    d.textheight *= int32_t(n);
    return d;
}

class CliSameBytes : public CliTest, public ::testing::WithParamInterface<SameBytesCase> {};

TEST_P(CliSameBytes, FilesEqualTheCoreExport) {
    const SameBytesCase& c = GetParam();
    if (c.withDesign) {
        saveDesign("design.tl2", c.design);
    }
    // Written for every case, though only the two with --options read it; they expect pressed,
    // progressive and compression 100 from it. The length 6 is given because the bytes include a
    // zero, at which a plain C string would end.
    writeRaw(path("tessaly2.opt"), std::string("\x01\x00\x01\x64\r\n", 6));
    std::vector<std::string> args;
    for (const std::string& a : c.args) {
        // The output's extension does not tell the format, so every case passes --format. The
        // pressed picture of out.x is outpressed.x, which the checks below look for.
        args.push_back(a == "DESIGN" ? "design.tl2" : a == "OUT" ? "out.x" : a);
    }
    const Outcome o = run(args);
    ASSERT_EQ(o.status, 0) << o.err;

    FontTextRenderer fonts;
    ButtonExporter exporter(fonts, c.face);
    fs::create_directory(path("core"));
    // The core makes the same export in this process, into a folder of its own. Here the design is
    // scaled beforehand, while the command line gets the plain one and --scale, so Scale3 compares
    // the two ways.
    const ButtonDesign design = scaledBy(c.withDesign ? c.design : startup(), c.scale);
    // The second path is empty exactly when exportpressed is false, since no pressed picture is
    // wanted then.
    exporter.exportFiles(design, c.options, c.format, path("core/out.x"),
                         c.options.exportpressed ? path("core/outpressed.x") : std::string());

    // Tested for being non-empty first, so that two files that both came out empty cannot pass as
    // equal.
    const std::string cliBytes = readAll(path("out.x"));
    ASSERT_FALSE(cliBytes.empty());
    EXPECT_EQ(cliBytes, readAll(path("core/out.x")));
    if (c.options.exportpressed) {
        const std::string pressed = readAll(path("outpressed.x"));
        ASSERT_FALSE(pressed.empty());
        EXPECT_EQ(pressed, readAll(path("core/outpressed.x")));
        // Agreement with the core alone would not show that the pressed state was drawn: both
        // sides could have written the normal picture twice.
        EXPECT_NE(pressed, cliBytes);
    } else {
        EXPECT_FALSE(fs::exists(path("outpressed.x")));
    }
}

// Both sides are odd, so half of either is not a whole number of pixels and any rounding in the
// drawing takes part in the comparison.
const ButtonDesign kOdd = sampleDesign(81, 41);

// OptionsFileThenQuality takes pressed, progressive and compression 100 from the file, and the
// later --quality 75 replaces only the compression, giving 25. #0Ac81e is 0A, C8 and 1E, that is
// 10,200,30, so both face colour cases expect the same Rgb. In Scale3 the design is the unscaled
// one: the test multiplies it by the case's factor of 3 before calling the core.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliSameBytes,
    ::testing::Values(
        SameBytesCase{"StartupDesign",
                      {"--format", "jpg", "OUT"},
                      false,
                      {},
                      PictureFormat::Jpeg,
                      opts(false, false, 0),
                      1,
                      kDefaultButtonFace},
        SameBytesCase{"JpegQualityProgressive",
                      {"--quality", "60", "--progressive", "--format=jpeg", "DESIGN", "OUT"},
                      true,
                      kOdd,
                      PictureFormat::Jpeg,
                      opts(false, true, 40),
                      1,
                      kDefaultButtonFace},
        SameBytesCase{"CompressionAbove100",
                      {"--compression", "200", "--format", "jpg", "DESIGN", "OUT"},
                      true,
                      kOdd,
                      PictureFormat::Jpeg,
                      opts(false, false, 200),
                      1,
                      kDefaultButtonFace},
        SameBytesCase{
            "PressedJpegFaceColour",
            {"--pressed", "--face-colour", "10,200,30", "--format", "jpg", "DESIGN", "OUT"},
            true,
            kOdd,
            PictureFormat::Jpeg,
            opts(true, false, 0),
            1,
            Rgb{10, 200, 30}},
        SameBytesCase{"PressedJpegFaceColourHex",
                      {"--pressed", "--face-colour=#0Ac81e", "--format", "jpg", "DESIGN", "OUT"},
                      true,
                      kOdd,
                      PictureFormat::Jpeg,
                      opts(true, false, 0),
                      1,
                      Rgb{10, 200, 30}},
        SameBytesCase{"PressedBitmap",
                      {"--pressed", "--format", "bmp", "DESIGN", "OUT"},
                      true,
                      kOdd,
                      PictureFormat::Bitmap,
                      opts(true, false, 0),
                      1,
                      kDefaultButtonFace},
        SameBytesCase{"PressedPng",
                      {"--format", "png", "--pressed", "DESIGN", "OUT"},
                      true,
                      sampleDesign(80, 50),
                      PictureFormat::Png,
                      opts(true, false, 0),
                      1,
                      kDefaultButtonFace},
        SameBytesCase{"OptionsFile",
                      {"--options", "tessaly2.opt", "--format", "jpg", "DESIGN", "OUT"},
                      true,
                      kOdd,
                      PictureFormat::Jpeg,
                      opts(true, true, 100),
                      1,
                      kDefaultButtonFace},
        SameBytesCase{
            "OptionsFileThenQuality",
            {"--options", "tessaly2.opt", "--quality", "75", "--format", "jpg", "DESIGN", "OUT"},
            true,
            kOdd,
            PictureFormat::Jpeg,
            opts(true, true, 25),
            1,
            kDefaultButtonFace},
        SameBytesCase{"Scale3",
                      {"--scale", "3", "--format", "bmp", "DESIGN", "OUT"},
                      true,
                      sampleDesign(60, 30),
                      PictureFormat::Bitmap,
                      opts(false, false, 0),
                      3,
                      kDefaultButtonFace},
        SameBytesCase{"ExtendedFieldsPressedPng",
                      {"--format", "png", "--pressed", "DESIGN", "OUT"},
                      true,
                      [] {
                          // Built in a function called on the spot, because the fields are set
                          // after the design is made and the case needs a finished value.
                          ButtonDesign d = sampleDesign(81, 41);
                          d.lightposition = LightPosition::BottomRight;
                          d.fadeout = 55;
                          d.profile = BevelProfile::Round;
                          return d;
                      }(),
                      PictureFormat::Png,
                      opts(true, false, 0),
                      1,
                      kDefaultButtonFace},
        SameBytesCase{"PressedWebp",
                      {"--format", "webp", "--pressed", "DESIGN", "OUT"},
                      true,
                      kOdd,
                      PictureFormat::Webp,
                      opts(true, false, 0),
                      1,
                      kDefaultButtonFace},
        SameBytesCase{"WiderThanThePreview",
                      {"--format", "png", "DESIGN", "OUT"},
                      true,
                      sampleDesign(900, 40),
                      PictureFormat::Png,
                      opts(false, false, 0),
                      1,
                      kDefaultButtonFace}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// The extended design flags set the same fields a design file holds: the picture is the
// one of the design saved with them, and a key this version does not know is named.
TEST_F(CliTest, ExtendedFlagsEqualTheSavedDesignAndUnknownKeysAreNamed) {
    ButtonDesign d = sampleDesign(60, 40);
    saveDesign("plain.tl2", d);
    // plain.tl2 is already saved at this point, so in the run with flags the three changed fields
    // can come only from the command line.
    d.lightposition = LightPosition::Left;
    d.fadeout = 10;
    d.profile = BevelProfile::Steep;
    saveDesign("extended.tl2", d);
    // The two keys follow a complete design. They are named in the order they stand in the file,
    // the status stays 0, and the picture has to be that of the design without them.
    writeRaw(path("later.tl2"), readAll(path("extended.tl2")) + "glow=3\r\nsparkle=on\r\n");
    const Outcome flags = run({"--light-position", "left", "--fadeout=10", "--profile", "steep",
                               "plain.tl2", "flags.png"});
    ASSERT_EQ(flags.status, 0) << flags.err;
    EXPECT_EQ(flags.err, "");
    const Outcome saved = run({"extended.tl2", "saved.png"});
    ASSERT_EQ(saved.status, 0) << saved.err;
    EXPECT_EQ(readAll(path("flags.png")), readAll(path("saved.png")));
    const Outcome later = run({"later.tl2", "later.png"});
    ASSERT_EQ(later.status, 0) << later.err;
    EXPECT_EQ(
        later.err,
        "tessaly-export: later.tl2: ignored what this version does not know: glow, sparkle\n");
    EXPECT_EQ(readAll(path("later.png")), readAll(path("saved.png")));
}

// The design flags come from the design field table: each is listed in --help with its
// value, and the manual describes it with every word it takes.
TEST_F(CliTest, DesignFieldFlagsAreInTheHelpAndTheManual) {
    const std::string help = run({"--help"}).out;
    const std::string manual = readAll(TESSALY_MANUAL_PAGE);
    auto roff = [](std::string_view text) {
        std::string out;
        for (const char c : text) {
            out += c == '-' ? std::string("\\-") : std::string(1, c);
        }
        return out;
    };
    for (const DesignFields::Row& row : DesignFields::all()) {
        const DesignFields::Flag& flag = row.flag;
        // Rows without a flag name have no option to look for. A flag is looked up at its part 0
        // only, so rows that carry a further part do not repeat the check.
        if (flag.name.empty() || flag.part != 0) {
            continue;
        }
        // A flag that takes a value is listed with its placeholder, as in --size WxH, and one that
        // takes none by its name alone.
        const std::string left = "--" + std::string(flag.name) +
                                 (flag.value.empty() ? "" : " " + std::string(flag.value));
        EXPECT_NE(help.find(left), std::string::npos) << left;
        EXPECT_NE(manual.find(roff("--" + std::string(flag.name))), std::string::npos) << left;
        // Words stand in bold in the manual: top-left is looked for as \fBtop\-left\fR. The
        // markers on both sides keep a short word from being found inside a longer one, as top
        // would be in top-left.
        for (const DesignFields::Word& word : row.words) {
            EXPECT_NE(manual.find("\\fB" + roff(word.word) + "\\fR"), std::string::npos)
                << left << " " << word.word;
        }
    }
}

TEST_F(CliTest, ExtensionPicksFormatAndNamesThePressedFile) {
    saveDesign("d.tl2", sampleDesign(40, 20));
    // Each entry gives the output, the name expected for the pressed picture and the first bytes
    // of the format. "pressed" goes before the last dot, so f.tar.png gives f.tarpressed.png, and
    // the dot in the folder sub.dir does not count. The extension is matched without regard to
    // case but kept as it was typed: b.JPEG gives bpressed.JPEG.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"a.jpg", "apressed.jpg", "\xFF\xD8"},
        {"b.JPEG", "bpressed.JPEG", "\xFF\xD8"},
        {"c.bmp", "cpressed.bmp", "BM"},
        {"d.Png", "dpressed.Png", "\x89PNG"},
        {"sub.dir/e.bmp", "sub.dir/epressed.bmp", "BM"},
        {"f.tar.png", "f.tarpressed.png", "\x89PNG"},
    };
    fs::create_directory(path("sub.dir"));
    for (const auto& [output, pressed, magic] : cases) {
        const Outcome o = run({"--pressed", "d.tl2", output});
        EXPECT_EQ(o.status, 0) << output << o.err;
        EXPECT_EQ(readAll(path(output)).rfind(magic, 0), 0u) << output;
        EXPECT_EQ(readAll(path(pressed)).rfind(magic, 0), 0u) << pressed;
    }
}

TEST_F(CliTest, QuietUnlessVerbose) {
    saveDesign("d.tl2", sampleDesign(30, 20));
    fs::create_directory(path("out"));
    struct Case {
        std::vector<std::string> args;
        std::string err;
        std::vector<std::string> files;
    };
    // A name alone is the output, so the first case draws the start-up design. In -vo the last
    // letter takes the next argument, out, as its folder. With --pressed both files are named in
    // one line.
    const Case cases[] = {
        {{"--pressed", "a.png"}, "", {"a.png", "apressed.png"}},
        {{"-v", "--pressed", "a.png"},
         "tessaly-export: Button and pressed Button exported in PNG format: a.png, apressed.png\n",
         {"a.png", "apressed.png"}},
        {{"--verbose", "d.tl2", "b.bmp"},
         "tessaly-export: Button exported in Bitmap format: b.bmp\n",
         {"b.bmp"}},
        {{"-q", "c.jpg"}, "", {"c.jpg"}},
        {{"-o", "out", "d.tl2"}, "", {"out/d.jpg"}},
        {{"-vo", "out", "d.tl2"},
         "tessaly-export: Button exported in JPEG format: out/d.jpg\n",
         {"out/d.jpg"}},
    };
    for (const Case& c : cases) {
        const Outcome o = run(c.args);
        EXPECT_EQ(o.status, 0) << c.args.front() << o.err;
        EXPECT_EQ(o.err, c.err) << c.args.front();
        EXPECT_TRUE(o.out.empty());
        for (const std::string& file : c.files) {
            EXPECT_TRUE(fs::exists(path(file))) << file;
            // Removed so that a later case writing the same name, as the second does with a.png,
            // has to write it itself to pass.
            fs::remove(path(file));
        }
    }
}

// --- Design flags, standard streams, option syntax --------------------------------------------

struct FlagsCase {
    const char* name;
    bool onFile;                   // on top of fileDesign(); else the start-up design
    std::vector<std::string> args; // the flags
    // Written out field by field and not taken from the program's own reading of the flags, so a
    // flag that sets the wrong field shows as a different picture.
    ButtonDesign expected;         // the design they give
};

ButtonDesign fileDesign() {
    return sampleDesign(81, 41);
}

// Works on a copy and gives it back, which lets a case state a design as a base and its
// differences in one expression. edit is a plain function pointer, so the lambdas passed to it
// must not capture anything.
ButtonDesign edited(ButtonDesign d, void (*edit)(ButtonDesign&)) {
    edit(d);
    return d;
}

class CliDesignFlags : public CliTest, public ::testing::WithParamInterface<FlagsCase> {};

// The picture from flags is byte for byte the picture of the same design saved as a file.
TEST_P(CliDesignFlags, EqualTheSameDesignSavedAsAFile) {
    const FlagsCase& c = GetParam();
    saveDesign("base.tl2", fileDesign());
    saveDesign("expected.tl2", c.expected);
    std::vector<std::string> args = c.args;
    // base.tl2 is saved for every case but named only here. Without it the flags go on the
    // start-up design; with it they override what the file says.
    if (c.onFile) {
        args.push_back("base.tl2");
    }
    args.push_back("flags.bmp");
    const Outcome flags = run(args);
    ASSERT_EQ(flags.status, 0) << flags.err;
    EXPECT_TRUE(flags.err.empty()) << flags.err;
    // Both pictures come from the exporter, so this compares flags with a file. That a file's
    // picture is also the core's is shown by CliSameBytes.
    const Outcome file = run({"expected.tl2", "file.bmp"});
    ASSERT_EQ(file.status, 0) << file.err;
    const std::string bytes = readAll(path("flags.bmp"));
    ASSERT_FALSE(bytes.empty());
    // Compared with == inside EXPECT_TRUE, so a difference does not print two whole pictures as
    // text.
    EXPECT_TRUE(bytes == readAll(path("file.bmp"))) << "the pictures differ";
}

// --depth-percent takes its share of half the final height, whichever order the flags come in. At
// 60 x 150, 99 percent of 75 is 74.25, rounded to 74, and half the width caps it at 30; at 80 x
// 70, 25 percent of 35 is 8.75, which gives 9. --size alone leaves the depth as it was. An empty
// --caption is a value too: it removes the file's caption.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliDesignFlags,
    ::testing::Values(FlagsCase{"EveryFlagOnTheStartupDesign",
                                false,
                                {"--size",
                                 "120x40",
                                 "--colour",
                                 "10,200,30",
                                 "--depth",
                                 "5",
                                 "--light",
                                 "40",
                                 "--caption",
                                 "Gr\xC3\xBC\xC3\x9F"
                                 "e \xE2\x82\xAC",
                                 "--font",
                                 "Liberation Serif",
                                 "--caption-size",
                                 "8,20",
                                 "--caption-colour",
                                 "255,255,0",
                                 "--caption-offset",
                                 "-20,15",
                                 "--bold",
                                 "--italic",
                                 "--underline"},
                                edited(startup(),
                                       [](ButtonDesign& d) {
                                           d.buttonwidth = 120;
                                           d.buttonheight = 40;
                                           d.red = 10;
                                           d.green = 200;
                                           d.blue = 30;
                                           d.depth = 5;
                                           d.light = 40;
                                           // The same text as the raw bytes in the arguments: C3
                                           // BC is U+00FC, C3 9F is U+00DF and E2 82 AC is U+20AC.
                                           d.buttontext = "Gr\u00fc\u00dfe \u20ac";
                                           d.fontname = "Liberation Serif";
                                           // Pairs are read with the horizontal part first:
                                           // --caption-size 8,20 gives textwidth 8 and textheight
                                           // 20, and --caption-offset -20,15 gives texthorz -20
                                           // and textvert 15. The leading minus does not make the
                                           // value an option.
                                           d.textwidth = 8;
                                           d.textheight = 20;
                                           d.textred = 255;
                                           d.textgreen = 255;
                                           d.textblue = 0;
                                           d.texthorz = -20;
                                           d.textvert = 15;
                                           d.fontbold = 1;
                                           d.fontitalic = 1;
                                           d.fontunderline = 1;
                                       })},
                      // A caption outside Windows-1252 and its fields: the saved file
                      // holds it in its UTF-8 line.
                      FlagsCase{"AnyScriptWithItsLanguageAndPlacement",
                                false,
                                {"--caption", "\u041a\u0443\u043f\u0438\u0442\u044c \u00e9",
                                 "--caption-language", "ru", "--caption-placement", "measured",
                                 "--font", "Liberation Sans"},
                                edited(startup(),
                                       [](ButtonDesign& d) {
                                           d.buttontext = "\u041a\u0443\u043f\u0438\u0442\u044c "
                                                          "\u00e9";
                                           d.captionlanguage = "ru";
                                           d.captionplacement = CaptionPlacement::Measured;
                                           d.fontname = "Liberation Sans";
                                       })},
                      FlagsCase{"OnTopOfAFileTheOtherFieldsStay",
                                true,
                                {"--light", "10", "--caption", ""},
                                edited(fileDesign(),
                                       [](ButtonDesign& d) {
                                           d.light = 10;
                                           d.buttontext.clear();
                                       })},
                      FlagsCase{"DepthPercentFromTheFinalSizeCappedAtHalfTheWidth",
                                true,
                                {"--depth-percent", "99", "--size", "60x150"},
                                edited(fileDesign(),
                                       [](ButtonDesign& d) {
                                           d.buttonwidth = 60;
                                           d.buttonheight = 150;
                                           d.depth = 30; // Round(74.25) = 74, capped at 60 div 2
                                       })},
                      FlagsCase{"DepthPercentRounds",
                                false,
                                {"--size=80x70", "--depth-percent=25"},
                                edited(startup(),
                                       [](ButtonDesign& d) {
                                           // The width is not set here: --size gives 80, which the
                                           // start-up design has already.
                                           d.buttonheight = 70;
                                           d.depth = 9; // Round(8.75)
                                       })},
                      FlagsCase{"SizeAloneKeepsTheDepth",
                                false,
                                {"--size", "200x150"},
                                edited(startup(),
                                       [](ButtonDesign& d) {
                                           d.buttonwidth = 200;
                                           d.buttonheight = 150;
                                       })},
                      FlagsCase{"HexColoursEitherCase",
                                true,
                                {"--colour", "#0Ac81e", "--caption-color=#1e90fF"},
                                edited(fileDesign(),
                                       [](ButtonDesign& d) {
                                           // 0A, C8 and 1E are 10, 200 and 30; 1E, 90 and FF are
                                           // 30, 144 and 255. The digits may mix cases, and the
                                           // value may follow a space or an equals sign.
                                           d.red = 10;
                                           d.green = 200;
                                           d.blue = 30;
                                           d.textred = 30;
                                           d.textgreen = 144;
                                           d.textblue = 255;
                                       })},
                      FlagsCase{"AbbreviationsAndAliases",
                                true,
                                {"--caption", "OK", "--colo", "1,2,3", "--caption-color", "9,8,7",
                                 "--un", "--ital"},
                                edited(fileDesign(),
                                       [](ButtonDesign& d) {
                                           // --colo begins both --colour and --color, but these
                                           // are two spellings of one option, so it is not
                                           // ambiguous in the way --pr is between --progressive
                                           // and --pressed.
                                           d.buttontext = "OK";
                                           d.red = 1;
                                           d.green = 2;
                                           d.blue = 3;
                                           d.textred = 9;
                                           d.textgreen = 8;
                                           d.textblue = 7;
                                           d.fontunderline = 1;
                                           d.fontitalic = 1;
                                       })}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST_F(CliTest, StandardInputAndOutput) {
    saveDesign("d.tl2", sampleDesign(41, 23));
    // The bytes of the saved file serve as standard input later, so both ways of reading start
    // from the same design.
    const std::string design = readAll(path("d.tl2"));
    ASSERT_EQ(run({"d.tl2", "file.bmp"}).status, 0);
    ASSERT_EQ(run({"d.tl2", "file.jpg"}).status, 0);
    // The reference for the case without a design: a single name is the output, and the start-up
    // design is drawn.
    ASSERT_EQ(run({"file.png"}).status, 0);
    // A button set reads its design once: from standard input as from the file.
    ASSERT_EQ(run({"--sheet", "d.tl2", "file-set.png"}).status, 0);

    struct Case {
        std::vector<std::string> args;
        bool withInput;
        const char* sameAs; // the file export the picture equals
        bool toStandardOutput;
    };
    // The last argument is the output and one before it the design, so "-" means standard output
    // at the end and standard input before it. Standard output has no extension to tell the format
    // by, so --format says it.
    const Case cases[] = {
        {{"-", "in.bmp"}, true, "file.bmp", false},
        {{"d.tl2", "-"}, false, "file.jpg", true}, // JPEG without --format
        {{"--format", "bmp", "-", "-"}, true, "file.bmp", true},
        {{"--format=png", "-"}, false, "file.png", true},
        {{"--sheet", "-", "in-set.png"}, true, "file-set.png", false},
    };
    for (const Case& c : cases) {
        RunSetup setup;
        if (c.withInput) {
            setup.input = design + std::string(4096, '#'); // what follows the design is never read
        }
        const Outcome o = run(c.args, setup);
        ASSERT_EQ(o.status, 0) << c.args.back() << o.err;
        // The line after the design that is none is named, and nothing else said.
        EXPECT_EQ(o.err, c.withInput ? "tessaly-export: standard input: Line 21: \"" +
                                           std::string(40, '#') +
                                           "...\" is not a key=value line, so it was not read\n"
                                     : "");
        // For the cases that write a file the output is the last argument. For the others that
        // argument is "-", and the picture is what the child printed.
        const std::string picture = c.toStandardOutput ? o.out : readAll(path(c.args.back()));
        ASSERT_FALSE(picture.empty());
        EXPECT_TRUE(picture == readAll(path(c.sameAs))) << c.args.back() << " vs " << c.sameAs;
        EXPECT_EQ(fs::exists(path("-")), false) << "no file named -";
    }

    // A design from standard input that cannot be read names standard input.
    RunSetup bad;
    // The second line holds a word where a number belongs. The message puts "standard input" where
    // a file's name would stand.
    bad.input = "80\r\nfifty\r\n";
    const Outcome o = run({"-", "x.jpg"}, bad);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err.rfind("tessaly-export: standard input: Ungültige numerische Eingabe", 0), 0u)
        << o.err;
    EXPECT_FALSE(fs::exists(path("x.jpg")));

    // "--" ends the options: a design whose name starts with a dash.
    fs::copy_file(path("d.tl2"), path("-d.tl2"));
    // Without the "--" the name -d.tl2 would be read as short options. After it every argument is
    // a file name, so --format has to come before.
    const Outcome dashed = run({"--format", "bmp", "--", "-d.tl2", "dashed.bmp"});
    EXPECT_EQ(dashed.status, 0) << dashed.err;
    EXPECT_TRUE(readAll(path("dashed.bmp")) == readAll(path("file.bmp")));
}

TEST_F(CliTest, BundledShortOptionsAndInlineValues) {
    saveDesign("d.tl2", sampleDesign(30, 20));
    fs::create_directory(path("out"));
    // Five spellings of one command: the folder after a bundle, attached to the bundle, after
    // options that follow the design, after an equals sign, and after an abbreviated name. In
    // -qoout the rest of the word after the o is the value.
    const std::vector<std::vector<std::string>> forms = {
        {"-qo", "out", "d.tl2"},       {"-qoout", "d.tl2"},       {"d.tl2", "-q", "-o", "out"},
        {"--output-dir=out", "d.tl2"}, {"--out", "out", "d.tl2"},
    };
    for (const auto& args : forms) {
        const Outcome o = run(args);
        EXPECT_EQ(o.status, 0) << args.front() << o.err;
        EXPECT_TRUE(fs::exists(path("out/d.jpg"))) << args.front();
        // Removed so that the next spelling has to write the picture again to pass.
        fs::remove(path("out/d.jpg"));
    }
}

// --- Refused before anything is written --------------------------------------------------------

struct RefusalCase {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string message; // the whole first line after "tessaly-export: "
};

// Unlike CliUsage, this works in a folder full of real designs, textures and links, because most
// of these refusals depend on what the names on the command line point to and not on their
// spelling.
class CliRefused : public CliTest, public ::testing::WithParamInterface<RefusalCase> {
protected:
    std::map<std::string, std::string> textures_; ///< texture file -> its bytes
    void SetUp() override {
        // The base class makes dir_, which path() and saveDesign() need in everything that
        // follows.
        CliTest::SetUp();
        for (const char* folder : {"a", "b", "out"}) {
            fs::create_directory(path(folder));
        }
        // out/k.bmp is a design under a picture's name, in the folder that a batch writes to, so
        // its own bitmap would land on it. xpressed.tl2 bears the name that the pressed picture of
        // x.tl2 gets.
        for (const char* design : {"a/x.tl2", "b/x.tl2", "x.tl2", "xpressed.tl2", "out/k.bmp"}) {
            saveDesign(design, sampleDesign(20, 10));
        }
        writeRaw(path("x.opt"), std::string("\x01\x00\x00\x00\r\n", 6));
        // A link to itself: following it ends in the system's error about too many levels of
        // links, not in a missing file.
        fs::create_symlink("loop", path("loop"));
        // Designs drawn with textures: beside them, in another folder, through a link.
        Picture picture(3, 2);
        picture.rgb[0] = 200;
        fs::create_directory(path("tex"));
        // All three files hold the same picture. tex/ui.json bears the name of the atlas that goes
        // with tex/ui.png, and tex/woodpressed.png that of the pressed companion of tex/wood.png,
        // so an atlas and a pressed picture can hit a texture too.
        for (const char* file : {"wood.png", "tex/woodpressed.png", "tex/ui.json"}) {
            writeRaw(path(file), PngWriter::encode(picture));
        }
        fs::create_symlink("wood.png", path("alias.png"));
        // The design gets the texture's full path. The messages expected below name it from the
        // working folder, as wood.png or tex/ui.json.
        const auto textured = [&](const char* design, const char* texture) {
            ButtonDesign d = sampleDesign(20, 10);
            d.texture = path(texture);
            saveDesign(design, d);
        };
        textured("wood.tl2", "wood.png");
        textured("tex/t.tl2", "tex/woodpressed.png");
        textured("tex/ui.tl2", "tex/ui.json");
        // Kept to show that the textures are untouched: a file overwritten under its own name
        // would leave the list of names as it was.
        for (const char* file : {"wood.png", "tex/woodpressed.png", "tex/ui.json"}) {
            textures_[file] = readAll(path(file));
        }
    }
    std::set<std::string> everything() const {
        std::set<std::string> names;
        // Goes into folders but, by default, not through links to folders, so the link to itself
        // is listed and not followed.
        for (const auto& e : fs::recursive_directory_iterator(dir_)) {
            names.insert(e.path().string());
        }
        return names;
    }
};

TEST_P(CliRefused, ExitWithMessageAndWriteNothing) {
    const RefusalCase& c = GetParam();
    const std::set<std::string> before = everything();
    const std::string design = readAll(path("out/k.bmp"));
    const Outcome o = run(c.args);
    EXPECT_EQ(o.status, c.status);
    // Only the first line is compared, because others may follow it. If there is no line break,
    // find gives npos and substr returns the whole text.
    EXPECT_EQ(o.err.substr(0, o.err.find('\n')), "tessaly-export: " + c.message);
    EXPECT_TRUE(o.out.empty());
    EXPECT_EQ(everything(), before);
    EXPECT_EQ(readAll(path("out/k.bmp")), design) << "a design is never overwritten";
    for (const char* file : {"wood.png", "tex/woodpressed.png", "tex/ui.json"}) {
        EXPECT_EQ(readAll(path(file)), textures_.at(file)) << "a texture is never overwritten";
    }
}

// An output in a batch is the folder, the design's name without its own folder and extension, and
// the format's extension: a/x.tl2 and b/x.tl2 both give out/x.jpg, and out/k.bmp in bitmap format
// gives itself. TextureThroughALink writes to alias.png, which leads to wood.png. In
// TextureOfAnotherDesignInTheBatch the pressed picture of one design hits the texture of the next,
// so inputs are checked against the outputs of other designs too.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliRefused,
    ::testing::Values(
        RefusalCase{"EmptyArgument",
                    {"", "out.jpg"},
                    2,
                    "an empty argument is no file name (is a shell variable unset?)"},
        RefusalCase{"TwoDesignsOneOutput",
                    {"-o", "out", "a/x.tl2", "b/x.tl2"},
                    2,
                    "a/x.tl2 and b/x.tl2 would both be written to out/x.jpg"},
        RefusalCase{"SameDesignTwoSpellings",
                    {"-o", "out", "x.tl2", "./x.tl2"},
                    2,
                    "x.tl2 and ./x.tl2 would both be written to out/x.jpg"},
        RefusalCase{"PressedCompanionIsAnotherOutput",
                    {"--pressed", "-o", "out", "x.tl2", "xpressed.tl2"},
                    2,
                    "the pressed picture of x.tl2 and the picture of xpressed.tl2 would both be "
                    "written to out/xpressed.jpg"},
        RefusalCase{"DesignAsItsOwnOutput",
                    {"--format", "bmp", "x.tl2", "x.tl2"},
                    2,
                    "x.tl2 would be overwritten by its own picture x.tl2"},
        RefusalCase{"DesignInTheOutputFolder",
                    {"--format", "bmp", "-o", "out", "out/k.bmp"},
                    2,
                    "out/k.bmp would be overwritten by its own picture out/k.bmp"},
        RefusalCase{"PressedPictureOverItsDesign",
                    {"--pressed", "--format", "bmp", "xpressed.tl2", "x.tl2"},
                    2,
                    "xpressed.tl2 would be overwritten by its own pressed picture xpressed.tl2"},
        RefusalCase{"OptionsFileAsOutput",
                    {"--options", "x.opt", "--format", "png", "x.opt"},
                    2,
                    "the options file x.opt would be overwritten by the picture of the start-up "
                    "design, x.opt"},
        // A picture over the design's own texture would replace what it draws with, in
        // every form of export; files compare by identity, not by name.
        RefusalCase{"TextureInTheOutputFolder",
                    {"-o", ".", "--format", "png", "wood.tl2"},
                    2,
                    "the texture wood.png of wood.tl2 would be overwritten by its own picture "
                    "./wood.png"},
        RefusalCase{"TextureAsOutput",
                    {"wood.tl2", "wood.png"},
                    2,
                    "the texture wood.png of wood.tl2 would be overwritten by its own picture "
                    "wood.png"},
        RefusalCase{"TextureThroughALink",
                    {"wood.tl2", "alias.png"},
                    2,
                    "the texture wood.png of wood.tl2 would be overwritten by its own picture "
                    "alias.png"},
        RefusalCase{"TextureAsSheet",
                    {"--sheet", "wood.tl2", "./wood.png"},
                    2,
                    "the texture wood.png of wood.tl2 would be overwritten by its own picture "
                    "./wood.png"},
        RefusalCase{"TextureAsNineSliceAtlasSheet",
                    {"--nine-slice", "--atlas", "wood.tl2", "wood.png"},
                    2,
                    "the texture wood.png of wood.tl2 would be overwritten by its own picture "
                    "wood.png"},
        RefusalCase{"TextureAsPack",
                    {"--pack", "x.tl2", "wood.tl2", "wood.png"},
                    2,
                    "the texture wood.png of wood.tl2 would be overwritten by the pack's wood.png"},
        RefusalCase{"TextureAsPackAtlas",
                    {"--pack", "--atlas", "tex/ui.tl2", "tex/ui.png"},
                    2,
                    "the texture tex/ui.json of tex/ui.tl2 would be overwritten by the pack's "
                    "tex/ui.json"},
        RefusalCase{"TextureAsPressedPicture",
                    {"--pressed", "--format", "png", "tex/t.tl2", "tex/wood.png"},
                    2,
                    "the texture tex/woodpressed.png of tex/t.tl2 would be overwritten by its own "
                    "pressed picture tex/woodpressed.png"},
        RefusalCase{"TextureOfAnotherDesignInTheBatch",
                    {"-o", "tex", "--format", "png", "--pressed", "wood.tl2", "tex/t.tl2"},
                    2,
                    "the texture tex/woodpressed.png of tex/t.tl2 would be overwritten by the "
                    "pressed picture of wood.tl2, tex/woodpressed.png"},
        RefusalCase{"TextureFlagAsOutput",
                    {"--texture", "wood.png", "--format", "png", "x.tl2", "wood.png"},
                    2,
                    "the texture wood.png of x.tl2 would be overwritten by its own picture "
                    "wood.png"},
        RefusalCase{"OutputFolderIsASymlinkLoop",
                    {"-o", "loop", "x.tl2"},
                    2,
                    "the output folder 'loop' cannot be used: Too many levels of symbolic links"},
        RefusalCase{"OutputFolderNameTooLong",
                    {"-o", std::string(300, 'n'), "x.tl2"},
                    2,
                    "the output folder '" + std::string(300, 'n') +
                        "' cannot be used: File name too long"},
        RefusalCase{"OutputFolderIsAFile",
                    {"-o", "x.tl2", "a/x.tl2"},
                    2,
                    "the output folder 'x.tl2' is not a folder"}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

struct OddInputCase {
    const char* name;
    std::vector<std::string> args;
    std::string err;
};

class CliOddInputs : public CliTest, public ::testing::WithParamInterface<OddInputCase> {
protected:
    void SetUp() override {
        CliTest::SetUp();
        ASSERT_EQ(::mkfifo(path("fifo.tl2").c_str(), 0600), 0);
        fs::create_directory(path("folder.tl2"));
        fs::create_directory(path("out"));
        // The one readable design. In the batch case it comes last, and its picture shows that the
        // run went on past two failures.
        saveDesign("good.tl2", sampleDesign(20, 10));
        // 200 MB of zero bytes and no line end, sparse on disk.
        { std::ofstream(path("endless.tl2")); }
        // resize_file needs an existing file, hence the empty one made just before. 200 shifted
        // left by 20 is 209,715,200 bytes, far beyond the 16,777,216 within which the design's
        // lines have to end.
        fs::resize_file(path("endless.tl2"), std::uintmax_t(200) << 20);
    }
};

// Devices, FIFOs, folders and endless lines end in a clear error at once (a FIFO without
// a writer would block a reader for ever) and write nothing; other designs go on.
TEST_P(CliOddInputs, ClearErrorNoHangNothingWritten) {
    const OddInputCase& c = GetParam();
    RunSetup setup;
    // A third of the usual minute, since a hang is what these cases look for. A child that goes
    // over it is killed, and its status of -1 fails the check below.
    setup.seconds = 20;
    const Outcome o = run(c.args, setup);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, c.err);
    EXPECT_FALSE(fs::exists(path("out.jpg")));
    // Only the batch case begins with -o. The others name out.jpg as their output and leave the
    // folder out empty.
    const bool batch = c.args.front() == "-o";
    EXPECT_EQ(listing("out"), batch ? std::set<std::string>{"good.jpg"} : std::set<std::string>{});
}

// In the device and FIFO lines the input's name appears twice, once as the prefix that says which
// argument failed and once in the reason itself. An options file is refused in the same words as a
// design. All cases end with 1 and not 2: the command line is in order, only an input is not.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliOddInputs,
    ::testing::Values(
        OddInputCase{"DeviceAsDesign",
                     {"/dev/zero", "out.jpg"},
                     "tessaly-export: /dev/zero: /dev/zero is a device, not a file.\n"},
        OddInputCase{"FifoAsDesign",
                     {"fifo.tl2", "out.jpg"},
                     "tessaly-export: fifo.tl2: fifo.tl2 is a FIFO (named pipe), not a file.\n"},
        OddInputCase{"FifoAsOptions",
                     {"--options", "fifo.tl2", "out.jpg"},
                     "tessaly-export: fifo.tl2: fifo.tl2 is a FIFO (named pipe), not a file.\n"},
        OddInputCase{"FolderAsDesign",
                     {"folder.tl2", "out.jpg"},
                     "tessaly-export: folder.tl2: Dateizugriff verweigert: Is a directory\n"},
        OddInputCase{"EndlessLine",
                     {"endless.tl2", "out.jpg"},
                     "tessaly-export: endless.tl2: The design cannot be read: its twenty lines do "
                     "not end within the first 16777216 bytes.\n"},
        OddInputCase{"FifoAndDeviceInABatch",
                     {"-o", "out", "fifo.tl2", "/dev/zero", "good.tl2"},
                     "tessaly-export: fifo.tl2: fifo.tl2 is a FIFO (named pipe), not a file.\n"
                     "tessaly-export: /dev/zero: /dev/zero is a device, not a file.\n"}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// A design followed by 200 MB of junk is read only as far as its twenty lines.
TEST_F(CliTest, JunkAfterTheDesignIsNeverRead) {
    saveDesign("d.tl2", sampleDesign(40, 20));
    fs::copy_file(path("d.tl2"), path("junk.tl2"));
    fs::resize_file(path("junk.tl2"), std::uintmax_t(200) << 20); // sparse zero bytes
    ASSERT_EQ(run({"d.tl2", "plain.bmp"}).status, 0);
    RunSetup setup;
    setup.seconds = 20;
    const Outcome o = run({"junk.tl2", "junk.bmp"}, setup);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(readAll(path("junk.bmp")) == readAll(path("plain.bmp")));
    // 100 MiB is half the size of the file, so an exporter that took all of it into memory would
    // go past the limit.
    EXPECT_LT(o.maxRssKiB, 100 * 1024) << "peak memory in KiB";
}

TEST_F(CliTest, BatchLinesNameTheDesign) {
    fs::create_directory(path("out"));
    fs::create_directory(path("out/w.jpg")); // w.tl2's picture cannot be created
    saveDesign("w.tl2", sampleDesign(20, 10));
    ButtonDesign tooWide = sampleDesign(20, 10);
    tooWide.buttonwidth = 5000;
    writeRaw(path("Line"), ButtonFile::serialize(tooWide, true));
    // Names that the messages themselves contain.
    const Outcome o = run({"-o", "out", "a", "e", "1", "Line", "w.tl2"});
    EXPECT_EQ(o.status, 1);
    std::istringstream lines(o.err);
    std::vector<std::string> got;
    for (std::string line; std::getline(lines, line);) {
        got.push_back(line);
    }
    // Fatal, because the lines are taken by index from here on. Five designs give five lines, in
    // the order of the command line.
    ASSERT_EQ(got.size(), 5u) << o.err;
    EXPECT_EQ(got[0], "tessaly-export: a: Datei nicht gefunden: No such file or directory");
    EXPECT_EQ(got[1], "tessaly-export: e: Datei nicht gefunden: No such file or directory");
    EXPECT_EQ(got[2], "tessaly-export: 1: Datei nicht gefunden: No such file or directory");
    // The names 1 and Line both occur in this message as well, yet the prefix has to be the
    // design's name just once. Only the beginning is fixed; the rest of the sentence is left open.
    EXPECT_EQ(got[3].rfind("tessaly-export: Line: Line 1: button width 5000", 0), 0u) << got[3];
    EXPECT_EQ(got[4],
              "tessaly-export: w.tl2: Datei out/w.jpg kann nicht erstellt werden: Is a directory");
}

// Too little memory, wherever it runs out (starting the writer threads, rendering), ends
// in a message and status 1, never in an abort, and every design is still reported.
TEST_F(CliTest, OutOfMemoryIsReportedNeverAnAbort) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer needs more address space than the limits here";
#endif
    saveDesign("d.tl2", sampleDesign(20, 10));
    saveDesign("e.tl2", sampleDesign(21, 11));
    fs::create_directory(path("out"));
    // 4000 x 4000 pixels: a 64 MB surface for each design.
    const std::vector<std::string> args{"--scale", "4",   "--size", "1000x1000",
                                        "-o",      "out", "d.tl2",  "e.tl2"};
    // From 16000 KiB: below, a dynamically linked exporter cannot map its libraries.
    for (const long limitKiB : {16000L, 20000L, 24000L, 32000L, 64000L}) {
        RunSetup setup;
        // 64000 KiB are 65,536,000 bytes, while a surface of 4000 x 4000 pixels at 4 bytes each
        // takes 64,000,000. Even the largest limit leaves about 1.5 MB for all the rest, so the
        // picture cannot be made at any of them; the limits differ in how early the memory runs
        // out.
        setup.addressSpaceKiB = limitKiB;
        const Outcome o = run(args, setup);
        EXPECT_EQ(o.status, 1) << limitKiB << " KiB: " << o.err;
        // Beginning with the program's name shows that the exporter wrote the message itself.
        // "terminate" is what the C++ runtime commonly prints when an exception is not caught.
        EXPECT_EQ(o.err.rfind("tessaly-export: ", 0), 0u) << limitKiB << " KiB: " << o.err;
        EXPECT_EQ(o.err.find("terminate"), std::string::npos) << o.err;
    }
    RunSetup setup;
    // At this limit the wording is fixed too. Both designs are named, so the failure of the first
    // did not end the batch.
    setup.addressSpaceKiB = 64000;
    EXPECT_EQ(run(args, setup).err,
              "tessaly-export: d.tl2: out/d.jpg: Zu wenig Arbeitsspeicher.\n"
              "tessaly-export: e.tl2: out/e.jpg: Zu wenig Arbeitsspeicher.\n");
    // Failed pictures leave nothing behind, not even a temporary file.
    EXPECT_TRUE(listing("out").empty());
}

// What the picture cannot show as the design asks is said on standard error, and the
// picture is still written: a caption character no installed face has, and a UTF-8
// caption line an older program left behind when it changed line 9.
TEST_F(CliTest, CaptionNotesOnStandardError) {
    const std::string buy = "\u041a\u0443\u043f\u0438\u0442\u044c";
    std::string older = ButtonFile::serialize(startup(), true);
    older.replace(older.find("text\r\n"), 4, "Buy");
    writeRaw(path("older.tl2"), older + "caption=" + buy + "\r\n");
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // U+E000 is a private use character, to which Unicode gives no shape, so ordinary fonts have
    // none for it. These are notes and not errors, which is why the status stays 0 for every case.
    const Case cases[] = {
        {{"--caption", "a\uE000", "box.png"},
         "tessaly-export: no installed font has the caption's U+E000; it is drawn as a box\n"},
        {{"older.tl2", "older.png"},
         "tessaly-export: older.tl2: the extended caption was dropped: line 9 no longer matches "
         "caption= (a program that knows only Windows-1252 changed it), so line 9 is used\n"},
        // A bidirectional control is drawn as nothing: no face needs it.
        {{"--caption", "\u202Ea\uE000", "bidi.png"},
         "tessaly-export: no installed font has the caption's U+E000; it is drawn as a box\n"},
    };
    for (const Case& c : cases) {
        const Outcome o = run(c.args);
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.err, c.err);
        EXPECT_FALSE(readAll(path(c.args.back())).empty()) << c.args.back();
    }
}

TEST_F(CliTest, ControlCharactersInNamesAreEscaped) {
    const std::pair<std::string, std::string> names[] = {
        {"x\x1b]0;owned\x07.tl2", "x\\x1B]0;owned\\x07.tl2"},
        {"two\nlines\r.tl2", "two\\nlines\\r.tl2"},
        {"tab\there.tl2", "tab\\there.tl2"},
        {"csi\xC2\x9B"
         "31m.tl2",
         "csi\\u009B31m.tl2"},
        {"raw\x9B"
         "31m.tl2",
         "raw\\x9B31m.tl2"},
        {"caf\xC3\xA9.tl2", "caf\xC3\xA9.tl2"},               // printable UTF-8 stays
        {"back\\x1B\\slash.tl2", "back\\\\x1B\\\\slash.tl2"}, // told from an escape
        {"\xE2\x80\xAEgpj.tl2", "\\u202Egpj.tl2"},            // right-to-left override
        {"\xE2\x80\xAA"
         "a\xE2\x80\xAC"
         "b\xE2\x81\xA6"
         "c\xE2\x81\xA9.tl2",
         "\\u202Aa\\u202Cb\\u2066c\\u2069.tl2"},
        {"\xE2\x80\x8F"
         "a\xE2\x80\x8E"
         "b\xD8\x9C.tl2",
         "\\u200Fa\\u200Eb\\u061C.tl2"}, // the invisible strong marks
        {"nb\xE2\x80\xAFsp\xE2\x81\xAA.tl2", "nb\xE2\x80\xAFsp\xE2\x81\xAA.tl2"}, // U+202F, U+206A
    };
    // No file has these names, so each run fails with a message that has to quote the name. The
    // single export and the batch are both tried and must show it alike.
    for (const auto& [name, shown] : names) {
        for (const bool batch : {false, true}) {
            const Outcome o = batch ? run({"-o", ".", name}) : run({name, "out.jpg"});
            EXPECT_EQ(o.status, 1);
            EXPECT_EQ(o.err, "tessaly-export: " + shown +
                                 ": Datei nicht gefunden: No such file or directory\n");
        }
    }
}

// --- Failures ---------------------------------------------------------------------------------

TEST_F(CliTest, UnreadableInputsExitOne) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // The first line reads as a number and the second does not, so this design exists but fails
    // while it is being read.
    writeRaw(path("bad.tl2"), "80\r\nfifty\r\n");
    const Case cases[] = {
        {{"missing.tl2", "a.jpg"},
         "tessaly-export: missing.tl2: Datei nicht gefunden: No such file or directory\n"},
        {{"bad.tl2", "a.jpg"}, "tessaly-export: bad.tl2: Ungültige numerische Eingabe.\n"},
        {{"--options", "none.opt", "a.jpg"},
         "tessaly-export: none.opt: Datei nicht gefunden: No such file or directory\n"},
    };
    for (const Case& c : cases) {
        const Outcome o = run(c.args);
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.err, c.message);
    }
    // Only the test's own bad file is there: a run whose input cannot be read leaves no output,
    // not even an empty one.
    EXPECT_EQ(listing(), std::set<std::string>{"bad.tl2"});
}

TEST_F(CliTest, UnwritableOutputExitsOneAndKeepsOldFiles) {
    writeRaw(path("keep.jpg"), "old");
    fs::create_directory(path("keeppressed.jpg")); // the pressed file cannot be created
    // A missing folder in OUTPUT ends with 1 and a message about the file that cannot be created.
    // A missing folder given to -o is refused with the command line and ends with 2.
    const Outcome missingFolder = run({"nowhere/a.jpg"});
    EXPECT_EQ(missingFolder.status, 1);
    EXPECT_EQ(missingFolder.err,
              "tessaly-export: Datei nowhere/a.jpg kann nicht erstellt werden: No such file or "
              "directory\n");

    // The two files of a --pressed export are written one after the other. The second fails here
    // and the first stays replaced, whereas the files of a button set are replaced together or not
    // at all.
    const Outcome pressed = run({"--pressed", "keep.jpg"});
    EXPECT_EQ(pressed.status, 1);
    EXPECT_EQ(pressed.err,
              "tessaly-export: Datei keeppressed.jpg kann nicht erstellt werden: Is a directory\n");
    EXPECT_NE(readAll(path("keep.jpg")), "old") << "the normal picture is written first";

    if (::access("/dev/full", W_OK) == 0) {
        // The device can be opened and only the writing fails, so the message is the one for a
        // failed write and not the one for a file that cannot be created.
        const Outcome full = run({"--format", "bmp", "/dev/full"});
        EXPECT_EQ(full.status, 1);
        EXPECT_EQ(full.err, "tessaly-export: /dev/full: Stream-Write-Fehler: No space left on "
                            "device\n");
    }
    // Both names were there from the start, so this shows that the failed exports left no
    // temporary or partial file.
    EXPECT_EQ(listing(), (std::set<std::string>{"keep.jpg", "keeppressed.jpg"}));
}

TEST_F(CliTest, BatchGoesOnPastBadDesigns) {
    saveDesign("one.tl2", sampleDesign(50, 30));
    saveDesign("two.tl2", sampleDesign(51, 31));
    writeRaw(path("broken.tl2"), "80\r\n$\r\n");
    fs::create_directory(path("out"));
    const Outcome o =
        run({"-o", "out", "--pressed", "one.tl2", "broken.tl2", "missing.tl2", "two.tl2"});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err,
              "tessaly-export: broken.tl2: Ungültige numerische Eingabe.\n"
              "tessaly-export: missing.tl2: Datei nicht gefunden: No such file or directory\n");
    EXPECT_EQ(listing("out"),
              (std::set<std::string>{"one.jpg", "onepressed.jpg", "two.jpg", "twopressed.jpg"}));

    FontTextRenderer fonts;
    ButtonExporter exporter(fonts);
    const Options options = opts(true, false, 0);
    for (const auto& [design, name] :
         {std::pair{sampleDesign(50, 30), "one"}, std::pair{sampleDesign(51, 31), "two"}}) {
        // The core's files have the same names for both designs, so each pair is compared before
        // the next turn writes over it. The bad designs between the two good ones must not change
        // a byte of their pictures.
        const auto result = exporter.exportFiles(design, options, PictureFormat::Jpeg,
                                                 path("core.jpg"), path("corepressed.jpg"));
        EXPECT_EQ(readAll(path("out/" + std::string(name) + ".jpg")), readAll(path("core.jpg")));
        EXPECT_EQ(readAll(path("out/" + std::string(name) + "pressed.jpg")),
                  readAll(path("corepressed.jpg")));
    }

    // Every design good: status 0, and --format picks the extension.
    const Outcome good = run({"--format", "png", "-o", "out/", "one.tl2", "two.tl2"});
    EXPECT_EQ(good.status, 0) << good.err;
    EXPECT_TRUE(good.err.empty()) << "a batch reports nothing but errors";
    EXPECT_TRUE(fs::exists(path("out/one.png")));
    // The pressed JPEGs of the first run are still in out. --pressed was not given this time, so
    // no pressed PNG may join them.
    EXPECT_FALSE(fs::exists(path("out/onepressed.png")));
    EXPECT_TRUE(fs::exists(path("out/two.png")));
}

// A batch longer than one round of renames: the rounds run while later designs render,
// and still every line comes in the designs' order (one per design with --verbose), every
// good design is in place and no temporary file is left.
TEST_F(CliTest, BatchOfManyRoundsKeepsTheOrder) {
    constexpr int kDesigns = 400;
    fs::create_directory(path("out"));
    fs::create_directory(path("out/d200.jpg")); // its picture cannot be created
    // With four jobs designs may finish in another order than they were named, so the order of the
    // messages is something the program has to see to.
    std::vector<std::string> args{"-v", "--jobs", "4", "-o", "out"};
    std::vector<std::string> expected; // each line, or the end of a --verbose line
    // Starts with the folder made above, because listing() counts folders as well.
    std::set<std::string> written{"d200.jpg"};
    for (int i = 0; i < kDesigns; ++i) {
        const std::string name = "d" + std::to_string(i);
        args.push_back(name + ".tl2");
        // The missing designs are still named on the command line, and each has its own line among
        // the expected ones. Together with the one whose picture is blocked, that leaves 394 of
        // 400 pictures written.
        if (i % 97 == 0) { // 0, 97, 194, 291 and 388 are missing
            expected.push_back("tessaly-export: " + name +
                               ".tl2: Datei nicht gefunden: No such file or directory");
            continue;
        }
        // Widths run from 10 to 22 and heights from 8 to 12, so neighbouring designs differ in
        // size while all of them stay small.
        saveDesign(name + ".tl2", sampleDesign(10 + i % 13, 8 + i % 5));
        // 200 leaves 6 when divided by 97, so this design exists and only its picture cannot be
        // put in place.
        if (i == 200) {
            expected.push_back("tessaly-export: d200.tl2: Datei out/d200.jpg kann nicht "
                               "erstellt werden: Is a directory");
        } else {
            expected.push_back(": out/" + name + ".jpg");
            written.insert(name + ".jpg");
        }
    }
    const Outcome o = run(args);
    EXPECT_EQ(o.status, 1);
    std::istringstream lines(o.err);
    std::vector<std::string> got;
    for (std::string line; std::getline(lines, line);) {
        got.push_back(line);
    }
    ASSERT_EQ(got.size(), expected.size()) << o.err;
    for (std::size_t i = 0; i < got.size(); ++i) {
        // Lines for written pictures are stored from ": " on and compared at their end, since the
        // verbose wording before it is tested elsewhere. Error lines begin with the program's
        // name, so they never start that way and are compared whole.
        if (expected[i].rfind(": ", 0) == 0) {
            EXPECT_TRUE(got[i].ends_with(expected[i])) << i << ": " << got[i];
        } else {
            EXPECT_EQ(got[i], expected[i]) << i;
        }
    }
    EXPECT_EQ(listing("out"), written); // no temporary file either
}

TEST_F(CliTest, ProgressLineOnlyOnATerminalWithManyDesigns) {
    std::vector<std::string> designs;
    for (int i = 0; i < 5; ++i) {
        designs.push_back("d" + std::to_string(i) + ".tl2");
        saveDesign(designs.back(), sampleDesign(30 + i, 20));
    }
    fs::create_directory(path("out"));
    // Takes the first count designs, so the runs with four and with five differ only in that
    // number. The option -q, if wanted, goes before the file names.
    auto args = [&](std::size_t count, bool quiet) {
        std::vector<std::string> a{"-o", "out"};
        if (quiet) {
            a.push_back("-q");
        }
        a.insert(a.end(), designs.begin(), designs.begin() + long(count));
        return a;
    };
    // Filled by position: a terminal, no input, 60 seconds, no memory limit, and standard output
    // read from a file.
    const RunSetup terminal{true, std::nullopt, 60, 0, {}};
    const Outcome many = run(args(5, false), terminal);
    EXPECT_EQ(many.status, 0);
    // The progress texts of all designs arrive in one stream, so the first and the last are
    // searched for in it and not compared with the whole.
    EXPECT_NE(many.err.find("5/5 d4.tl2"), std::string::npos) << many.err;
    EXPECT_NE(many.err.find("1/5 d0.tl2"), std::string::npos) << many.err;

    // This run and the next two each take away one condition: the number of designs, the wish for
    // messages, and the terminal. Each alone has to silence the progress line.
    EXPECT_TRUE(run(args(4, false), terminal).err.empty()) << "four are few";
    EXPECT_TRUE(run(args(5, true), terminal).err.empty()) << "-q";
    EXPECT_TRUE(run(args(5, false)).err.empty()) << "not a terminal";
}

// --- Button sets -----------------------------------------------------------------------------

INSTANTIATE_TEST_SUITE_P(
    SetErrors, CliUsage,
    ::testing::Values(
        UsageCase{"CssWithoutSet", {"--css", "a.png"}, "--css needs --sheet or --nine-slice"},
        UsageCase{"StatesWithoutSet", {"--states", "normal", "a.png"}, "--states needs --sheet"},
        UsageCase{"HoverWithoutSet", {"--hover-colour", "1,2,3", "a.png"}, "needs --sheet"},
        UsageCase{"WebpWithoutSet", {"--webp", "a.png"}, "--webp needs --sheet or --nine-slice"},
        UsageCase{"CssBevelWithSheet",
                  {"--css-bevel", "--sheet", "a.css"},
                  "--sheet cannot be combined with --css-bevel"},
        UsageCase{"CssBevelWithAtlas",
                  {"--css-bevel", "--atlas", "a.css"},
                  "--atlas cannot be combined with --css-bevel"},
        UsageCase{"CssBevelAsJpeg", {"--css-bevel", "a.jpg"}, "name the output 'a.jpg' .png"},
        UsageCase{"BothSets", {"--sheet", "--nine-slice", "a.png"}, "either --sheet or"},
        UsageCase{"SetWithPressed", {"--sheet", "--pressed", "a.png"}, "--pressed cannot"},
        UsageCase{"SetAsJpeg", {"--sheet", "--format", "jpg", "a.png"}, "PNG pictures only"},
        UsageCase{"SetOutputNotPng", {"--nine-slice", "a.jpg"}, "written as PNG"},
        UsageCase{"NineSliceScale",
                  {"--nine-slice", "--scale", "2", "a.png"},
                  "--scale cannot be combined with --nine-slice\n"},
        UsageCase{"NinePatchScale",
                  {"--nine-patch", "--scale", "4", "a.png"},
                  "--scale cannot be combined with --nine-patch\n"},
        UsageCase{"NinePatchPressed",
                  {"--nine-patch", "--pressed", "a.png"},
                  "--pressed cannot be combined with --nine-patch:"},
        // A class named after a file with a blank could not be used in a class attribute.
        UsageCase{"CssClassWithSpace",
                  {"--sheet", "--css", "a b.png"},
                  "the output name 'a b.png' holds a space or another blank, which the class "
                  "--css names after it cannot hold"},
        UsageCase{"PackCssDesignWithSpace",
                  {"--pack", "--css", "ok.tl2", "d/a b.tl2", "ui.png"},
                  "the design name 'd/a b.tl2' holds a space"},
        UsageCase{"PackCssDesignWithTab",
                  {"--pack", "--css", "a\tb.tl2", "ui.png"},
                  "the design name 'a\\tb.tl2' holds a space"},
        UsageCase{"BatchCssOutputWithSpace",
                  {"--nine-slice", "--css", "-o", ".", "a b.tl2"},
                  "a b.tl2: the output name './a b.png' holds a space"},
        UsageCase{"UnknownState",
                  {"--sheet", "--states", "normal,active", "a.png"},
                  "unknown state 'active': the states are normal, hover, pressed, disabled "
                  "and focus"},
        UsageCase{"StateTwice", {"--sheet", "--states", "hover,hover", "a.png"}, "named twice"},
        UsageCase{"HoverColourBad", {"--sheet", "--hover-colour", "1,2", "a.png"}, "R,G,B"},
        UsageCase{"HoverColourHexBad",
                  {"--sheet", "--hover-colour", "# 12345", "a.png"},
                  "--hover-colour takes #RRGGBB"}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

struct SetCase {
    const char* name;
    std::vector<std::string> args; // "DESIGN" stands for the design file
    bool withDesign;
    // What the core is asked for; it has to mean the same as args, because the test compares the
    // bytes of the two results.
    SetExport::Request request;
    // Names as they come from the output set.png. The test adds the design file itself when there
    // is one.
    std::set<std::string> files;
};

// Fills the fields that the command line's set options stand for. The engine texts and webp have
// no parameter here and keep their defaults; withTexts() adds the former, and a case that wants
// the latter sets it itself.
SetExport::Request setRequest(SetExport::Kind kind, std::vector<ButtonSet::State> states, bool css,
                              bool atlas, std::optional<Rgb> hover, uint32_t scale,
                              bool ninePatch = false) {
    SetExport::Request r;
    r.kind = kind;
    r.states = std::move(states);
    r.css = css;
    r.atlas = atlas;
    r.ninePatch = ninePatch;
    r.hover = hover;
    r.scale = scale;
    return r;
}

SetExport::Request withTexts(SetExport::Request r, std::vector<SetAtlas::Text> texts) {
    r.texts = std::move(texts);
    return r;
}

class CliSets : public CliTest, public ::testing::WithParamInterface<SetCase> {};

// Every file the command line writes is the core's set of the same design and request.
TEST_P(CliSets, FilesEqualTheCoreSet) {
    const SetCase& c = GetParam();
    const ButtonDesign d = sampleDesign(61, 30);
    if (c.withDesign) {
        saveDesign("design.tl2", d);
    }
    std::vector<std::string> args;
    for (const std::string& a : c.args) {
        args.push_back(a == "DESIGN" ? "design.tl2" : a);
    }
    // Every case names set.png as its output, even the one for --css-bevel, which makes only
    // set.css from that name.
    args.push_back("set.png");
    const Outcome o = run(args);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(o.err.empty()) << "a single export prints nothing when it succeeds";

    std::set<std::string> expected = c.files;
    if (c.withDesign) {
        expected.insert("design.tl2");
    }
    EXPECT_EQ(listing(), expected);

    FontTextRenderer fonts;
    SetExport exporter(fonts);
    const ButtonDesign design = c.withDesign ? d : startup();
    // prepare takes the design both as it is and scaled. Its result holds each file's name and
    // bytes, so nothing of the core's set has to be read from disk for the comparison.
    const auto prepared =
        exporter.prepare(design, scaledBy(design, c.request.scale), c.request, "set.png");
    // Fatal and done before the loop: a file that the core did not prepare would otherwise not be
    // missed by comparing only those it did.
    ASSERT_EQ(prepared.files.size(), c.files.size());
    for (const auto& f : prepared.files) {
        EXPECT_EQ(readAll(path(f.path)), f.bytes) << f.path;
    }

    // The same set from a batch, whose writer threads encode its pictures: the same
    // pictures under the design's name (the CSS and atlas name them, so they differ).
    if (c.withDesign) {
        fs::create_directory(path("out"));
        // set.png goes and a folder takes its place, so the files are now named after design.tl2.
        args.pop_back();
        args.insert(args.end(), {"-o", "out"});
        const Outcome batch = run(args);
        ASSERT_EQ(batch.status, 0) << batch.err;
        for (const auto& f : prepared.files) {
            const std::string name = "design" + f.path.substr(3); // set... -> design...
            if (name.ends_with(".png")) {
                EXPECT_EQ(readAll(path("out/" + name)), f.bytes) << name;
            } else {
                EXPECT_TRUE(fs::exists(path("out/" + name))) << name;
            }
        }
        // Every expected name was found above, so an equal count leaves no room for an extra file.
        EXPECT_EQ(listing("out").size(), prepared.files.size());
    }
}

using S = ButtonSet::State;
// States keep the order of --states, so the request lists pressed, normal, hover just as the
// argument does. At scale 2 the pictures and the atlas come twice, plain and with @2x, but the
// style sheet once. --nine-patch is a 9-slice set with one more flag: each state gives its plain
// picture and a .9.png. In a 9-slice set --atlas adds a common set.png and set.json. focus is
// missing from the default states and appears only where --states names it.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliSets,
    ::testing::Values(
        SetCase{"StartupSheet",
                {"--sheet"},
                false,
                setRequest(SetExport::Kind::Sheet, ButtonSet::allStates(), false, false, {}, 1),
                {"set.png"}},
        SetCase{"SheetWithEverything",
                {"--sheet", "--css", "--atlas", "--scale", "2", "--hover-colour", "255,0,0",
                 "--states", "pressed,normal,hover", "DESIGN"},
                true,
                setRequest(SetExport::Kind::Sheet, {S::Pressed, S::Normal, S::Hover}, true, true,
                           Rgb{255, 0, 0}, 2),
                {"set.png", "set@2x.png", "set.css", "set.json", "set@2x.json"}},
        SetCase{"HoverColourHex",
                {"--sheet", "--hover-colour", "#FF8000", "DESIGN"},
                true,
                setRequest(SetExport::Kind::Sheet, ButtonSet::allStates(), false, false,
                           Rgb{255, 128, 0}, 1),
                {"set.png"}},
        SetCase{"NineSlice",
                {"--nine-slice", "--css", "--atlas", "DESIGN"},
                true,
                setRequest(SetExport::Kind::NineSlice, ButtonSet::allStates(), true, true, {}, 1),
                {"set-normal.png", "set-hover.png", "set-pressed.png", "set-disabled.png",
                 "set.css", "set.png", "set.json"}},
        SetCase{"NinePatch",
                {"--nine-patch", "--states=pressed,normal", "DESIGN"},
                true,
                setRequest(SetExport::Kind::NineSlice, {S::Pressed, S::Normal}, false, false, {}, 1,
                           true),
                {"set-pressed.png", "set-normal.png", "set-pressed.9.png", "set-normal.9.png"}},
        SetCase{
            "NineSliceTwoStates",
            {"--nine-slice", "--states=normal,pressed", "DESIGN"},
            true,
            setRequest(SetExport::Kind::NineSlice, {S::Normal, S::Pressed}, false, false, {}, 1),
            {"set-normal.png", "set-pressed.png"}},
        // The engine texts: a 9-slice set stacks its pictures for them even without --atlas;
        // "--godot 3" takes the number, "--godot DESIGN" leaves the file name alone.
        SetCase{"NineSliceEngineTexts",
                {"--nine-slice", "--godot", "3", "--gdx-atlas", "DESIGN"},
                true,
                withTexts(setRequest(SetExport::Kind::NineSlice, ButtonSet::allStates(), false,
                                     false, {}, 1),
                          {SetAtlas::Text::GdxAtlas, SetAtlas::Text::GodotTheme3}),
                {"set-normal.png", "set-hover.png", "set-pressed.png", "set-disabled.png",
                 "set.png", "set.atlas", "set.tres"}},
        SetCase{"SheetGodot4",
                {"--sheet", "--atlas", "--godot", "DESIGN"},
                true,
                withTexts(setRequest(SetExport::Kind::Sheet, ButtonSet::allStates(), false, true,
                                     {}, 1),
                          {SetAtlas::Text::GodotTheme4}),
                {"set.png", "set.json", "set.tres"}},
        SetCase{"SheetWithWebp",
                {"--sheet", "--css", "--webp", "--scale", "2", "--states=normal,focus", "DESIGN"},
                true,
                [] {
                    // webp is set after setRequest() has made the rest, in a function called on
                    // the spot so that the case still gets a finished value.
                    SetExport::Request r = setRequest(SetExport::Kind::Sheet, {S::Normal, S::Focus},
                                                      true, false, {}, 2);
                    r.webp = true;
                    return r;
                }(),
                {"set.png", "set@2x.png", "set.css", "set.webp", "set@2x.webp"}},
        SetCase{"CssBevel",
                {"--css-bevel", "--hover-colour", "1,2,3", "DESIGN"},
                true,
                setRequest(SetExport::Kind::CssBevel, ButtonSet::allStates(), true, false,
                           Rgb{1, 2, 3}, 1),
                {"set.css"}}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST_F(CliTest, SetBatchWritesEachDesignsSet) {
    saveDesign("one.tl2", sampleDesign(50, 30));
    saveDesign("two.tl2", sampleDesign(51, 31));
    writeRaw(path("broken.tl2"), "80\r\n$\r\n");
    fs::create_directory(path("out"));
    const Outcome o = run({"--sheet", "--css", "-o", "out", "one.tl2", "broken.tl2", "two.tl2"});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "tessaly-export: broken.tl2: Ungültige numerische Eingabe.\n");
    // Nothing of broken.tl2 appears, and the set of the design after it is complete.
    EXPECT_EQ(listing("out"), (std::set<std::string>{"one.png", "one.css", "two.png", "two.css"}));
    FontTextRenderer fonts;
    SetExport exporter(fonts);
    // A default request with css switched on is what --sheet --css stands for. Its files come with
    // the picture first and the style sheet second, which the two indexes below rely on.
    SetExport::Request r;
    r.css = true;
    // The design is passed twice because at scale 1 the scaled one is the same.
    const auto two = exporter.prepare(sampleDesign(51, 31), sampleDesign(51, 31), r, "two.png");
    EXPECT_EQ(readAll(path("out/two.png")), two.files[0].bytes);
    EXPECT_EQ(readAll(path("out/two.css")), two.files[1].bytes);

    const Outcome nine = run({"--nine-slice", "--states", "pressed", "-o", "out", "one.tl2"});
    EXPECT_EQ(nine.status, 0) << nine.err;
    EXPECT_TRUE(nine.err.empty()) << "a batch reports nothing but errors";
    EXPECT_TRUE(fs::exists(path("out/one-pressed.png")));
}

// A set is replaced as a unit: a file of it that cannot be written (a folder in its place,
// a link to a full device) leaves every file of the previous set as it was, and in a batch
// the other designs' sets are written.
struct SetUnitCase {
    const char* name;
    std::vector<std::string> args; ///< then the design (single) or -o out and two designs
    bool batch;
    const char* broken; ///< the file that cannot be written (in out/ for a batch)
    bool device;        ///< a link to /dev/full, else a folder
    const char* error;  ///< the message after "tessaly-export: "
};

class CliSetUnit : public CliTest, public ::testing::WithParamInterface<SetUnitCase> {};

TEST_P(CliSetUnit, FailureLeavesThePreviousSetWhole) {
    const SetUnitCase& c = GetParam();
    if (c.device && ::access("/dev/full", W_OK) != 0) {
        GTEST_SKIP() << "/dev/full is not writable here";
    }
    saveDesign("a.tl2", sampleDesign(50, 30));
    saveDesign("b.tl2", sampleDesign(51, 31));
    std::vector<std::string> args = c.args;
    // Goes in front of the names from listing(), which come without their folder.
    const std::string folder = c.batch ? "out/" : "";
    if (c.batch) {
        fs::create_directory(path("out"));
        args.insert(args.end(), {"-o", "out", "a.tl2", "b.tl2"});
    } else {
        args.insert(args.end(), {"a.tl2", "a.png"});
    }
    // Every file of a's set exists with earlier content; b's (batch) do not exist yet.
    const Outcome first = run(args);
    ASSERT_EQ(first.status, 0) << first.err;
    // The run just done shows which files make up a's set, so the test needs no list of its own
    // and follows the options of each case.
    std::set<std::string> aFiles;
    for (const std::string& name : listing(c.batch ? "out" : "")) {
        // The set's files begin with their design's letter, and the design files themselves are
        // passed over. In a single export b.tl2 is present but not exported, so only the batch has
        // files of b to remove.
        if (name.rfind("a", 0) == 0 && name != "a.tl2") {
            aFiles.insert(name);
            // The text tells old from new: a file replaced by the second run no longer reads
            // "previous" and its own name.
            writeRaw(path(folder + name), "previous " + name);
        } else if (name.rfind("b", 0) == 0 && name != "b.tl2") {
            fs::remove(path(folder + name));
        }
    }
    // Makes sure that the case breaks a file that belongs to the set. With any other name the
    // second run would have nothing in its way and the test would not try what it is for.
    ASSERT_EQ(aFiles.count(c.broken), 1u);
    fs::remove(path(folder + c.broken));
    // The two kinds fail at different moments. A folder in the file's place stops its creation,
    // and the message says so. A link to /dev/full can be opened, and the error comes only when
    // data is written.
    if (c.device) {
        fs::create_symlink("/dev/full", path(folder + c.broken));
    } else {
        fs::create_directory(path(folder + c.broken));
    }

    const Outcome o = run(args);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, std::string("tessaly-export: ") + c.error + "\n");
    for (const std::string& name : aFiles) {
        // The broken one is now a folder or a link to a device and has no earlier text to compare.
        if (name != c.broken) {
            EXPECT_EQ(readAll(path(folder + name)), "previous " + name) << "replaced: " << name;
        }
    }
    // The broken name stays in the list, since the folder or link put there must still be in its
    // place after the failure.
    std::set<std::string> expected = aFiles;
    if (c.batch) {
        for (const std::string& name : aFiles) {
            expected.insert("b" + name.substr(1)); // b's set written whole
        }
    } else {
        // A single export works in dir_ itself, where both design files lie. b.tl2 was saved too,
        // though only a batch uses it.
        expected.insert({"a.tl2", "b.tl2"});
    }
    EXPECT_EQ(listing(c.batch ? "out" : ""), expected) << "a temporary file was left";
}

// A batch puts the design's name in front of the reason, a single export does not. The broken file
// is a text in three cases and one of the state pictures in the last, so the rule is tried on both
// kinds.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliSetUnit,
    ::testing::Values(
        SetUnitCase{"SheetAtlasIsAFolder",
                    {"--sheet", "--css", "--atlas"},
                    false,
                    "a.json",
                    false,
                    "Datei a.json kann nicht erstellt werden: Is a directory"},
        SetUnitCase{"SheetAtlasOnAFullDisk",
                    {"--sheet", "--css", "--atlas"},
                    false,
                    "a.json",
                    true,
                    "a.json: Stream-Write-Fehler: No space left on device"},
        SetUnitCase{"NineSliceBatchCssIsAFolder",
                    {"--nine-slice", "--css", "--atlas"},
                    true,
                    "a.css",
                    false,
                    "a.tl2: Datei out/a.css kann nicht erstellt werden: Is a directory"},
        SetUnitCase{"NineSliceBatchPictureOnAFullDisk",
                    {"--nine-slice", "--css", "--atlas"},
                    true,
                    "a-disabled.png",
                    true,
                    "a.tl2: out/a-disabled.png: Stream-Write-Fehler: No space left on device"}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// Two designs, or a design and a set, that would write one file: refused before anything
// is written, both inputs named.
TEST_F(CliTest, SetCollisionsAreRefusedBeforeWriting) {
    fs::create_directory(path("a"));
    fs::create_directory(path("b"));
    fs::create_directory(path("out"));
    saveDesign("a/x.tl2", sampleDesign(40, 20));
    saveDesign("b/x.tl2", sampleDesign(41, 21));
    saveDesign("n-normal.png", sampleDesign(42, 22)); // a design file with an odd name
    const std::string designBytes = readAll(path("n-normal.png"));
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // For the output n.png a 9-slice set writes n-normal.png, which is the very design being read.
    // In the last case the sheet named after that design goes to ./n-normal.png, another spelling
    // of the same file. Two 9-slice sets of one name collide in each state picture, and the
    // message names the normal one.
    const Case cases[] = {
        {{"--sheet", "-o", "out", "a/x.tl2", "b/x.tl2"},
         "a/x.tl2 and b/x.tl2 would both be written to out/x.png"},
        {{"--nine-slice", "-o", "out", "a/x.tl2", "./b/x.tl2"},
         "a/x.tl2 and ./b/x.tl2 would both be written to out/x-normal.png"},
        {{"--sheet", "--css", "-o", "out", "a/x.tl2", "b/x.tl2"}, "would both be written to"},
        {{"--nine-slice", "n-normal.png", "n.png"},
         "n-normal.png would be overwritten by its own picture n-normal.png"},
        {{"--sheet", "--css", "-o", ".", "a/x.tl2", "n-normal.png"},
         "n-normal.png would be overwritten by its own picture ./n-normal.png"},
    };
    for (const Case& c : cases) {
        const Outcome o = run(c.args);
        EXPECT_EQ(o.status, 2) << c.message;
        EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
        EXPECT_TRUE(listing("out").empty());
        // x.png would come from the other design of the last case and n-hover.png from the 9-slice
        // case. Neither may exist, since a refusal covers the whole run and not just the file in
        // dispute.
        EXPECT_FALSE(fs::exists(path("x.png")));
        EXPECT_FALSE(fs::exists(path("n-hover.png")));
        EXPECT_EQ(readAll(path("n-normal.png")), designBytes);
    }
}

// The CSS names the pictures as a browser reads them (percent-encoded; a space, which the
// class could not hold, is refused with --css); a name that is no UTF-8 is fine where no
// text holds it; a bevel that leaves no middle has no 9-slice CSS.
TEST_F(CliTest, SetNamesInTheGeneratedText) {
    // Characters with a meaning in a URL are escaped: # gives %23 and ? gives %3F. The % itself
    // gives %25, so the %20 in the file's name becomes %2520 and is not decoded to a space. The
    // letter outside ASCII stays as it is.
    const Outcome odd = run({"--sheet", "--css", "caf\xC3\xA9#1?a%20b.png"});
    ASSERT_EQ(odd.status, 0) << odd.err;
    EXPECT_NE(
        readAll(path("caf\xC3\xA9#1?a%20b.css")).find("url(\"caf\xC3\xA9%231%3Fa%2520b.png\")"),
        std::string::npos);

    // Only a picture is written here, so the byte that is no UTF-8 never gets into a text. With
    // --css a name like this is refused.
    const Outcome pictures = run({"--sheet", "raw\xE9.png"});
    EXPECT_EQ(pictures.status, 0) << pictures.err;
    EXPECT_TRUE(fs::exists(path("raw\xE9.png")));

    ButtonDesign deep = sampleDesign(40, 50);
    deep.depth = 20; // 20 + 20 fill the width
    saveDesign("deep.tl2", deep);
    const std::set<std::string> before = listing();
    const Outcome nine = run({"--nine-slice", "--css", "deep.tl2", "deep.png"});
    // Ends with 1 and without a usage error, because the trouble lies in the design and not on the
    // command line.
    EXPECT_EQ(nine.status, 1);
    EXPECT_EQ(nine.err, "tessaly-export: deep.png: The bevel (depth 20) of the 40 x 50 button "
                        "leaves no middle to stretch, which a 9-slice style sheet needs.\n");
    EXPECT_EQ(listing(), before);
    fs::create_directory(path("out"));
    const Outcome batch = run({"--nine-slice", "--css", "-o", "out", "deep.tl2"});
    EXPECT_EQ(batch.status, 1);
    EXPECT_NE(batch.err.find("deep.tl2: "), std::string::npos) << batch.err;
    EXPECT_NE(batch.err.find("leaves no middle to stretch"), std::string::npos) << batch.err;
    // Without its style sheet the set is not complete, so its state pictures are not left behind
    // either.
    EXPECT_TRUE(listing("out").empty());
}

TEST_F(CliTest, HelpShowsSetsWithHtml) {
    const Outcome help = run({"--help"});
    for (const char* text :
         {"--sheet", "--nine-slice", "--states", "--css", "--atlas", "--hover-colour",
          "OUTPUT@Nx.png", "<button class=\"ok\"", "<link rel=\"stylesheet\" href=\"wide.css\">"}) {
        EXPECT_NE(help.out.find(text), std::string::npos) << text;
    }
}

// ---- --pack: many designs on shared sheets ---------------------------------------------

INSTANTIATE_TEST_SUITE_P(
    PackErrors, CliUsage,
    ::testing::Values(
        UsageCase{
            "PaddingWithoutPack", {"--sheet", "--padding", "2", "a.png"}, "--padding needs --pack"},
        UsageCase{"MaxSizeWithoutPack", {"--max-size=64", "a.png"}, "--max-size needs --pack"},
        UsageCase{"PackWithOutputDir",
                  {"--pack", "-o", ".", "a.tl2"},
                  "--output-dir cannot be combined with --pack"},
        UsageCase{"PackWithNineSlice",
                  {"--pack", "--nine-slice", "a.tl2", "a.png"},
                  "--nine-slice cannot be combined with --pack"},
        UsageCase{"PackWithWebp",
                  {"--pack", "--webp", "a.tl2", "ui.png"},
                  "--webp cannot be combined with --pack"},
        UsageCase{"PackWithScale",
                  {"--pack", "--scale", "2", "a.tl2", "a.png"},
                  "--scale cannot be combined with --pack"},
        UsageCase{"PackOutputOnly", {"--pack", "a.png"}, "--pack needs the design files"},
        UsageCase{"PackNotPng", {"--pack", "a.tl2", "a.jpg"}, "name the output 'a.jpg' .png"},
        UsageCase{"PackStandardInput", {"--pack", "-", "a.png"}, "standard input (-)"},
        UsageCase{"PackStandardInputAmongDesigns",
                  {"--pack", "a.tl2", "-", "b.tl2", "a.png"},
                  "standard input (-) has no name to call a packed design by"},
        UsageCase{"PackMaxSizeTooSmall",
                  {"--pack", "--max-size", "8", "a.tl2", "a.png"},
                  "from 16 to 16384"},
        UsageCase{"NinePatchWithSheet",
                  {"--sheet", "--nine-patch", "a.png"},
                  "give either --sheet or --nine-patch"},
        UsageCase{"PackWithNinePatch",
                  {"--pack", "--nine-patch", "a.tl2", "a.png"},
                  "--nine-patch cannot be combined with --pack"},
        UsageCase{"PackWithGodot",
                  {"--pack", "--godot", "a.tl2", "a.png"},
                  "--godot cannot be combined with --pack: a theme gives Button the looks of "
                  "one design"},
        UsageCase{"GodotWithoutSet", {"--godot", "a.png"}, "--godot needs --sheet or --nine-slice"},
        UsageCase{"GdxAtlasWithoutSet",
                  {"--gdx-atlas", "a.png"},
                  "--gdx-atlas needs --sheet or --nine-slice"},
        UsageCase{"GodotVersionUnknown",
                  {"--sheet", "--godot=2", "a.png"},
                  "--godot takes the Godot version 3 or 4, not '2'"},
        UsageCase{"GodotTwice",
                  {"--sheet", "--godot", "--godot", "3", "a.png"},
                  "--godot may be given only once"},
        // A region of the text atlas is a line of its own; a colon makes it a field.
        UsageCase{"GdxAtlasNameWithColon",
                  {"--pack", "--gdx-atlas", "a:b.tl2", "ui.png"},
                  "the design name 'a:b.tl2' cannot name a region of the --gdx-atlas text atlas"},
        UsageCase{"GodotOutputNotUtf8",
                  {"--sheet", "--godot", "caf\xE9.png"},
                  "the output name 'caf\\xE9.png' is not valid UTF-8, and --gdx-atlas or --godot "
                  "writes it"},
        UsageCase{"PackPressed",
                  {"--pack", "--pressed", "a.tl2", "a.png"},
                  "--pressed cannot be combined with --pack"}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// The files of a pack are the core's pack of the same designs, byte for byte, and a
// second run writes the same bytes.
TEST_F(CliTest, PackFilesEqualTheCorePack) {
    // The order of this list is used twice, for the command line and for the members given to the
    // core, so that both packs are laid out from the same sequence.
    const std::vector<std::pair<std::string, ButtonDesign>> designs{
        {"ok", sampleDesign(50, 30)},
        {"cancel", sampleDesign(61, 30)},
        {"buy", sampleDesign(40, 22)}};
    std::vector<std::string> names;
    for (const auto& [name, d] : designs) {
        saveDesign(name + ".tl2", d);
        names.push_back(name + ".tl2");
    }
    struct Case {
        std::vector<std::string> options;
        std::vector<std::string> files;
        // The cases fill it by position: padding, extrusion, largest size, power of two. {2, 1, 0,
        // true} stands for --padding 2 --extrude 1 --power-of-two, with 0 where no --max-size is
        // given.
        SheetPacker::Options layout;
    };
    // With at most 128 pixels a side the buttons need two sheets, and then both the pictures and
    // the atlases are numbered. As long as one sheet is enough the name stays ui.png.
    const Case cases[] = {
        {{"--css", "--atlas", "--padding", "2", "--extrude", "1", "--power-of-two"},
         {"ui.png", "ui.css", "ui.json"},
         {2, 1, 0, true}},
        {{"--atlas", "--max-size", "128"},
         {"ui-1.png", "ui-2.png", "ui-1.json", "ui-2.json"},
         {0, 0, 128, false}},
        {{}, {"ui.png"}, {}},
    };
    FontTextRenderer fonts;
    SetPack pack(fonts);
    for (const Case& c : cases) {
        std::vector<std::string> args{"--pack"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.insert(args.end(), names.begin(), names.end());
        args.push_back("ui.png");
        const Outcome o = run(args);
        ASSERT_EQ(o.status, 0) << o.err;
        EXPECT_TRUE(o.err.empty()) << o.err;
        std::set<std::string> expected(c.files.begin(), c.files.end());
        expected.insert(names.begin(), names.end());
        EXPECT_EQ(listing(), expected);

        SetPack::Request r;
        // Read from the case's own options, so that the request cannot say something else than the
        // command line did.
        r.css = std::find(c.options.begin(), c.options.end(), "--css") != c.options.end();
        r.atlas = std::find(c.options.begin(), c.options.end(), "--atlas") != c.options.end();
        r.layout = c.layout;
        std::vector<SetPack::Member> members;
        for (const auto& [name, d] : designs) {
            // The member is called by the design file's name without .tl2, which is also how the
            // program has to call it for the atlas and the style sheet to agree.
            members.push_back(pack.render(name, d, r));
        }
        const auto prepared = SetPack::prepare(members, r, "ui.png");
        ASSERT_EQ(prepared.files.size(), c.files.size());
        std::map<std::string, std::string> first;
        for (const auto& f : prepared.files) {
            EXPECT_EQ(readAll(path(f.path)), f.bytes) << f.path;
            first[f.path] = readAll(path(f.path));
        }
        // Writes over the files of the first run, so it also shows that output already in place
        // does not change the result.
        ASSERT_EQ(run(args).status, 0);
        for (const auto& [file, bytes] : first) {
            EXPECT_EQ(readAll(path(file)), bytes) << "second run: " << file;
            // Removed because the next case compares the whole folder with its own list.
            fs::remove(path(file));
        }
    }
}

// Without --max-size a pack stays on one sheet up to 4096 pixels a side and goes on sheets
// of at most 4096 beyond; --max-size 0 lifts the limit. The pixels are the same either
// way, and the same on one thread as on several.
TEST_F(CliTest, PackDefaultSizeLimit) {
    std::vector<std::string> names;
    // 17 buttons of 1000 x 1000 pixels make 17,000,000, while a sheet of 4096 x 4096 has
    // 16,777,216. Four fit along each side, so one sheet takes 16 at most and the last needs a
    // second. --states normal keeps it to one picture per design.
    for (int i = 0; i < 17; ++i) { // a little more than 4096 x 4096 pixels in all
        const std::string name = "big" + std::to_string(i) + ".tl2";
        saveDesign(name, sampleDesign(1000, 1000));
        names.push_back(name);
    }
    struct Case {
        std::vector<std::string> options;
        std::set<std::string> files;
    };
    const Case cases[] = {
        {{"--states", "normal"}, {"ui-1.png", "ui-2.png"}},
        {{"--states", "normal", "--jobs", "1"}, {"ui-1.png", "ui-2.png"}},
        {{"--states", "normal", "--max-size", "0"}, {"ui.png"}},
    };
    // Lives across the cases: the run without --jobs fills it, and the run with --jobs 1 is
    // compared with it.
    std::map<std::string, std::string> first;
    for (const Case& c : cases) {
        std::vector<std::string> args{"--pack"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.insert(args.end(), names.begin(), names.end());
        args.push_back("ui.png");
        const Outcome o = run(args);
        ASSERT_EQ(o.status, 0) << o.err;
        std::set<std::string> expected = c.files;
        expected.insert(names.begin(), names.end());
        EXPECT_EQ(listing(), expected);
        for (const std::string& f : c.files) {
            uint32_t w = 0;
            uint32_t h = 0;
            std::vector<uint8_t> rgba;
            ASSERT_TRUE(testing::decodePngRgba(readAll(path(f)), &w, &h, &rgba)) << f;
            // Two sheets come only from the runs under the default limit, which has to hold for
            // both of them. The single sheet of --max-size 0 may be larger and is only bounded by
            // 8192.
            EXPECT_LE(std::max(w, h), c.files.size() > 1 ? 4096u : 8192u) << f;
            if (c.files.size() > 1) {
                // Equal on one thread and on several.
                if (first.count(f)) {
                    EXPECT_TRUE(first[f] == readAll(path(f))) << f;
                }
                first[f] = readAll(path(f));
            } else {
                // Shows that the limit was really lifted: a single file by itself would not tell
                // how large the sheet is.
                EXPECT_GT(std::max(w, h), 4096u) << "one sheet of every design";
            }
            fs::remove(path(f));
        }
    }
}

// A pack is one whole: designs that fail are all named and nothing is written; names that
// would clash, or files that would overwrite an input, are refused before writing.
TEST_F(CliTest, PackFailuresWriteNothing) {
    fs::create_directory(path("b"));
    saveDesign("ok.tl2", sampleDesign(50, 30));
    saveDesign("b/ok.tl2", sampleDesign(51, 30));
    writeRaw(path("broken.tl2"), "80\r\n$\r\n");
    saveDesign("ui.json", sampleDesign(52, 30)); // a design file with an odd name
    const std::string designBytes = readAll(path("ui.json"));
    const std::set<std::string> before = listing();

    // The good design stands between the two bad ones, so the program has to go on after the first
    // failure to be able to name both. The closing line then counts them, 2 of 3.
    const Outcome failed =
        run({"--pack", "--css", "broken.tl2", "ok.tl2", "missing.tl2", "ui.png"});
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.err.find("tessaly-export: broken.tl2: "), std::string::npos) << failed.err;
    EXPECT_NE(failed.err.find("tessaly-export: missing.tl2: "), std::string::npos) << failed.err;
    EXPECT_NE(failed.err.find("ui.png: not written: 2 of 3 designs failed"), std::string::npos)
        << failed.err;
    EXPECT_EQ(listing(), before);

    // A packed design is called by its file name without folder and extension, so ok.tl2 and
    // b/ok.tl2 are both ok. This is refused with 2, while designs that cannot be read end with 1.
    const Outcome clash = run({"--pack", "ok.tl2", "b/ok.tl2", "ui.png"});
    EXPECT_EQ(clash.status, 2);
    EXPECT_NE(clash.err.find("ok.tl2 and b/ok.tl2 would both be called 'ok' in the pack"),
              std::string::npos)
        << clash.err;
    EXPECT_EQ(listing(), before);

    // The atlas that goes with ui.png is ui.json, and here that is one of the designs to be
    // packed.
    const Outcome over = run({"--pack", "--atlas", "ok.tl2", "ui.json", "ui.png"});
    EXPECT_EQ(over.status, 2);
    EXPECT_NE(over.err.find("ui.json would be overwritten by the pack's ui.json"),
              std::string::npos)
        << over.err;
    EXPECT_EQ(listing(), before);
    // The list of names would look the same if the design had been overwritten, so its bytes are
    // compared as well.
    EXPECT_EQ(readAll(path("ui.json")), designBytes);
}

} // namespace
} // namespace tessaly
