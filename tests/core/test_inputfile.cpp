#include "core/base/inputfile.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "core/base/error.h"
#include "core/base/errortext.h"
#include "core/files/buttonfile.h"
#include "core/files/optionsfile.h"
#include "core/render/buttondesign.h"

#include "support/testfiles.h"

namespace tessaly {
namespace {

namespace fs = std::filesystem;

/// The three ways a design or options file is read; each must refuse the same paths.
struct Reader {
    const char* name;
    std::function<void(const std::string&)> read;
};

const Reader kReaders[] = {
    {"InputFile", [](const std::string& path) { InputFile file(path); }},
    {"ButtonFile",
     [](const std::string& path) {
         ButtonDesign design;
         ButtonFile::open(path, design);
     }},
    {"OptionsFile", [](const std::string& path) { OptionsFile::read(path); }},
};

/// A path that is not a regular file, made in a fresh folder, and the text refusing it.
struct Refusal {
    const char* name;
    std::function<std::string(const std::string& dir)> make; ///< the path; empty: cannot
    std::function<std::string(const std::string& path)> text;
};

std::string fifoIn(const std::string& dir) {
    const std::string path = dir + "/pipe.tl2";
    return ::mkfifo(path.c_str(), 0600) == 0 ? path : std::string();
}

std::string socketIn(const std::string& dir) {
    const std::string path = dir + "/socket.tl2";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        return {};
    }
    path.copy(address.sun_path, path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound =
        fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0) {
        ::close(fd); // the socket file stays
    }
    return bound ? path : std::string();
}

const Refusal kRefusals[] = {
    // No writer ever opens the FIFO: opening it for reading must not wait for one.
    {"Fifo", fifoIn, [](const std::string& p) { return notAFileText(p, FileKind::Fifo); }},
    {"FifoThroughSymlink",
     [](const std::string& dir) {
         const std::string fifo = fifoIn(dir);
         const std::string link = dir + "/link.tl2";
         return !fifo.empty() && ::symlink(fifo.c_str(), link.c_str()) == 0 ? link : std::string();
     },
     [](const std::string& p) { return notAFileText(p, FileKind::Fifo); }},
    // An endless device: refused before a byte is read.
    {"Device", [](const std::string&) { return std::string("/dev/zero"); },
     [](const std::string& p) { return notAFileText(p, FileKind::Device); }},
    {"Socket", socketIn, [](const std::string& p) { return notAFileText(p, FileKind::Socket); }},
    // A folder is refused as Windows refuses opening one.
    {"Folder",
     [](const std::string& dir) {
         fs::create_directory(dir + "/folder.tl2");
         return dir + "/folder.tl2";
     },
     [](const std::string&) { return std::string("Dateizugriff verweigert"); }},
    {"Missing", [](const std::string& dir) { return dir + "/missing.tl2"; },
     [](const std::string&) { return std::string("Datei nicht gefunden"); }},
};

class NotARegularFile : public ::testing::TestWithParam<std::tuple<Reader, Refusal>> {
protected:
    void SetUp() override {
        dir_ = testing::makeTempFolder("tessaly-inputfile");
        ASSERT_FALSE(dir_.empty());
        // A reader that blocks would hang the test: end it with a clear signal instead.
        ::alarm(30);
    }
    void TearDown() override {
        ::alarm(0);
        fs::remove_all(dir_);
    }
    std::string dir_;
};

TEST_P(NotARegularFile, IsRefusedWithoutBlocking) {
    const auto& [reader, refusal] = GetParam();
    const std::string path = refusal.make(dir_);
    if (path.empty()) {
        GTEST_SKIP() << "cannot make a " << refusal.name << " here";
    }
    try {
        reader.read(path);
        ADD_FAILURE() << reader.name << " read " << path;
    } catch (const Error& e) {
        EXPECT_EQ(e.text(), refusal.text(path));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, NotARegularFile,
    ::testing::Combine(::testing::ValuesIn(kReaders), ::testing::ValuesIn(kRefusals)),
    [](const ::testing::TestParamInfo<std::tuple<Reader, Refusal>>& paramInfo) {
        return std::string(std::get<0>(paramInfo.param).name) + "_" +
               std::get<1>(paramInfo.param).name;
    });

TEST(InputFile, ReadsInPiecesToTheEnd) {
    const std::string dir = testing::makeTempFolder("tessaly-inputfile");
    ASSERT_FALSE(dir.empty());
    const std::string path = dir + "/bytes";
    testing::writeRaw(path, "abcdefg");
    InputFile file(path);
    char buffer[4];
    ASSERT_EQ(file.read(buffer, 4), 4u);
    EXPECT_EQ(std::string(buffer, 4), "abcd");
    ASSERT_EQ(file.read(buffer, 4), 3u); // fewer only at the end
    EXPECT_EQ(std::string(buffer, 3), "efg");
    EXPECT_EQ(file.read(buffer, 4), 0u);
    fs::remove_all(dir);
}

/// Standard input replaced by a pipe for one test; the write end stays open until the
/// test closes it, as a producer that has not finished would keep it.
class PipedStandardInput : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::pipe(pipe_), 0);
        saved_ = ::dup(STDIN_FILENO);
        ASSERT_GE(saved_, 0);
        ASSERT_EQ(::dup2(pipe_[0], STDIN_FILENO), STDIN_FILENO);
        ::alarm(30); // a read that waits for the end of the pipe would hang
    }
    void TearDown() override {
        ::alarm(0);
        ::dup2(saved_, STDIN_FILENO);
        ::close(saved_);
        ::close(pipe_[0]);
        closeWriter();
    }
    void write(const std::string& bytes) {
        ASSERT_EQ(::write(pipe_[1], bytes.data(), bytes.size()),
                  static_cast<ssize_t>(bytes.size()));
    }
    void closeWriter() {
        if (pipe_[1] >= 0) {
            ::close(pipe_[1]);
            pipe_[1] = -1;
        }
    }
    int pipe_[2] = {-1, -1};
    int saved_ = -1;
};

const std::string kStartupFile =
    "80\r\n50\r\n150\r\n150\r\n150\r\n8\r\n70\r\n1\r\ntext\r\nArial\r\n"
    "10\r\n36\r\n0\r\n0\r\n0\r\n10\r\n5\r\n0\r\n0\r\n0\r\n";

TEST_F(PipedStandardInput, DesignIsReadWithoutWaitingForTheEnd) {
    write(kStartupFile + "more to come");
    InputFile in = InputFile::standardInput();
    ButtonDesign design;
    design.buttonwidth = 1;
    EXPECT_TRUE(ButtonFile::read(in, design));
    EXPECT_EQ(design, ButtonDesign::startup());
}

TEST_F(PipedStandardInput, ShortDesignEndsAtTheEndOfTheStream) {
    write(kStartupFile.substr(0, 36)); // eight lines and part of the caption
    closeWriter();
    InputFile in = InputFile::standardInput();
    ButtonDesign design;
    EXPECT_TRUE(ButtonFile::read(in, design));
    EXPECT_EQ(design.buttontext, "tex");
    EXPECT_EQ(design.textheight, 0);
    EXPECT_EQ(design.fontname, "");
}

} // namespace
} // namespace tessaly
