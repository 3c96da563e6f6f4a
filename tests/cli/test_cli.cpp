// tessaly-export run as a child process: the command line, exit statuses, messages, and
// files byte-identical to the core's export of the same design and options.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <pty.h>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "core/buttonexporter.h"
#include "core/buttonfile.h"
#include "core/exactmath.h"
#include "core/fonttextrenderer.h"

#include "support/testfiles.h"

namespace tessaly {
namespace {

using testing::readAll;
using testing::writeRaw;

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the exporter in folder cwd. With onTerminal, its standard error is a terminal.
Outcome runExporter(const std::string& cwd, const std::vector<std::string>& args,
                    bool onTerminal = false) {
    const std::string outPath = cwd + "/.stdout";
    const std::string errPath = cwd + "/.stderr";
    int master = -1;
    int slave = -1;
    if (onTerminal && ::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        ADD_FAILURE() << "no pseudo-terminal";
        return {};
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(cwd.c_str()) != 0) {
            ::_exit(127);
        }
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err =
            onTerminal ? slave : ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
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
    if (onTerminal) {
        ::close(slave);
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(master, buffer, sizeof buffer)) > 0) { // EIO once the child is gone
            o.err.append(buffer, std::size_t(n));
        }
        ::close(master);
    }
    int raw = 0;
    ::waitpid(pid, &raw, 0);
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    o.out = readAll(outPath);
    if (!onTerminal) {
        o.err = readAll(errPath);
    }
    fs::remove(outPath);
    fs::remove(errPath);
    return o;
}

ButtonDesign sampleDesign(uint32_t w, uint32_t h) {
    ButtonDesign d;
    d.buttonwidth = w;
    d.buttonheight = h;
    d.depth = 6;
    d.red = 40;
    d.green = 120;
    d.blue = 220;
    d.light = 50;
    d.buttontext = "OK";
    d.textred = 255;
    d.textgreen = 255;
    return d;
}

class CliTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = testing::makeTempFolder("tessaly-cli");
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    std::set<std::string> listing(const std::string& sub = {}) const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(sub.empty() ? dir_ : path(sub))) {
            names.insert(e.path().filename().string());
        }
        return names;
    }
    void saveDesign(const std::string& name, const ButtonDesign& d) {
        ButtonFile::save(path(name), d, !d.buttontext.empty());
    }
    Outcome run(const std::vector<std::string>& args, bool onTerminal = false) {
        return runExporter(dir_, args, onTerminal);
    }

    std::string dir_;
};

// --- Command line ---------------------------------------------------------------------------

struct UsageCase {
    const char* name;
    std::vector<std::string> args;
    const char* message; // part of the explanation
};

class CliUsage : public CliTest, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(CliUsage, ExitTwoWithExplanationAndNoFile) {
    const UsageCase& c = GetParam();
    const Outcome o = run(c.args);
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("Try 'tessaly-export --help'"), std::string::npos) << o.err;
    EXPECT_TRUE(o.out.empty());
    EXPECT_TRUE(listing().empty());
}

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
        UsageCase{"UnknownFormat", {"--format", "gif", "a.jpg"}, "jpg, bmp or png"},
        UsageCase{"UnknownExtension", {"a.gif"}, "cannot tell the format"},
        UsageCase{"NoExtension", {"x.tl2", "out"}, "cannot tell the format"},
        UsageCase{"TooManyFiles", {"a.tl2", "b.tl2", "c.jpg"}, "use -o DIR"},
        UsageCase{"OutputDirWithoutValue", {"-o"}, "-o needs a value"},
        UsageCase{"OutputDirWithoutDesigns", {"-o", "."}, "at least one design"},
        UsageCase{"OutputDirMissing", {"-o", "nowhere", "x.tl2"}, "'nowhere' does not exist"},
        UsageCase{"FlagWithValue", {"--pressed=1", "a.jpg"}, "--pressed takes no value"},
        UsageCase{"OptionValueMissing", {"a.jpg", "--options"}, "--options needs a value"}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST_F(CliTest, HelpAndVersion) {
    for (const char* flag : {"--help", "-h"}) {
        const Outcome help = run({flag});
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.out.rfind("Usage: tessaly-export [OPTIONS] [DESIGN.tl2] OUTPUT", 0), 0u);
        for (const char* option :
             {"--format", "--compression", "--quality", "--progressive", "--pressed", "--options",
              "--face-colour", "--scale", "-o DIR", "-q", "--version", "Exit status"}) {
            EXPECT_NE(help.out.find(option), std::string::npos) << option;
        }
        EXPECT_TRUE(help.err.empty());
    }
    const Outcome version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("tessaly-export ") + TESSALY_VERSION + "\n");
    EXPECT_TRUE(listing().empty());
}

