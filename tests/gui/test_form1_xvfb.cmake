# Talks to the X server directly (xcb) and runs the real program.
find_package(PkgConfig REQUIRED)
pkg_check_modules(TESSALY_XCB REQUIRED IMPORTED_TARGET xcb)
target_link_libraries(test_form1_xvfb PRIVATE PkgConfig::TESSALY_XCB)
add_dependencies(test_form1_xvfb tessaly)
