# The game for the web (emscripten): the game library with the browser's
# device layer (src/shell/Web.cpp) in place of the desktop's, over Allegro,
# DUMB, libpng, zlib, libogg and libvorbis built for wasm by tools/deps-from-source into
# VEK_DEPS; the program (vek.js, vek.wasm: web/page.cmake makes its page);
# and the recorded frame-hash walks built for wasm, run under node, which
# play the demo of the native build VEK_HOST_TOOLS.
set(VEK_DEPS ${CMAKE_BINARY_DIR}/deps CACHE PATH "Allegro, DUMB, libpng, zlib, libogg and libvorbis built for the web")
set(VEK_DEMO_DIR ${VEK_HOST_TOOLS}/demo)

# Header-only nlohmann-json from Debian, seen without the rest of /usr/include.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/hostheaders)
file(CREATE_LINK /usr/include/nlohmann ${CMAKE_BINARY_DIR}/hostheaders/nlohmann SYMBOLIC)

file(GLOB VEK_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*/*.cpp)
list(REMOVE_ITEM VEK_SOURCES ${CMAKE_SOURCE_DIR}/src/shell/main.cpp ${CMAKE_SOURCE_DIR}/src/shell/Desktop.cpp
  ${CMAKE_SOURCE_DIR}/src/shell/Desktopsound.cpp ${CMAKE_SOURCE_DIR}/src/shell/Desktopx.cpp
  ${CMAKE_SOURCE_DIR}/src/shell/Desktopwin.cpp)
add_library(vekcore STATIC ${VEK_SOURCES})
target_include_directories(vekcore PUBLIC ${CMAKE_SOURCE_DIR}/src ${VEK_DEPS}/include ${CMAKE_BINARY_DIR}/hostheaders)
target_compile_definitions(vekcore PUBLIC VEK_DEMO_DIR="${VEK_DEMO_DIR}" VEK_DEMO_FROM_BUILD="${VEK_DEMO_DIR}" VEK_DEMO_FROM_BIN="../share/vek/demo"
  VEK_VERSION="${PROJECT_VERSION}")
# dumb.h joins a string and a macro without a space, which C++11 reads as a
# literal suffix.
target_compile_options(vekcore PUBLIC -Wno-reserved-user-defined-literal)
# The fast drawing's SSE2 and SSSE3 run on wasm's SIMD; the processor check
# that chooses SSSE3 has no wasm form, and the answer there is always yes.
target_compile_options(vekcore PRIVATE -msimd128 -mssse3 "-D__builtin_cpu_init()=" "-D__builtin_cpu_supports(x)=1")
foreach(lib aldmb dumb alleg png z vorbisfile vorbis ogg)
  target_link_libraries(vekcore PUBLIC ${VEK_DEPS}/lib/lib${lib}.a)
endforeach()
# The main loop sleeps in the browser as it does on the desktop (ASYNCIFY
# unwinds and rewinds it), and so does a save until the browser's storage
# holds it; the program ends when the game does. Only the calls on the way
# to a sleep are made to unwind (a third less code, a fifth less time): the
# direct ones are found, and the one call through a pointer on such a way,
# the menu's choice that saves, lies in main once the optimiser has put the
# main loop, the tick and the menu there (the web tests' save fails if not).
target_link_options(vekcore PUBLIC -sASYNCIFY -sASYNCIFY_IGNORE_INDIRECT=1 -sASYNCIFY_ADD=main
  -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1 -sFORCE_FILESYSTEM=1)

add_executable(vek ${CMAKE_SOURCE_DIR}/src/shell/main.cpp)
target_link_libraries(vek PRIVATE vekcore)
target_link_options(vek PRIVATE -sENVIRONMENT=web -lidbfs.js
  -sEXPORTED_RUNTIME_METHODS=FS,addRunDependency,removeRunDependency,UTF8ToString)

include(${CMAKE_SOURCE_DIR}/tests/gtest.cmake)
add_executable(vekwebtests ${CMAKE_SOURCE_DIR}/tests/unit/framehash_test.cpp ${CMAKE_SOURCE_DIR}/tests/unit/testgame.cpp)
target_link_libraries(vekwebtests PRIVATE vekcore vekgtest)
target_compile_definitions(vekwebtests PRIVATE VEK_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures"
  VEK_BUILD_DIR="${CMAKE_BINARY_DIR}")
# Under node the tests read and write the machine's files.
target_link_options(vekwebtests PRIVATE -sENVIRONMENT=node -sNODERAWFS=1)
