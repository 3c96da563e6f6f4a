/*
 * Checks AtomicFile::write and AtomicFile::Batch against real files in a temporary folder that the
 * fixture makes for each test and removes afterwards. The single-write tests compare content, mode
 * bits and the folder's listing, so a stray temporary file shows up as an extra name. A table of
 * failure cases then prepares a path that cannot be written and expects the same stage and errno
 * from write and from Batch::stage, with the previous file untouched. The batch test follows the
 * required order: stage the files, pass the barrier, then commit or discard each one.
 */
#include "core/base/atomicfile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <linux/fs.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "support/testfiles.h"

namespace tessaly {
namespace {

using testing::readAll;
using testing::writeRaw;

namespace fs = std::filesystem;

// The mask drops the file type bits that st_mode also carries: a regular file's 0100640 comes back
// as 0640. stat follows links, so a link reports its target's mode.
mode_t modeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return info.st_mode & 07777;
}

/// Sets or clears the immutable attribute; false when the file system or the user
/// cannot (not root, no support).
bool setImmutable(const std::string& path, bool on) {
    // Reading is enough, since the ioctl changes the flags through the descriptor. A file that is
    // already immutable could not be opened for writing, so clearing the flag would fail.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        // Starts from the flags just read, so the file's other attributes stay as they are.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = testing::makeTempFolder("tessaly-atomic");
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override {
        // Unmounting comes first: a folder that is still a mount point cannot be removed.
        if (!mountPoint_.empty()) {
            ::umount(mountPoint_.c_str());
        }
        // With an error_code these calls report trouble instead of throwing, so a failed cleanup
        // does not end the test in an exception.
        std::error_code ignored;
        fs::permissions(dir_, fs::perms::all, ignored);
        fs::remove_all(dir_, ignored);
    }
    /// Names in the folder, so that a left-behind temporary file shows.
    std::vector<std::string> entries(const std::string& folder) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        // directory_iterator gives no fixed order; sorting makes two listings comparable. Names
        // starting with a dot are listed too, which matters because a batch's temporaries start
        // with one.
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string dir_;
    // Empty unless a case has mounted something; TearDown unmounts whatever is named here.
    std::string mountPoint_;
};

// The explicit length 7 keeps the bytes after the embedded NUL; a plain C string would stop after
// four. With umask 027 the expected mode is 0666 & ~027 = 0640. The umask belongs to the whole
// process, so it is put back before an assertion can leave the test.
TEST_F(AtomicFileTest, NewFileGetsContentAndUmaskMode) {
    const std::string path = dir_ + "/new.tl2";
    const mode_t previous = ::umask(027);
    const auto failure = AtomicFile::write(path, std::string("a\r\nb\0c\x1a", 7));
    ::umask(previous);
    ASSERT_FALSE(failure.has_value());
    EXPECT_EQ(readAll(path), std::string("a\r\nb\0c\x1a", 7));
    EXPECT_EQ(modeOf(path), 0640u);
    EXPECT_EQ(entries(dir_), std::vector<std::string>{"new.tl2"});
}

// Mode 0604 is not what a common umask such as 022 would give a new file (0644), so finding it
// afterwards shows it was carried over. The old text is longer than the new, so an overwrite
// without truncation would leave a visible tail. Empty content is a valid write and must leave an
// empty file.
TEST_F(AtomicFileTest, ReplaceKeepsPermissionsAndLeavesNothingBehind) {
    const std::string path = dir_ + "/old.tl2";
    writeRaw(path, "previous content that is longer than the new one");
    ASSERT_EQ(::chmod(path.c_str(), 0604), 0);
    ASSERT_FALSE(AtomicFile::write(path, "new").has_value());
    EXPECT_EQ(readAll(path), "new");
    EXPECT_EQ(modeOf(path), 0604u);
    EXPECT_EQ(entries(dir_), std::vector<std::string>{"old.tl2"});
    ASSERT_FALSE(AtomicFile::write(path, "").has_value());
    EXPECT_EQ(readAll(path), "");
}

TEST_F(AtomicFileTest, SymbolicLinkStaysAndItsTargetIsReplaced) {
    fs::create_directory(dir_ + "/real");
    const std::string target = dir_ + "/real/design.tl2";
    writeRaw(target, "old");
    const std::string link = dir_ + "/link.tl2";
    fs::create_symlink(target, link);
    ASSERT_FALSE(AtomicFile::write(link, "new").has_value());
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(readAll(target), "new");
    EXPECT_EQ(entries(dir_ + "/real"), std::vector<std::string>{"design.tl2"});
}

TEST_F(AtomicFileTest, DeviceIsWrittenInPlaceNotReplaced) {
    // /dev/full accepts the open and fails every write with ENOSPC: the disk-full path.
    if (::access("/dev/full", W_OK) != 0) {
        GTEST_SKIP() << "/dev/full is not writable here";
    }
    const auto failure = AtomicFile::write("/dev/full", "data");
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->stage, AtomicFile::Stage::Write);
    EXPECT_EQ(failure->errnoValue, ENOSPC);
    // Had the write renamed a temporary file over the device, a regular file would stand here.
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
    EXPECT_FALSE(AtomicFile::write("/dev/null", "data").has_value());
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

/// A failure case: prepares the folder and returns the path to write; an empty path
/// means the case cannot be set up here and is skipped with the reason in skip.
struct FailureCase {
    std::string name;
    // Receives the test object so that a case can hand over a mount for TearDown to undo.
    std::function<std::string(AtomicFileTest&, const std::string& dir, std::string& skip)> prepare;
    AtomicFile::Stage stage;
    int errnoValue;
};

// GoogleTest finds this by argument lookup and prints the case's name in its messages instead of
// the object's raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class AtomicFileFailure : public AtomicFileTest, public ::testing::WithParamInterface<FailureCase> {
public:
    // Public because the prepare functions are lambdas outside the class and cannot reach the
    // protected member.
    void setMountPoint(const std::string& point) { mountPoint_ = point; }
};

