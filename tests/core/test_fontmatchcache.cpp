// The font matches kept between runs: the same answers as fontconfig, forgotten when the
// configuration changes, and a damaged or concurrently written file never misleads.
// Every test points XDG_CACHE_HOME at its own temporary folder.

#include "core/render/fontmatchcache.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/render/fonttextrenderer.h"
#include "core/render/logfont.h"
#include "support/testfiles.h"

namespace tessaly {
namespace {

namespace fs = std::filesystem;
using testing::readAll;
using testing::writeRaw;

// Fixed installation paths. Tests that read these fonts first check that they exist and skip
// themselves if not, so a machine without them reports no failure.
constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kLiberation =
    "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";

// Weight 400 is normal and 700 is bold; a nonzero italic asks for a slanted face. The height is
// the same throughout, as FontMatchCache::Key has no field for it.
LogFont face(const char* name, int32_t weight = 400, uint8_t italic = 0) {
    LogFont f;
    f.faceName = name;
    f.height = 36;
    f.weight = weight;
    f.italic = italic;
    return f;
}

/// Sets an environment variable for the life of the object, then restores it.
class ScopedEnv {
public:
    // Delegating first matters: the other constructor saves the old value before the body
    // overwrites it. In the opposite order the destructor would restore the new value.
    ScopedEnv(const char* name, const std::string& value) : ScopedEnv(name) {
        ::setenv(name, value.c_str(), 1);
    }
    /// Only restores the variable at the end.
    explicit ScopedEnv(const char* name) : name_(name) {
        // The text is copied because a later setenv may invalidate the pointer getenv returned.
        // had_ tells a variable that was set but empty from one that was not set.
        if (const char* old = std::getenv(name)) {
            old_ = old;
            had_ = true;
        }
    }
    ~ScopedEnv() {
        if (had_) {
            ::setenv(name_, old_.c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    // The pointer is kept, not the text, so the name must outlive the object. Callers here pass
    // string literals.
    const char* name_;
    std::string old_;
    bool had_ = false;
};

/// A modification time well in the past, so the cache may record the path (a path that
/// changed while the configuration loaded is never recorded).
void age(const std::string& path, int secondsAgo) {
    // Sets the access and modification times in whole seconds. Creating or renaming an entry
    // updates the time of the folder holding it, so a folder has to be aged after its last change.
    const struct timespec times[2] = {{::time(nullptr) - secondsAgo, 0},
                                      {::time(nullptr) - secondsAgo, 0}};
    // A failed ASSERT returns from this helper alone; the calling test is marked as failed but
    // continues.
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// Gives a test a temporary folder of its own for the cache, the fontconfig configuration and the
// fonts, with XDG_CACHE_HOME pointing into it while the test runs.
class FontMatchCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = testing::makeTempFolder("tessaly-fontmatch");
        // Stops before an empty name could turn the paths below into "/cache" and the like at the
        // root of the file system.
        ASSERT_FALSE(dir_.empty());
        // Has to come before defaultPath(), which derives its answer from this variable; otherwise
        // the test would work on the cache of the user running it.
        cacheHome_ = std::make_unique<ScopedEnv>("XDG_CACHE_HOME", dir_ + "/cache");
        cachePath_ = FontMatchCache::defaultPath();
        // Nothing creates the cache folder here. The first store() makes it, which the permission
        // test below relies on.
        ASSERT_EQ(cachePath_, dir_ + "/cache/tessaly/fontmatches");
    }
    void TearDown() override {
        // The variable is restored before the folder it points to disappears. The removal takes an
        // error code so that a failure to delete does not throw out of the teardown.
        cacheHome_.reset();
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    /// A private fontconfig configuration, conf/fonts.conf, that knows only the fonts in
    /// folder. Its folder is watched too, so it holds nothing else.
    void writeConfig(const std::string& folder, int secondsAgo) {
        fs::create_directories(dir_ + "/conf");
        const std::string conf = dir_ + "/conf/fonts.conf";
        // With a single font folder listed, the test can predict which file fontconfig picks. The
        // cachedir entry keeps fontconfig's own cache inside the temporary folder too.
        writeRaw(conf, "<?xml version=\"1.0\"?>\n<fontconfig>\n<dir>" + folder +
                           "</dir>\n<cachedir>" + dir_ + "/fc-cache</cachedir>\n</fontconfig>\n");
        age(conf, secondsAgo);
        // Comes after the file is written, because creating fonts.conf gave the folder a fresh
        // modification time.
        age(dir_ + "/conf", secondsAgo);
    }
    // Calling it again with the same name adds another font to the existing folder, as the
    // FontAddedToAFolder case does. The returned path is ready to pass to writeConfig().
    std::string fontFolder(const std::string& name, const char* font, int secondsAgo) {
        const std::string folder = dir_ + "/" + name;
        fs::create_directories(folder);
        fs::copy_file(font, folder + "/" + fs::path(font).filename().string(),
                      fs::copy_options::overwrite_existing);
        // The copy has just updated the folder's time, so ageing has to be the last step. A
        // different secondsAgo on a second call makes the addition visible in the folder's time.
        age(folder, secondsAgo);
        return folder;
    }

    std::string dir_;
    std::string cachePath_;
    // A pointer, because the guard can be built only once SetUp() knows dir_, and has to end in
    // TearDown() before the folder is removed.
    std::unique_ptr<ScopedEnv> cacheHome_;
};

// ---- same answers as fontconfig ---------------------------------------------------------

struct FaceCase {
    const char* name;
    LogFont font;
};

void PrintTo(const FaceCase& c, std::ostream* os) {
    *os << c.name;
}

class StoredFace : public FontMatchCacheTest, public ::testing::WithParamInterface<FaceCase> {};

// Two renderers ask for the same face. The first has to ask fontconfig and leaves its answer in
// the file; the second is a new object, and its counters of 0 fresh and 1 stored match show that
// the answer came from that file.
TEST_P(StoredFace, IsTheFileAFreshMatchGives) {
    if (!fs::exists(kLiberation)) {
        GTEST_SKIP() << "the Liberation fonts are not installed";
    }
    const LogFont f = GetParam().font;
    FontTextRenderer fresh;
    const FontTextRenderer::FaceChoice expected = fresh.face(f);
    EXPECT_EQ(fresh.cacheStats().fontMatches, 1u);
    EXPECT_EQ(fresh.cacheStats().storedMatches, 0u);
    // A new cache object reads the file back from disk. If it is refused, the message shows the
    // file's contents.
    ASSERT_TRUE(FontMatchCache(cachePath_).valid()) << readAll(cachePath_);

    FontTextRenderer later;
    const FontTextRenderer::FaceChoice stored = later.face(f);
    EXPECT_EQ(later.cacheStats().fontMatches, 0u); // fontconfig not asked
    EXPECT_EQ(later.cacheStats().storedMatches, 1u);
    EXPECT_EQ(stored.file, expected.file);
    EXPECT_EQ(stored.index, expected.index);
    // Without these two comparisons a stored match could name the right font file and still draw
    // the text with a different boldness or slant.
    EXPECT_EQ(stored.syntheticBold, expected.syntheticBold);
    EXPECT_EQ(stored.syntheticItalic, expected.syntheticItalic);
}

// Fontconfig offers a substitute for a name it does not know, so the missing and the empty name
// have answers that must be kept as faithfully as the others.
INSTANTIATE_TEST_SUITE_P(Faces, StoredFace,
                         ::testing::Values(FaceCase{"Default", face("Arial")},
                                           FaceCase{"BoldItalic", face("Arial", 700, 1)},
                                           FaceCase{"Missing", face("No Such Face Anywhere")},
                                           FaceCase{"EmptyName", face("")}),
                         [](const ::testing::TestParamInfo<FaceCase>& paramInfo) {
                             return std::string(paramInfo.param.name);
                         });

// The second store has to keep the entry of the first. The later renderer asks in the opposite
// order, so an answer must be found by its key and not by its place in the file.
TEST_F(FontMatchCacheTest, OneFileHoldsSeveralFaces) {
    {
        FontTextRenderer first;
        first.face(face("Arial"));
        first.face(face("No Such Face Anywhere"));
    }
    FontTextRenderer later;
    later.face(face("No Such Face Anywhere"));
    later.face(face("Arial"));
    EXPECT_EQ(later.cacheStats().storedMatches, 2u);
    EXPECT_EQ(later.cacheStats().fontMatches, 0u);
}

// ---- what invalidates ---------------------------------------------------------------------

struct ChangeCase {
    const char* name;
    /// Changes the configuration or the fonts after the first match was stored.
    std::function<void(FontMatchCacheTest&, const std::string& dir)> change;
};

void PrintTo(const ChangeCase& c, std::ostream* os) {
    *os << c.name;
}

// The changes in the table are lambdas outside the class, so the two protected helpers are made
// public here. The lambdas receive the base class and cast it down, which holds because the test
// passes itself.
class ConfigChange : public FontMatchCacheTest, public ::testing::WithParamInterface<ChangeCase> {
public:
    using FontMatchCacheTest::fontFolder;
    using FontMatchCacheTest::writeConfig;
};

// Stores a match, applies one change, then expects a fresh match that is stored in its turn.
TEST_P(ConfigChange, ForgetsTheStoredMatch) {
    if (!fs::exists(kLiberation) || !fs::exists(kDejaVu)) {
        GTEST_SKIP() << "the DejaVu and Liberation fonts are not installed";
    }
    ScopedEnv configFile("FONTCONFIG_FILE", dir_ + "/conf/fonts.conf");
    // This folder does not exist at first. One case creates it later, which checks that the
    // absence of a configuration file is part of the remembered state as well.
    ScopedEnv configHome("XDG_CONFIG_HOME", dir_ + "/config");
    ScopedEnv language("FC_LANG"); // one change sets it
    // The starting state is 300 seconds old and the changes use 200 or 100, so the times differ
    // clearly even though the whole test may run within one second.
    writeConfig(fontFolder("fonts-a", kDejaVu, 300), 300);
    const LogFont f = face("Liberation Sans");
    {
        FontTextRenderer first;
        // The folder holds only DejaVu, so that is the answer to a request for Liberation Sans.
        // Two of the changes make Liberation available, where an outdated answer would name the
        // wrong file.
        EXPECT_EQ(first.face(f).file, dir_ + "/fonts-a/DejaVuSans.ttf");
        FontTextRenderer second;
        second.face(f);
        // Must stop here on failure: if nothing had been stored, the later check for 0 stored
        // matches would pass without proving anything.
        ASSERT_EQ(second.cacheStats().storedMatches, 1u) << "the match was not stored";
    }

    GetParam().change(*this, dir_);

    FontTextRenderer afterChange;
    const FontTextRenderer::FaceChoice choice = afterChange.face(f);
    EXPECT_EQ(afterChange.cacheStats().storedMatches, 0u);
    EXPECT_EQ(afterChange.cacheStats().fontMatches, 1u);
    // The answer of a fresh match in the new state, which then is stored again.
    FontTextRenderer again;
    // Shows that forgetting is not permanent: the new answer is stored under the new state and
    // found by the next renderer.
    EXPECT_EQ(again.face(f).file, choice.file);
    EXPECT_EQ(again.cacheStats().storedMatches, 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ConfigChange,
    ::testing::Values(ChangeCase{"ConfigurationRewritten",
                                 [](FontMatchCacheTest& test, const std::string&) {
                                     auto& c = static_cast<ConfigChange&>(test);
                                     // Touches both the font folder and the configuration file:
                                     // the new folder is made first so that its path can be
                                     // written into fonts.conf.
                                     c.writeConfig(c.fontFolder("fonts-b", kLiberation, 200), 100);
                                 }},
                      ChangeCase{"FontAddedToAFolder",
                                 [](FontMatchCacheTest& test, const std::string&) {
                                     // The configuration stays as it was. What gives the change
                                     // away is the time of fonts-a, which moves from 300 to 100
                                     // seconds ago.
                                     static_cast<ConfigChange&>(test).fontFolder("fonts-a",
                                                                                 kLiberation, 100);
                                 }},
                      ChangeCase{"UserConfigurationCreated",
                                 [](FontMatchCacheTest&, const std::string& dir) {
                                     fs::create_directories(dir + "/config/fontconfig");
                                     writeRaw(dir + "/config/fontconfig/fonts.conf",
                                              "<?xml version=\"1.0\"?>\n<fontconfig/>\n");
                                     // The new paths are aged because one that looks just changed
                                     // is not recorded, and the last renderer of the test would
                                     // then find no stored match.
                                     for (const char* p : {"/config/fontconfig/fonts.conf",
                                                           "/config/fontconfig", "/config"}) {
                                         age(dir + p, 100);
                                     }
                                 }},
                      ChangeCase{"EnvironmentChanged",
                                 [](FontMatchCacheTest&, const std::string&) {
                                     ::setenv("FC_LANG", "de", 1); // restored by the test
                                 }}),
    [](const ::testing::TestParamInfo<ChangeCase>& paramInfo) {
        return std::string(paramInfo.param.name);
    });

// ---- damaged files ------------------------------------------------------------------------

struct DamageCase {
    const char* name;
    // Takes the text of a valid cache file and returns what is written in its place.
    std::function<std::string(const std::string& intact)> damage;
};

void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

class DamagedCache : public FontMatchCacheTest, public ::testing::WithParamInterface<DamageCase> {};

// A damaged file must cost no more than one fresh match: the answer stays correct, and the file is
// valid again afterwards.
TEST_P(DamagedCache, IsIgnoredAndRewritten) {
    const LogFont f = face("Arial");
    std::string expected;
    {
        FontTextRenderer first;
        expected = first.face(f).file;
    }
    const std::string intact = readAll(cachePath_);
    ASSERT_FALSE(intact.empty());
    writeRaw(cachePath_, GetParam().damage(intact));
    // The file is refused as a whole here, before a renderer has had the chance to replace it.
    EXPECT_FALSE(FontMatchCache(cachePath_).valid());

    FontTextRenderer afterDamage;
    EXPECT_EQ(afterDamage.face(f).file, expected);
    EXPECT_EQ(afterDamage.cacheStats().storedMatches, 0u);
    EXPECT_EQ(afterDamage.cacheStats().fontMatches, 1u);
    EXPECT_TRUE(FontMatchCache(cachePath_).valid());
    // The same request under the same configuration must give the same bytes. So the file may hold
    // nothing that varies between writes, such as the time of writing.
    EXPECT_EQ(readAll(cachePath_), intact);
}

INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedCache,
    ::testing::Values(
        DamageCase{"Empty", [](const std::string&) { return std::string(); }},
        DamageCase{"TruncatedHalf", [](const std::string& s) { return s.substr(0, s.size() / 2); }},
        DamageCase{"LastByteMissing",
                   [](const std::string& s) { return s.substr(0, s.size() - 1); }},
        DamageCase{"ByteChanged",
                   [](const std::string& s) {
                       std::string d = s;
                       // Flipping the lowest bit turns a digit into another digit, '0' into '1'
                       // for example. Length and layout stay the same, so reading the fields alone
                       // would not reveal the change; the contents have to be checked as well.
                       d[d.find("match ") + 9] ^= 1; // the face index
                       return d;
                   }},
        DamageCase{"Garbage", [](const std::string&) { return std::string(300, '\xff'); }},
        DamageCase{"OtherVersion",
                   [](const std::string& s) {
                       std::string d = s;
                       // Changes the last character of the first line and leaves the rest alone.
                       // This works as long as that line does not already end in 9.
                       d[d.find('\n') - 1] = '9';
                       return d;
                   }}),
    [](const ::testing::TestParamInfo<DamageCase>& paramInfo) {
        return std::string(paramInfo.param.name);
    });

// ---- trusted only when only this user can have written it ----------------------------------

// The cache is valid and used; then it or its folder is made something another user could
// have written. It is then neither read nor replaced: a fresh match answers, and the file
// keeps the bytes it had (another user's file is not ours to rewrite).
struct TrustCase {
    const char* name;
    bool needsRoot; ///< changes the owner
    // Runs after the cache was found valid, and receives both paths because some cases alter the
    // folder and others the file.
    std::function<void(const std::string& file, const std::string& folder)> untrust;
};

void PrintTo(const TrustCase& c, std::ostream* os) {
    *os << c.name;
}

class UntrustedCache : public FontMatchCacheTest,
                       public ::testing::WithParamInterface<TrustCase> {};

constexpr uid_t kNobody = 65534;

TEST_P(UntrustedCache, IsNeitherReadNorWritten) {
    // Changing the owner fails for an ordinary user, so the two owner cases are skipped unless the
    // tests run as root.
    if (GetParam().needsRoot && ::geteuid() != 0) {
        GTEST_SKIP() << "changing a file's owner needs root";
    }
    const LogFont f = face("Arial");
    std::string expected;
    {
        FontTextRenderer first;
        expected = first.face(f).file;
    }
    ASSERT_TRUE(FontMatchCache(cachePath_).valid());
    const std::string folder = dir_ + "/cache/tessaly";
    GetParam().untrust(cachePath_, folder);
    // Read after the change, since two cases move the data behind a link. Reading through the link
    // still gives the stored bytes, which must be the same at the end.
    const std::string before = readAll(cachePath_);
    ASSERT_FALSE(before.empty());

    EXPECT_FALSE(FontMatchCache(cachePath_).valid());
    FontTextRenderer later;
    EXPECT_EQ(later.face(f).file, expected);
    EXPECT_EQ(later.cacheStats().storedMatches, 0u);
    EXPECT_EQ(later.cacheStats().fontMatches, 1u);
    later.face(face("No Such Face Anywhere")); // a second store: still nothing written
    EXPECT_EQ(readAll(cachePath_), before);
    // Looks for leftover temporary files: a store that is refused must not leave a half-finished
    // one in the folder.
    for (const auto& entry : fs::directory_iterator(folder)) {
        EXPECT_EQ(entry.path().filename().string().find(".tessaly-tmp"), std::string::npos)
            << entry.path() << " left behind";
    }
}

// Mode 0620 adds write permission for the group and 0602 for others, while the contents stay
// intact. The refusal must therefore come from the permissions, the owner or the link, not from
// the data.
INSTANTIATE_TEST_SUITE_P(
    Untrusted, UntrustedCache,
    ::testing::Values(
        TrustCase{"FileWritableByGroup", false,
                  [](const std::string& file, const std::string&) { ::chmod(file.c_str(), 0620); }},
        TrustCase{"FileWritableByOthers", false,
                  [](const std::string& file, const std::string&) { ::chmod(file.c_str(), 0602); }},
        TrustCase{
            "FolderWritableByOthers", false,
            [](const std::string&, const std::string& folder) { ::chmod(folder.c_str(), 0777); }},
        TrustCase{"FileIsASymbolicLink", false,
                  [](const std::string& file, const std::string& folder) {
                      // The link's target is relative and resolves in the link's own folder, so
                      // the path still leads to the same file. The link itself is what must be
                      // refused.
                      fs::rename(file, folder + "/elsewhere");
                      fs::create_symlink("elsewhere", file);
                  }},
        TrustCase{"FolderIsASymbolicLink", false,
                  [](const std::string&, const std::string& folder) {
                      fs::rename(folder, folder + "-real");
                      fs::create_directory_symlink(folder + "-real", folder);
                  }},
        TrustCase{"FileOfAnotherUser", true,
                  [](const std::string& file, const std::string&) {
                      // The file remains readable for root, so a refusal here comes from the owner
                      // and not from a failed read.
                      ASSERT_EQ(::chown(file.c_str(), kNobody, kNobody), 0);
                  }},
        TrustCase{"FolderOfAnotherUser", true,
                  [](const std::string&, const std::string& folder) {
                      ASSERT_EQ(::chown(folder.c_str(), kNobody, kNobody), 0);
                  }}),
    [](const ::testing::TestParamInfo<TrustCase>& paramInfo) {
        return std::string(paramInfo.param.name);
    });

// With a umask of 0 the system removes no permission bits, so the modes seen afterwards are those
// the cache asks for itself.
TEST_F(FontMatchCacheTest, NewFileIsWritableOnlyByItsOwnerWhateverTheUmask) {
    // One small file serves as both the answer and the watched path. Direct use of store()
    // involves no font matching, so it need not be a real font.
    const std::string watched = dir_ + "/watched";
    writeRaw(watched, "x");
    const mode_t old = ::umask(0);
    FontMatchCache(cachePath_).store({"Arial", false, false, ""}, {watched, 0}, {watched}, 0);
    ::umask(old);
    struct stat info {};
    ASSERT_EQ(::stat(cachePath_.c_str(), &info), 0);
    // 022 selects the write bits of group and others; they may still read the file. The folder is
    // held to 077 below, which leaves them no access at all.
    EXPECT_EQ(info.st_mode & 022, 0u);
    ASSERT_EQ(::stat((dir_ + "/cache/tessaly").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 077, 0u);
    EXPECT_TRUE(FontMatchCache(cachePath_).valid());
}

// ---- the remembered font file is still the one matched -------------------------------------

struct FontFileCase {
    const char* name;
    // Whether find() should still return the answer after the change.
    bool stillUsed;
    std::function<void(const std::string& font)> change;
};

void PrintTo(const FontFileCase& c, std::ostream* os) {
    *os << c.name;
}

class StoredFontFile : public FontMatchCacheTest,
                       public ::testing::WithParamInterface<FontFileCase> {};

// Stores an answer directly, changes the font file, then looks the answer up with a new cache
// object that has to read the file from disk. The watched path stays untouched, so it cannot be
// the reason for a refusal.
TEST_P(StoredFontFile, IsUsedOnlyWhileUnchanged) {
    // The answer is a font outside every watched path: only its own identity can tell.
    const std::string watched = dir_ + "/watched";
    writeRaw(watched, "x");
    age(watched, 100);
    fs::create_directories(dir_ + "/fonts");
    const std::string font = dir_ + "/fonts/font.ttf";
    writeRaw(font, std::string(4096, 'f'));
    age(font, 100);
    const FontMatchCache::Key key{"Arial", false, false, ""};
    FontMatchCache(cachePath_).store(key, {font, 0}, {watched}, 0);
    // Proves that the answer was stored; otherwise the cases expecting no answer would pass for
    // the wrong reason.
    ASSERT_TRUE(FontMatchCache(cachePath_).find(key).has_value());

    GetParam().change(font);

    const auto answer = FontMatchCache(cachePath_).find(key);
    EXPECT_EQ(answer.has_value(), GetParam().stillUsed);
    if (answer) {
        EXPECT_EQ(answer->file, font);
    }
}

// Reading the font may move its access time, which must not count as a change. The other cases
// alter the size, the modification time, the inode or the type of the file, or remove it.
INSTANTIATE_TEST_SUITE_P(
    Changes, StoredFontFile,
    ::testing::Values(
        FontFileCase{"Unchanged", true, [](const std::string&) {}},
        FontFileCase{"ReadAgain", true, [](const std::string& font) { (void)readAll(font); }},
        FontFileCase{"RewrittenInPlace", false,
                     [](const std::string& font) {
                         // Appending one byte takes the size from 4096 to 4097. The time is then
                         // set back to 100 seconds ago so that it does not give the change away.
                         std::ofstream(font, std::ios::binary | std::ios::app) << "g";
                         age(font, 100);
                     }},
        FontFileCase{"Touched", false, [](const std::string& font) { age(font, 50); }},
        FontFileCase{"ReplacedBySameBytesAndTime", false,
                     [](const std::string& font) {
                         // The copy is made while the original still exists, so the two must have
                         // different inode numbers. Deleting the original first could let the file
                         // system hand out the same number again.
                         const std::string copy = font + ".new";
                         writeRaw(copy, readAll(font));
                         age(copy, 100);
                         fs::rename(copy, font); // another inode
                     }},
        FontFileCase{"ReplacedByAFifo", false,
                     [](const std::string& font) {
                         fs::remove(font);
                         // Opening a fifo for reading normally waits for a writer. A lookup that
                         // opened the font that way would hang here instead of returning no
                         // answer.
                         ASSERT_EQ(::mkfifo(font.c_str(), 0600), 0);
                     }},
        FontFileCase{"Removed", false, [](const std::string& font) { fs::remove(font); }}),
    [](const ::testing::TestParamInfo<FontFileCase>& paramInfo) {
        return std::string(paramInfo.param.name);
    });

// Tries a fifo and a folder as the answer. The watched path is an ordinary file, so the type of
// the answer is the reason for the refusal, and not even an empty cache file may appear.
TEST_F(FontMatchCacheTest, AnswerThatIsNoRegularFileIsNotStored) {
    const std::string watched = dir_ + "/watched";
    writeRaw(watched, "x");
    const std::string fifo = dir_ + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const FontMatchCache::Key key{"Arial", false, false, ""};
    FontMatchCache(cachePath_).store(key, {fifo, 0}, {watched}, 0);
    FontMatchCache(cachePath_).store(key, {dir_, 0}, {watched}, 0);
    EXPECT_FALSE(fs::exists(cachePath_));
}

// The static exporter and the designer may link different fontconfig builds: each keeps
// only the answers of its own.
TEST_F(FontMatchCacheTest, AnswersBelongToOneFontconfigVersion) {
    const std::string watched = dir_ + "/watched";
    writeRaw(watched, "x");
    const FontMatchCache::Key key{"Arial", false, false, ""};
    // The second constructor argument sets the version under which answers are filed. The other
    // tests leave it out and so use the version of the linked library.
    FontMatchCache(cachePath_, 90001).store(key, {watched, 0}, {watched}, 0);
    EXPECT_TRUE(FontMatchCache(cachePath_, 90001).find(key).has_value());
    EXPECT_FALSE(FontMatchCache(cachePath_, 90002).valid());
    EXPECT_FALSE(FontMatchCache(cachePath_, 90002).find(key).has_value());

    // The other version's store replaces the file with its own answers.
    FontMatchCache(cachePath_, 90002).store({"Other", true, false, ""}, {watched, 1}, {watched}, 0);
    // The second store did not merge: its own answer is there, and the one filed under 90001 is
    // gone although the keys differ.
    FontMatchCache other(cachePath_, 90002);
    EXPECT_TRUE(other.find({"Other", true, false, ""}).has_value());
    EXPECT_FALSE(other.find(key).has_value());
    EXPECT_FALSE(FontMatchCache(cachePath_, 90001).valid());
    // Guards the next check: if the linked library had this very version, the file would rightly
    // be valid for it.
    ASSERT_NE(FontMatchCache::libraryVersion(), 90002);
    EXPECT_FALSE(FontMatchCache(cachePath_).valid()); // the linked library's own version
}

// Stores one answer under a language and a name with a non-ASCII letter, then looks it up with
// keys that differ in one part.
TEST_F(FontMatchCacheTest, TheLanguageAndNonAsciiFaceNamesArePartOfTheKey) {
    const std::string watched = dir_ + "/watched";
    writeRaw(watched, "x");
    const FontMatchCache::Key japanese{"Gro\u00DF Sans", false, false, "ja"};
    const FontMatchCache::Key chinese{"Gro\u00DF Sans", false, false, "zh-tw"};
    FontMatchCache(cachePath_).store(japanese, {watched, 3}, {watched}, 0);
    FontMatchCache cache(cachePath_);
    ASSERT_TRUE(cache.find(japanese).has_value());
    EXPECT_EQ(cache.find(japanese)->index, 3);
    EXPECT_FALSE(cache.find(chinese).has_value());
    // An empty language is a value of its own and does not match every language.
    EXPECT_FALSE(cache.find({"Gro\u00DF Sans", false, false, ""}).has_value());
    // Names are compared as bytes. The letter takes two bytes in UTF-8, while this key holds the
    // single byte 0xDF, so the two are different names.
    EXPECT_FALSE(cache.find({"Gro\xDF Sans", false, false, "ja"}).has_value());
}

// ---- concurrent writers -------------------------------------------------------------------

TEST_F(FontMatchCacheTest, ConcurrentWritersNeverLeaveATornFile) {
    const std::string watched = dir_ + "/watched";
    writeRaw(watched, "x");
    // Answers are remembered only for font files that exist (with their identity).
    for (int f = 0; f < 7; ++f) {
        writeRaw(dir_ + "/f" + std::to_string(f) + ".ttf", "font");
    }
    // Each child stores 300 answers under 7 names that repeat, so the file stays small while it is
    // rewritten over and over.
    constexpr int kStores = 300;
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = ::fork();
        ASSERT_GE(children[c], 0);
        // The child leaves through _exit, which skips the rest of the test and the teardown;
        // otherwise it would delete the folder the other processes are using.
        if (children[c] == 0) {
            for (int i = 0; i < kStores; ++i) {
                // A new object in each round makes the child start from the file as it is now,
                // including what the other writer has put there.
                FontMatchCache cache(cachePath_);
                cache.store(
                    {"face" + std::to_string(c) + "-" + std::to_string(i % 7), c == 1, false, ""},
                    {dir_ + "/f" + std::to_string(i % 7) + ".ttf", c}, {watched}, 0);
            }
            ::_exit(0);
        }
    }
    // While they write, every read sees a whole file (or none yet).
    int reads = 0;
    int torn = 0;
    // Polls the first child without blocking. Its end is noted before the file is examined, so
    // there is one more check after its last store, while the second child may still be writing.
    for (;;) {
        int status = 0;
        const bool done = ::waitpid(children[0], &status, WNOHANG) == children[0];
        // Before the first store there is no file, which is not an error and is not counted as a
        // read.
        if (fs::exists(cachePath_)) {
            ++reads;
            torn += FontMatchCache(cachePath_).valid() ? 0 : 1;
        }
        if (done) {
            break;
        }
    }
    int status = 0;
    // Waits until the second writer has ended too, so the checks below see a file that no longer
    // changes.
    ASSERT_EQ(::waitpid(children[1], &status, 0), children[1]);
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    FontMatchCache after(cachePath_);
    ASSERT_TRUE(after.valid());
    // The last store of one of the two writers is in the file.
    const auto last0 = after.find({"face0-" + std::to_string((kStores - 1) % 7), false, false, ""});
    // The last round has i = 299, and 299 % 7 is 5, so the names looked for are "face0-5" and
    // "face1-5".
    const auto last1 = after.find({"face1-" + std::to_string((kStores - 1) % 7), true, false, ""});
    // One of the two is enough. If both writers start from the same file, the later replacement
    // drops what the earlier one added; such a loss costs a fresh match, not a wrong answer.
    EXPECT_TRUE(last0.has_value() || last1.has_value());
    for (const auto& entry : fs::directory_iterator(dir_ + "/cache/tessaly")) {
        EXPECT_EQ(entry.path().filename(), "fontmatches") << "left behind";
    }
}

// A relative XDG_CACHE_HOME is ignored and the path is built from HOME instead. With HOME gone as
// well, the path is empty and the cache does nothing.
TEST_F(FontMatchCacheTest, RelativeCacheHomeFallsBackToHomeAndNoPathStoresNothing) {
    ScopedEnv relative("XDG_CACHE_HOME", "relative/path");
    // Also restores HOME after the plain unsetenv below. These guards end with the test body,
    // before the fixture restores the value of XDG_CACHE_HOME it had saved earlier.
    ScopedEnv home("HOME", dir_ + "/home");
    EXPECT_EQ(FontMatchCache::defaultPath(), dir_ + "/home/.cache/tessaly/fontmatches");
    ::unsetenv("HOME");
    EXPECT_EQ(FontMatchCache::defaultPath(), "");

    FontMatchCache none("");
    // With an empty path, store() has to return quietly and find() has to give no answer, so
    // callers need no special case for a missing cache.
    none.store({"Arial", false, false, ""}, {"/x.ttf", 0}, {dir_}, 0);
    EXPECT_FALSE(none.find({"Arial", false, false, ""}).has_value());
    // Working out the default path must not create folders; that is left to a store.
    EXPECT_FALSE(fs::exists(dir_ + "/home"));
}

} // namespace
} // namespace tessaly