// --- Same bytes as the core ------------------------------------------------------------------

struct SameBytesCase {
    const char* name;
    std::vector<std::string> args; // "DESIGN" stands for the design file, "OUT" for the output
    bool withDesign;
    ButtonDesign design;
    PictureFormat format;
    Options options;
    uint32_t scale;
    Rgb face;
};

Options opts(bool pressed, bool progressive, int32_t compression) {
    Options o;
    o.exportpressed = pressed;
    o.progressive = progressive;
    o.compression = compression;
    return o;
}

ButtonDesign startup() {
    ButtonDesign d;
    d.depth = depthFromPercent(50, 30);
    return d;
}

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
    writeRaw(path("tessaly2.opt"), std::string("\x01\x00\x01\x64\r\n", 6));
    std::vector<std::string> args;
    for (const std::string& a : c.args) {
        args.push_back(a == "DESIGN" ? "design.tl2" : a == "OUT" ? "out.x" : a);
    }
    const Outcome o = run(args);
    ASSERT_EQ(o.status, 0) << o.err;

    FontTextRenderer fonts;
    ButtonExporter exporter(fonts, c.face);
    fs::create_directory(path("core"));
    const ButtonDesign design = scaledBy(c.withDesign ? c.design : startup(), c.scale);
    exporter.exportFiles(design, c.options, c.format, path("core/out.x"),
                         c.options.exportpressed ? path("core/outpressed.x") : std::string());

    const std::string cliBytes = readAll(path("out.x"));
    ASSERT_FALSE(cliBytes.empty());
    EXPECT_EQ(cliBytes, readAll(path("core/out.x")));
    if (c.options.exportpressed) {
        const std::string pressed = readAll(path("outpressed.x"));
        ASSERT_FALSE(pressed.empty());
        EXPECT_EQ(pressed, readAll(path("core/outpressed.x")));
        EXPECT_NE(pressed, cliBytes);
    } else {
        EXPECT_FALSE(fs::exists(path("outpressed.x")));
    }
}

const ButtonDesign kOdd = sampleDesign(81, 41);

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
        SameBytesCase{"WiderThanThePreview",
                      {"--format", "png", "DESIGN", "OUT"},
                      true,
                      sampleDesign(900, 40),
                      PictureFormat::Png,
                      opts(false, false, 0),
                      1,
                      kDefaultButtonFace}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST_F(CliTest, ExtensionPicksFormatAndNamesThePressedFile) {
    saveDesign("d.tl2", sampleDesign(40, 20));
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

TEST_F(CliTest, StatusTextUnlessQuiet) {
    const Outcome loud = run({"--pressed", "a.png"});
    EXPECT_EQ(loud.status, 0);
    EXPECT_EQ(loud.err, "Button and pressed Button exported in PNG format\n");
    const Outcome plain = run({"b.bmp"});
    EXPECT_EQ(plain.err, "Button exported in Bitmap format\n");
    const Outcome quiet = run({"-q", "c.jpg"});
    EXPECT_EQ(quiet.status, 0);
    EXPECT_TRUE(quiet.err.empty()) << quiet.err;
    EXPECT_TRUE(fs::exists(path("c.jpg")));
}

// --- Failures ---------------------------------------------------------------------------------

TEST_F(CliTest, UnreadableInputsExitOne) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    writeRaw(path("bad.tl2"), "80\r\nfifty\r\n");
    const Case cases[] = {
        {{"missing.tl2", "a.jpg"}, "tessaly-export: missing.tl2: Datei nicht gefunden.\n"},
        {{"bad.tl2", "a.jpg"}, "tessaly-export: bad.tl2: Ungültige numerische Eingabe.\n"},
        {{"--options", "none.opt", "a.jpg"}, "tessaly-export: none.opt: Datei nicht gefunden.\n"},
    };
    for (const Case& c : cases) {
        const Outcome o = run(c.args);
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.err, c.message);
    }
    EXPECT_EQ(listing(), std::set<std::string>{"bad.tl2"});
}

