# Compares the window's export with the command-line tool's files.
add_dependencies(test_form1_extended tessaly-export)
