# The demo game's scripts are checked by veklint as a test: an error or a
# warning in them (a section, map, marker, picture, song, item or variable
# that is not there) fails the test run.
add_test(NAME veklint.demo COMMAND veklint --werror ${VEK_DEMO_DIR})