const std::string kPrevious = "80\r\n50\r\nprevious design\r\n";

TEST_P(AtomicFileFailure, KeepsPreviousFileByteForByte) {
    const FailureCase& c = GetParam();
    std::string skip;
    const std::string path = c.prepare(*this, dir_, skip);
    if (path.empty()) {
        GTEST_SKIP() << skip;
    }
    // False where the path is missing or is itself a folder; there is then no content to compare,
    // and only stage, errno and the listing count.
    const bool existed = fs::is_regular_file(path);
    const std::string before = existed ? readAll(path) : std::string();
    const std::string folder = fs::path(path).parent_path().string();
    // The parent may be missing or a plain file, where directory_iterator would throw, so the
    // listing is taken only for a real folder.
    const auto namesBefore =
        fs::is_directory(folder) ? entries(folder) : std::vector<std::string>{};

    const auto failure = AtomicFile::write(path, std::string(4096, 'x'));

    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->stage, c.stage);
    EXPECT_EQ(failure->errnoValue, c.errnoValue);
    if (existed) {
        EXPECT_EQ(readAll(path), before);
    }
    if (fs::is_directory(folder)) {
        EXPECT_EQ(entries(folder), namesBefore);
    }

    // A batch stages the same way and fails the same way, before anything is replaced.
    AtomicFile::Batch batch;
    AtomicFile::Batch::File staged;
    const auto stageFailure = batch.stage(path, std::string(4096, 'x'), staged);
    ASSERT_TRUE(stageFailure.has_value());
    EXPECT_EQ(stageFailure->stage, c.stage);
    EXPECT_EQ(stageFailure->errnoValue, c.errnoValue);
    // An empty temporary name shows that the failed stage left nothing to commit or discard.
    EXPECT_TRUE(staged.temporary.empty());
    if (existed) {
        EXPECT_EQ(readAll(path), before);
    }
    if (fs::is_directory(folder)) {
        EXPECT_EQ(entries(folder), namesBefore);
    }
    // An immutable file cannot be deleted, so the flag must go before TearDown. For the other
    // cases this changes nothing, and the result is not needed.
    setImmutable(path, false);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AtomicFileFailure,
    ::testing::Values(FailureCase{"ReadOnlyFile",
                                  [](AtomicFileTest&, const std::string& dir, std::string&) {
                                      // The folder itself is writable, so a rename alone would
                                      // succeed; the expected EACCES has to come from the target's
                                      // own mode.
                                      const std::string path = dir + "/readonly.tl2";
                                      writeRaw(path, kPrevious);
                                      ::chmod(path.c_str(), 0444);
                                      return path;
                                  },
                                  AtomicFile::Stage::Create, EACCES},
                      FailureCase{"ImmutableFile",
                                  [](AtomicFileTest&, const std::string& dir, std::string& skip) {
                                      const std::string path = dir + "/immutable.tl2";
                                      writeRaw(path, kPrevious);
                                      if (!setImmutable(path, true)) {
                                          skip = "the immutable attribute cannot be set here";
                                          return std::string();
                                      }
                                      return path;
                                  },
                                  AtomicFile::Stage::Create, EPERM},
                      FailureCase{"FolderNotWritable",
                                  [](AtomicFileTest&, const std::string& dir, std::string& skip) {
                                      if (::geteuid() == 0) {
                                          skip = "root writes into any folder";
                                          return std::string();
                                      }
                                      const std::string folder = dir + "/locked";
                                      fs::create_directory(folder);
                                      // Written before the chmod, since a folder with mode 0555
                                      // accepts no new file.
                                      writeRaw(folder + "/design.tl2", kPrevious);
                                      ::chmod(folder.c_str(), 0555);
                                      return folder + "/design.tl2";
                                  },
                                  AtomicFile::Stage::Create, EACCES},
                      FailureCase{"MissingFolder",
                                  [](AtomicFileTest&, const std::string& dir, std::string&) {
                                      return dir + "/missing/design.tl2";
                                  },
                                  AtomicFile::Stage::Create, ENOENT},
                      FailureCase{"FileAsFolder",
                                  [](AtomicFileTest&, const std::string& dir, std::string&) {
                                      // A regular file stands where the path needs a folder, hence
                                      // ENOTDIR rather than the ENOENT of a missing one.
                                      writeRaw(dir + "/plain", kPrevious);
                                      return dir + "/plain/design.tl2";
                                  },
                                  AtomicFile::Stage::Create, ENOTDIR},
                      FailureCase{"Folder",
                                  [](AtomicFileTest&, const std::string& dir, std::string&) {
                                      fs::create_directory(dir + "/sub");
                                      return dir + "/sub";
                                  },
                                  AtomicFile::Stage::Create, EISDIR},
                      FailureCase{
                          "FullDisk",
                          [](AtomicFileTest& test, const std::string& dir, std::string& skip) {
                              // A 16 KiB tmpfs: the previous file fits, the filler takes the
                              // rest, and the 4 KiB replacement has nowhere to go.
                              const std::string point = dir + "/small";
                              fs::create_directory(point);
                              if (::mount("tmpfs", point.c_str(), "tmpfs", 0, "size=16k") != 0) {
                                  skip = "cannot mount a small tmpfs here (needs root)";
                                  return std::string();
                              }
                              // Registered right after the mount, so TearDown undoes it even if a
                              // later step here fails. The cast holds because this table is
                              // instantiated only for AtomicFileFailure.
                              static_cast<AtomicFileFailure&>(test).setMountPoint(point);
                              const std::string path = point + "/design.tl2";
                              writeRaw(path, kPrevious);
                              std::ofstream filler(point + "/filler", std::ios::binary);
                              const std::string block(1024, 'f');
                              // Offers up to 64 KiB to a 16 KiB mount and stops at the first
                              // failed write. What is still buffered goes out when filler is
                              // destroyed on return, before the test writes.
                              for (int i = 0; i < 64 && filler.write(block.data(), 1024); ++i) {
                              }
                              // Creating an empty temporary file takes no data page on tmpfs, so
                              // the failure is expected at Write and not at Create.
                              return path;
                          },
                          AtomicFile::Stage::Write, ENOSPC}),
    [](const ::testing::TestParamInfo<FailureCase>& paramInfo) { return paramInfo.param.name; });

