// A batch cut short: by a crash right after its durability barrier (simulated with the
// exporter's fault hook), or by SIGINT/SIGTERM. Every output must be its previous file or
// the complete new picture; a signal also leaves no temporary file behind.

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "core/atomicfile.h"
#include "core/buttondesign.h"
#include "core/buttonfile.h"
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

    /// Starts the exporter with standard error in dir_/err; environment entries added.
    pid_t start(const std::vector<std::string>& args,
                const std::map<std::string, std::string>& env) {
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
                                           SignalCase{"SIGINT", SIGINT, 130}),
                         [](const ::testing::TestParamInfo<SignalCase>& paramInfo) {
                             return std::string(paramInfo.param.name);
                         });

} // namespace
} // namespace tessaly
