# GoogleTest built from the sources Debian ships with it (/usr/src/googletest,
# from libgtest-dev), for the builds whose compiler has no GoogleTest of its
# own (the web, Windows): the library vekgtest, its main() included.
set(gtest /usr/src/googletest/googletest)
add_library(vekgtest STATIC ${gtest}/src/gtest-all.cc ${gtest}/src/gtest_main.cc)
target_include_directories(vekgtest PUBLIC ${gtest}/include PRIVATE ${gtest})