TEST_F(CliTest, UnwritableOutputExitsOneAndKeepsOldFiles) {
    writeRaw(path("keep.jpg"), "old");
    fs::create_directory(path("keeppressed.jpg")); // the pressed file cannot be created
    const Outcome missingFolder = run({"nowhere/a.jpg"});
    EXPECT_EQ(missingFolder.status, 1);
    EXPECT_EQ(missingFolder.err,
              "tessaly-export: Datei nowhere/a.jpg kann nicht erstellt werden.\n");

    const Outcome pressed = run({"--pressed", "keep.jpg"});
    EXPECT_EQ(pressed.status, 1);
    EXPECT_EQ(pressed.err, "tessaly-export: Datei keeppressed.jpg kann nicht erstellt werden.\n");
    EXPECT_NE(readAll(path("keep.jpg")), "old") << "the normal picture is written first";

    if (::access("/dev/full", W_OK) == 0) {
        const Outcome full = run({"--format", "bmp", "/dev/full"});
        EXPECT_EQ(full.status, 1);
        EXPECT_EQ(full.err, "tessaly-export: /dev/full: Stream-Write-Fehler.\n");
    }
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
    EXPECT_EQ(o.err, "tessaly-export: broken.tl2: Ungültige numerische Eingabe.\n"
                     "tessaly-export: missing.tl2: Datei nicht gefunden.\n");
    EXPECT_EQ(listing("out"),
              (std::set<std::string>{"one.jpg", "onepressed.jpg", "two.jpg", "twopressed.jpg"}));

    FontTextRenderer fonts;
    ButtonExporter exporter(fonts);
    const Options options = opts(true, false, 0);
    for (const auto& [design, name] :
         {std::pair{sampleDesign(50, 30), "one"}, std::pair{sampleDesign(51, 31), "two"}}) {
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
    EXPECT_FALSE(fs::exists(path("out/onepressed.png")));
    EXPECT_TRUE(fs::exists(path("out/two.png")));
}

TEST_F(CliTest, ProgressLineOnlyOnATerminalWithManyDesigns) {
    std::vector<std::string> designs;
    for (int i = 0; i < 5; ++i) {
        designs.push_back("d" + std::to_string(i) + ".tl2");
        saveDesign(designs.back(), sampleDesign(30 + i, 20));
    }
    fs::create_directory(path("out"));
    auto args = [&](std::size_t count, bool quiet) {
        std::vector<std::string> a{"-o", "out"};
        if (quiet) {
            a.push_back("-q");
        }
        a.insert(a.end(), designs.begin(), designs.begin() + long(count));
        return a;
    };
    const Outcome many = run(args(5, false), true);
    EXPECT_EQ(many.status, 0);
    EXPECT_NE(many.err.find("5/5 d4.tl2"), std::string::npos) << many.err;
    EXPECT_NE(many.err.find("1/5 d0.tl2"), std::string::npos) << many.err;

    EXPECT_TRUE(run(args(4, false), true).err.empty()) << "four are few";
    EXPECT_TRUE(run(args(5, true), true).err.empty()) << "-q";
    EXPECT_TRUE(run(args(5, false), false).err.empty()) << "not a terminal";
}

} // namespace
} // namespace tessaly
