# Also at a fractional ratio, where nearest-neighbour blocks differ in size.
add_test(NAME gui.test_form1_hidpi_fractional COMMAND test_form1_hidpi)
set_tests_properties(gui.test_form1_hidpi_fractional PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_SCALE_FACTOR=1.5"
  TIMEOUT 300)
