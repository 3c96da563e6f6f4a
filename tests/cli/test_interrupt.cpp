// A batch cut short: by a crash right after its durability barrier (simulated with the
// exporter's fault hook), or by SIGINT/SIGTERM. Every output must be its previous file or
// the complete new picture; a signal also leaves no temporary file behind.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <poll.h>
#include <string>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "core/base/atomicfile.h"
#include "core/files/buttonfile.h"
#include "core/render/buttondesign.h"
#include "support/testfiles.h"

namespace tessaly {
namespace {

namespace fs = std::filesystem;
using testing::readAll;
using testing::writeRaw;

constexpr int kVariants = 3;

ButtonDesign variant(int v) {
    ButtonDesign d;
    d.buttonwidth = 80 + 10 * uint32_t(v);
    d.buttonheight = 50;
    d.depth = 8;
    d.buttontext = "v" + std::to_string(v);
    return d;
}

std::string designName(std::size_t i) {
    char name[32];
    std::snprintf(name, sizeof name, "b%05zu", i);
    return name;
}

bool isTemporary(const std::string& name) {
    const std::string suffix = AtomicFile::kTemporarySuffix;
    return name.size() > suffix.size() &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

class InterruptedBatch : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = testing::makeTempFolder("tessaly-interrupt");
        ASSERT_FALSE(dir_.empty());
        for (const char* sub : {"designs", "out", "ref", "cache"}) {
            fs::create_directory(dir_ + "/" + sub);
        }
        // One reference picture per variant, from an ordinary run.
        std::vector<std::string> args = {"-q", "-o", dir_ + "/ref"};
        for (int v = 0; v < kVariants; ++v) {
            ButtonFile::save(dir_ + "/designs/v" + std::to_string(v) + ".tl2", variant(v), true);
            args.push_back(dir_ + "/designs/v" + std::to_string(v) + ".tl2");
        }
        int status = -1;
        ::waitpid(start(args, {}), &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readAll(dir_ + "/err");
        for (int v = 0; v < kVariants; ++v) {
            reference_[v] = readAll(dir_ + "/ref/v" + std::to_string(v) + ".jpg");
            ASSERT_FALSE(reference_[v].empty());
            fs::remove(dir_ + "/designs/v" + std::to_string(v) + ".tl2");
        }
    }
    void TearDown() override { fs::remove_all(dir_); }

    /// count designs (variant i % kVariants), each output already there with old content.
    std::vector<std::string> makeBatch(std::size_t count) {
        std::vector<std::string> args = {"-q", "-o", dir_ + "/out"};
        for (std::size_t i = 0; i < count; ++i) {
            const std::string design = dir_ + "/designs/" + designName(i) + ".tl2";
            ButtonFile::save(design, variant(int(i % kVariants)), true);
            writeRaw(dir_ + "/out/" + designName(i) + ".jpg", "old " + designName(i));
            args.push_back(design);
        }
        count_ = count;
        return args;
    }

    /// Starts the exporter with standard error in dir_/err; environment entries added, and
    /// the signals in ignored ignored, as nohup or a shell's background job leaves them.
    pid_t start(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                const std::vector<int>& ignored = {}) {
        const std::string errPath = dir_ + "/err";
        const std::string cacheHome = dir_ + "/cache";
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(err, 2);
            ::setenv("XDG_CACHE_HOME", cacheHome.c_str(), 1);
            for (const auto& [name, value] : env) {
                ::setenv(name.c_str(), value.c_str(), 1);
            }
            for (const int signal : ignored) {
                std::signal(signal, SIG_IGN);
            }
            std::vector<char*> argv{const_cast<char*>(TESSALY_EXPORT_BINARY)};
            for (const std::string& a : args) {
                argv.push_back(const_cast<char*>(a.c_str()));
            }
            argv.push_back(nullptr);
            ::execv(TESSALY_EXPORT_BINARY, argv.data());
            ::_exit(127);
        }
        return pid;
    }

