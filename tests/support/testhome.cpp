// Linked into every test program: what the code under test keeps in the user's folders
// (the font matches and fontconfig's caches in the cache folder, the designer's settings
// and recent files in the settings folder) goes to the test's build folder instead,
// whether ctest starts the program or someone starts it by hand; the programs a test
// starts inherit the folders. The build sets TESSALY_TEST_CACHE_HOME, and for the
// window's tests TESSALY_TEST_CONFIG_HOME (tessaly_test_home() in tests/CMakeLists.txt).
#include <cstdlib>

#ifndef TESSALY_TEST_CACHE_HOME
#error "TESSALY_TEST_CACHE_HOME names the test program's cache folder"
#endif

namespace {

// Runs before every ordinary static initialiser (priorities up to 100 are the
// implementation's), so nothing in the program reads the real folders first.
__attribute__((constructor(101))) void setTestHome() {
    ::setenv("XDG_CACHE_HOME", TESSALY_TEST_CACHE_HOME, 1);
#ifdef TESSALY_TEST_CONFIG_HOME
    ::setenv("XDG_CONFIG_HOME", TESSALY_TEST_CONFIG_HOME, 1);
#endif
}

} // namespace
