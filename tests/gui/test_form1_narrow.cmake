# Also on a 1280 x 1024 screen at a scale of 2 (640 x 512 logical pixels), too narrow for
# the Extended panel beside the classic layout.
add_test(NAME gui.test_form1_narrow_screen COMMAND test_form1_narrow)
set_tests_properties(gui.test_form1_narrow_screen PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_CURRENT_SOURCE_DIR}/narrow-screen.json;XDG_CACHE_HOME=${TESSALY_GUI_TEST_CACHE}"
  TIMEOUT 300)