    struct State {
        std::size_t previous = 0; ///< outputs still with their old content
        std::size_t complete = 0; ///< outputs that are the complete new picture
        std::size_t completeTemporaries = 0;
        std::vector<std::string> bad; ///< outputs or temporaries that are neither
        std::vector<std::string> temporaries;
    };
    /// Looks at every output and temporary file in out/.
    State inspect() const {
        State s;
        for (std::size_t i = 0; i < count_; ++i) {
            const std::string name = designName(i) + ".jpg";
            const std::string bytes = readAll(dir_ + "/out/" + name);
            if (bytes == "old " + designName(i)) {
                ++s.previous;
            } else if (bytes == reference_.at(int(i % kVariants))) {
                ++s.complete;
            } else {
                s.bad.push_back(name);
            }
        }
        for (const auto& e : fs::directory_iterator(dir_ + "/out")) {
            const std::string name = e.path().filename().string();
            if (!isTemporary(name)) {
                continue;
            }
            s.temporaries.push_back(name);
            // ".b00012.jpg.<pid>-<n>.tessaly-tmp": the design's number after ".b".
            const std::size_t i = std::stoul(name.substr(2, 5));
            if (readAll(e.path().string()) == reference_.at(int(i % kVariants))) {
                ++s.completeTemporaries;
            } else {
                s.bad.push_back(name);
            }
        }
        return s;
    }

    std::string dir_;
    std::size_t count_ = 0;
    std::map<int, std::string> reference_;
};

// ---- a crash between the barrier and the renames -------------------------------------------

struct CrashCase {
    const char* name;
    long renamesBeforeCrash;
};

void PrintTo(const CrashCase& c, std::ostream* os) {
    *os << c.name;
}

class CrashAfterBarrier : public InterruptedBatch,
                          public ::testing::WithParamInterface<CrashCase> {};

TEST_P(CrashAfterBarrier, LeavesOnlyPreviousOrCompleteFiles) {
    constexpr std::size_t kDesigns = 40;
    const auto args = makeBatch(kDesigns);
    const long renames = GetParam().renamesBeforeCrash;
    int status = -1;
    ::waitpid(start(args, {{"TESSALY_TEST_EXIT_AFTER_RENAMES", std::to_string(renames)}}), &status,
              0);
    ASSERT_TRUE(WIFEXITED(status)) << readAll(dir_ + "/err");
    EXPECT_EQ(WEXITSTATUS(status), 86) << "the fault hook did not end the run";

    const State s = inspect();
    EXPECT_TRUE(s.bad.empty()) << s.bad.front();
    // The barrier came first: every design's picture is either in place or complete in its
    // temporary file, which a rename would have put in place.
    EXPECT_EQ(s.complete + s.completeTemporaries, kDesigns);
    EXPECT_EQ(s.previous, s.completeTemporaries);
    if (renames == 0) {
        EXPECT_EQ(s.previous, kDesigns) << "a file was replaced before the barrier ended";
    } else {
        // The writer threads may each finish the rename they are in.
        EXPECT_GE(s.complete, std::size_t(renames));
    }
}

INSTANTIATE_TEST_SUITE_P(Points, CrashAfterBarrier,
                         ::testing::Values(CrashCase{"BeforeAnyRename", 0},
                                           CrashCase{"AfterFiveRenames", 5}),
                         [](const ::testing::TestParamInfo<CrashCase>& paramInfo) {
                             return std::string(paramInfo.param.name);
                         });

// ---- SIGINT and SIGTERM ----------------------------------------------------------------------

struct SignalCase {
    const char* name;
    int signal;
    int exitStatus;
};

void PrintTo(const SignalCase& c, std::ostream* os) {
    *os << c.name;
}

class SignalledBatch : public InterruptedBatch, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(SignalledBatch, RemovesTemporariesKeepsFinishedFilesAndSaysHowFar) {
    const SignalCase& c = GetParam();
    const auto args = makeBatch(3000);
    const pid_t pid = start(args, {});