// ---- batches: temporaries, one barrier, then the renames -----------------------------------

/// Files in one batch: a single one is flushed with fdatasync, many with one syncfs.
class AtomicBatch : public AtomicFileTest, public ::testing::WithParamInterface<std::size_t> {};

// Even-numbered targets exist beforehand and odd ones do not, so commit and discard each meet both
// kinds once there are enough files. With a single file, (1 + 1) / 2 = 1 commits it and nothing is
// discarded.
TEST_P(AtomicBatch, TargetsChangeOnlyAtTheirCommit) {
    const std::size_t count = GetParam();
    std::vector<std::string> names;
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < count; ++i) {
        names.push_back("out" + std::to_string(i) + ".jpg");
        paths.push_back(dir_ + "/" + names.back());
        if (i % 2 == 0) { // every other target exists already
            writeRaw(paths.back(), "old " + std::to_string(i));
            ASSERT_EQ(::chmod(paths.back().c_str(), 0640), 0);
        }
    }
    // A target that did not exist counts as empty text, which relies on readAll returning that for
    // a missing file.
    auto previous = [&](std::size_t i) { return i % 2 == 0 ? "old " + std::to_string(i) : ""; };
    auto fresh = [](std::size_t i) { return "new picture " + std::to_string(i); };

    AtomicFile::Batch batch;
    // Sized once and never grown, because staged keeps pointers to its elements.
    std::vector<AtomicFile::Batch::File> files(count);
    std::vector<const AtomicFile::Batch::File*> staged;
    for (std::size_t i = 0; i < count; ++i) {
        ASSERT_FALSE(batch.stage(paths[i], fresh(i), files[i]).has_value());
        staged.push_back(&files[i]);
        // The temporary file: next to the target, recognisable by its name, complete.
        const std::string temporary = fs::path(files[i].temporary).filename().string();
        EXPECT_EQ(fs::path(files[i].temporary).parent_path(), fs::path(dir_));
        EXPECT_EQ(temporary.rfind("." + names[i] + ".", 0), 0u) << temporary;
        EXPECT_TRUE(temporary.ends_with(AtomicFile::kTemporarySuffix)) << temporary;
        EXPECT_EQ(readAll(files[i].temporary), fresh(i));
    }
    // Flushing precedes every rename: otherwise a crash could leave a target's name on data that
    // never reached the disk.
    for (const auto& failure : batch.barrier(staged)) {
        EXPECT_FALSE(failure.has_value());
    }
    for (std::size_t i = 0; i < count; ++i) {
        EXPECT_EQ(readAll(paths[i]), previous(i)) << "replaced before its commit: " << i;
    }

    // The first half is committed, the rest discarded.
    for (std::size_t i = 0; i < count; ++i) {
        if (i < (count + 1) / 2) {
            ASSERT_FALSE(batch.commit(files[i]).has_value());
        } else {
            batch.discard(files[i]);
        }
    }
    std::vector<std::string> expectedNames;
    for (std::size_t i = 0; i < count; ++i) {
        const bool committed = i < (count + 1) / 2;
        EXPECT_EQ(readAll(paths[i]), committed ? fresh(i) : previous(i)) << i;
        if (i % 2 == 0) {
            // Only replaced targets have a known mode, 0640, whether committed or discarded; that
            // of a new file depends on the umask.
            EXPECT_EQ(modeOf(paths[i]), 0640u) << i;
        }
        // A name remains if it was committed or existed before. Of five files, 0 to 2 are
        // committed and 3 and 4 discarded, which leaves out0, out1, out2 and out4.
        if (committed || i % 2 == 0) {
            expectedNames.push_back(names[i]);
        }
    }
    // Sorted as text like entries() does, where out10.jpg comes before out2.jpg.
    std::sort(expectedNames.begin(), expectedNames.end());
    EXPECT_EQ(entries(dir_), expectedNames); // no temporary file left
}

INSTANTIATE_TEST_SUITE_P(FileCounts, AtomicBatch,
                         ::testing::Values(std::size_t(1), AtomicFile::Batch::kSyncfsFrom + 3));

} // namespace
} // namespace tessaly