    // Signal once the batch is writing: its first temporary file exists.
    bool writing = false;
    for (int wait = 0; wait < 60000 && !writing; ++wait) {
        for (const auto& e : fs::directory_iterator(dir_ + "/out")) {
            writing = writing || isTemporary(e.path().filename().string());
        }
        if (!writing) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ASSERT_TRUE(writing) << "no temporary file appeared";
    ASSERT_EQ(::kill(pid, c.signal), 0);
    int status = -1;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);

    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself, not by the exporter";
    EXPECT_EQ(WEXITSTATUS(status), c.exitStatus);
    const State s = inspect();
    EXPECT_TRUE(s.temporaries.empty()) << s.temporaries.front();
    EXPECT_TRUE(s.bad.empty()) << s.bad.front();
    EXPECT_LT(s.complete, count_) << "the batch had finished before the signal";
    const std::string err = readAll(dir_ + "/err");
    EXPECT_NE(err.find(std::string("interrupted by ") + c.name), std::string::npos) << err;
    EXPECT_NE(err.find(" of 3000 designs"), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalledBatch,
                         ::testing::Values(SignalCase{"SIGTERM", SIGTERM, 143},
                                           SignalCase{"SIGINT", SIGINT, 130},
                                           SignalCase{"SIGHUP", SIGHUP, 129}),
                         [](const ::testing::TestParamInfo<SignalCase>& paramInfo) {
                             return std::string(paramInfo.param.name);
                         });

// ---- a signal while sets are renamed into place ---------------------------------------------

// The files of one 9-slice set with CSS and atlas.
std::vector<std::string> setFiles(const std::string& design) {
    return {design + "-normal.png",   design + "-hover.png", design + "-pressed.png",
            design + "-disabled.png", design + ".css",       design + ".json"};
}

class SignalDuringRenames : public InterruptedBatch,
                            public ::testing::WithParamInterface<SignalCase> {};

// A set whose renames have begun finishes them before the run stops: every design's set is
// all previous files or all new ones.
TEST_P(SignalDuringRenames, NeverLeavesASetHalfRenamed) {
    const SignalCase& c = GetParam();
    constexpr std::size_t kDesigns = 400;
    std::vector<std::string> args = {"--nine-slice", "--css", "--atlas"};
    for (const std::string& a : makeBatch(kDesigns)) {
        args.push_back(a);
    }
    for (std::size_t i = 0; i < kDesigns; ++i) {
        fs::remove(dir_ + "/out/" + designName(i) + ".jpg");
        for (const std::string& f : setFiles(designName(i))) {
            writeRaw(dir_ + "/out/" + f, "old " + f);
        }
    }
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, (dir_ + "/out").c_str(), IN_MOVED_TO), 0);
    const pid_t pid = start(args, {});
    // The first rename into out/: the signal goes at once.
    struct pollfd ready {
        watch, POLLIN, 0
    };
    const bool renaming = ::poll(&ready, 1, 120000) == 1;
    ASSERT_EQ(::kill(pid, c.signal), 0);
    ::close(watch);
    int status = -1;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(renaming) << "no file was renamed into place";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
    EXPECT_EQ(WEXITSTATUS(status), c.exitStatus) << readAll(dir_ + "/err");

    std::size_t renamedSets = 0;
    std::vector<std::string> mixed;
    for (std::size_t i = 0; i < kDesigns; ++i) {
        std::size_t old = 0;
        for (const std::string& f : setFiles(designName(i))) {
            old += readAll(dir_ + "/out/" + f) == "old " + f ? 1 : 0;
        }
        if (old == 0) {
            ++renamedSets;
        } else if (old != setFiles({}).size()) {
            mixed.push_back(designName(i) + ": " + std::to_string(old) + " old files");
        }
    }
    EXPECT_TRUE(mixed.empty()) << mixed.size() << " sets half renamed, first " << mixed.front();
    EXPECT_GT(renamedSets, 0u);
    EXPECT_LT(renamedSets, kDesigns) << "the batch had finished before the signal";
    for (const auto& e : fs::directory_iterator(dir_ + "/out")) {
        EXPECT_FALSE(isTemporary(e.path().filename().string())) << e.path();
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalDuringRenames,
                         ::testing::Values(SignalCase{"SIGTERM", SIGTERM, 143},
                                           SignalCase{"SIGINT", SIGINT, 130},
                                           SignalCase{"SIGHUP", SIGHUP, 129}),
                         [](const ::testing::TestParamInfo<SignalCase>& paramInfo) {
                             return std::string(paramInfo.param.name);
                         });

// ---- outputs that are streams ------------------------------------------------------------------

/// A design whose BMP picture (about 190 KB) is more than a pipe holds, so writing it to a
/// FIFO waits for its reader.
ButtonDesign bigDesign() {
    ButtonDesign d = variant(0);
    d.buttonwidth = 250;
    d.buttonheight = 250;
    return d;
}

/// Waits up to seconds for pid; true when it ended (status in status).
bool waitFor(pid_t pid, int seconds, int& status) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// A single export waiting for a FIFO's reader ends on SIGTERM within a second, cleaning up
// as a batch does: its pressed picture's temporary file is removed, the old one kept.
TEST_F(InterruptedBatch, SingleExportBlockedOnAFifoEndsOnSigterm) {
    ButtonFile::save(dir_ + "/designs/big.tl2", bigDesign(), true);
    const std::string fifo = dir_ + "/out/big.bmp";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    writeRaw(dir_ + "/out/bigpressed.bmp", "old pressed");
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); // and never reads
    ASSERT_GE(reader, 0);
    const pid_t pid = start({"--pressed", dir_ + "/designs/big.tl2", fifo}, {});
    // Once the pipe is full, the exporter waits in write().
    for (int wait = 0; wait < 20000; ++wait) {
        int queued = 0;
        if (::ioctl(reader, FIONREAD, &queued) == 0 && queued >= 65536) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    int status = -1;
    const bool ended = waitFor(pid, 1, status);
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    ::close(reader);
    ASSERT_TRUE(ended) << "still waiting a second after SIGTERM";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 143);
    EXPECT_NE(readAll(dir_ + "/err").find("interrupted by SIGTERM"), std::string::npos)
        << readAll(dir_ + "/err");
    EXPECT_EQ(readAll(dir_ + "/out/bigpressed.bmp"), "old pressed");
    for (const auto& e : fs::directory_iterator(dir_ + "/out")) {
        EXPECT_FALSE(isTemporary(e.path().filename().string())) << e.path();
    }
}

// Under nohup (SIGHUP ignored) or as a background job (SIGINT ignored) those signals stay
// ignored: sent while the export waits for its FIFO's reader, they change nothing, and the
// export ends with success once the reader has taken the picture.
TEST_F(InterruptedBatch, SignalsIgnoredAtStartStayIgnored) {
    ButtonFile::save(dir_ + "/designs/big.tl2", bigDesign(), true);
    const std::string fifo = dir_ + "/out/big.bmp";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const pid_t pid = start({dir_ + "/designs/big.tl2", fifo}, {}, {SIGHUP, SIGINT});
    for (int wait = 0; wait < 20000; ++wait) {
        int queued = 0;
        if (::ioctl(reader, FIONREAD, &queued) == 0 && queued >= 65536) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_EQ(::kill(pid, SIGHUP), 0);
    ASSERT_EQ(::kill(pid, SIGINT), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Now take the whole picture.
    std::string picture;
    char buffer[65536];
    int status = -1;
    bool ended = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!ended && std::chrono::steady_clock::now() < deadline) {
        const ssize_t n = ::read(reader, buffer, sizeof buffer);
        if (n > 0) {
            picture.append(buffer, std::size_t(n));
            continue;
        }
        ended = ::waitpid(pid, &status, WNOHANG) == pid;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    while (true) {
        const ssize_t n = ::read(reader, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        picture.append(buffer, std::size_t(n));
    }
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    ::close(reader);
    ASSERT_TRUE(ended);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << readAll(dir_ + "/err");
    EXPECT_EQ(readAll(dir_ + "/err"), "");
    ASSERT_GE(picture.size(), 6u);
    EXPECT_EQ(picture.substr(0, 2), "BM");
    uint32_t size = 0;
    std::memcpy(&size, picture.data() + 2, 4);
    EXPECT_EQ(picture.size(), size) << "the whole bitmap arrived";
}

struct PipeCase {
    const char* name;
    bool batch;
};

class BrokenPipe : public InterruptedBatch, public ::testing::WithParamInterface<PipeCase> {};

// A FIFO whose reader goes away fails that one file (EPIPE), reported; SIGPIPE never ends
// the run, and the batch's other pictures are written.
TEST_P(BrokenPipe, IsThatFilesFailure) {
    const bool batch = GetParam().batch;
    ButtonFile::save(dir_ + "/designs/big.tl2", bigDesign(), true);
    ButtonFile::save(dir_ + "/designs/other.tl2", variant(1), true);
    const std::string fifo = dir_ + "/out/big.bmp";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const std::vector<std::string> args =
        batch ? std::vector<std::string>{"--format",
                                         "bmp",
                                         "-o",
                                         dir_ + "/out",
                                         dir_ + "/designs/big.tl2",
                                         dir_ + "/designs/other.tl2"}
              : std::vector<std::string>{dir_ + "/designs/big.tl2", fifo};
    const pid_t pid = start(args, {});
    // Read a little once the exporter writes, then go away.
    char buffer[4096];
    ssize_t got = -1;
    for (int wait = 0; wait < 20000 && got <= 0; ++wait) {
        got = ::read(reader, buffer, sizeof buffer);
        if (got <= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ::close(reader);
    int status = -1;
    const bool ended = waitFor(pid, 30, status);
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    ASSERT_GT(got, 0) << "the exporter never wrote to the FIFO";
    ASSERT_TRUE(ended);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string err = readAll(dir_ + "/err");
    EXPECT_NE(err.find("big.bmp: Stream-Write-Fehler: Broken pipe"), std::string::npos) << err;
    if (batch) {
        EXPECT_TRUE(fs::is_regular_file(dir_ + "/out/other.bmp"));
    }
    for (const auto& e : fs::directory_iterator(dir_ + "/out")) {
        EXPECT_FALSE(isTemporary(e.path().filename().string())) << e.path();
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, BrokenPipe,
                         ::testing::Values(PipeCase{"Single", false}, PipeCase{"Batch", true}),
                         [](const ::testing::TestParamInfo<PipeCase>& paramInfo) {
                             return std::string(paramInfo.param.name);
                         });

// ---- failures inside the writer threads and at the guard's end ---------------------------------

struct ThrowCase {
    const char* name;
    const char* point; ///< the exporter's test hook: where the second design throws
};

class WriterThrow : public InterruptedBatch, public ::testing::WithParamInterface<ThrowCase> {};

// A throw inside a writer thread's job is that design's failure, never std::terminate.
TEST_P(WriterThrow, IsThatDesignsFailure) {
    const auto args = makeBatch(3);
    int status = -1;
    ::waitpid(start(args, {{"TESSALY_TEST_THROW_IN_WRITER", GetParam().point}}), &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(readAll(dir_ + "/err"), "tessaly-export: " + dir_ + "/designs/" + designName(1) +
                                          ".tl2: " + dir_ + "/out/" + designName(1) +
                                          ".jpg: Zu wenig Arbeitsspeicher.\n");
    const State s = inspect();
    EXPECT_EQ(s.complete, 2u);
    EXPECT_EQ(s.previous, 1u);
    EXPECT_TRUE(s.temporaries.empty()) << s.temporaries.front();
}

INSTANTIATE_TEST_SUITE_P(Points, WriterThrow,
                         ::testing::Values(ThrowCase{"Staging", "stage:2"},
                                           ThrowCase{"Renaming", "commit:2"}),
                         [](const ::testing::TestParamInfo<ThrowCase>& paramInfo) {
                             return std::string(paramInfo.param.name);
                         });

struct GuardEndCase {
    const char* name;
    bool batch;
    int signal;
    int exitStatus;
};

class SignalAtGuardEnd : public InterruptedBatch,
                         public ::testing::WithParamInterface<GuardEndCase> {};

// A signal that comes once every file is in place (the exporter's test hook sends it
// there): the run ends with the success it earned, single export and batch alike.
TEST_P(SignalAtGuardEnd, EndsAsTheRunStands) {
    const GuardEndCase& c = GetParam();
    auto args = makeBatch(c.batch ? 3 : 1);
    if (!c.batch) {
        args = {"-q", dir_ + "/designs/" + designName(0) + ".tl2",
                dir_ + "/out/" + designName(0) + ".jpg"};
    }
    int status = -1;
    ::waitpid(start(args, {{"TESSALY_TEST_SIGNAL_AT_GUARD_END", std::to_string(c.signal)}}),
              &status, 0);
    const std::string err = readAll(dir_ + "/err");
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), c.exitStatus) << err;
    EXPECT_EQ(err.find("the files in progress were removed") != std::string::npos,
              c.exitStatus != 0)
        << err;
    const State s = inspect();
    EXPECT_EQ(s.complete, count_) << "every file was in place before the signal";
}

INSTANTIATE_TEST_SUITE_P(Runs, SignalAtGuardEnd,
                         ::testing::Values(GuardEndCase{"SingleSigterm", false, SIGTERM, 0},
                                           GuardEndCase{"SingleSigint", false, SIGINT, 0},
                                           GuardEndCase{"BatchSigint", true, SIGINT, 0},
                                           GuardEndCase{"BatchSighup", true, SIGHUP, 0},
                                           GuardEndCase{"BatchSigterm", true, SIGTERM, 0}),
                         [](const ::testing::TestParamInfo<GuardEndCase>& paramInfo) {
                             return std::string(paramInfo.param.name);
                         });

} // namespace
} // namespace tessaly
