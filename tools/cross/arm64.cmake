# CMake toolchain for arm64 (64-bit ARM: Raspberry Pi 3 and later, ARM
# laptops) with Debian's cross compiler and the libraries that
# tools/cross/arm64-sysroot unpacked into VEK_SYSROOT; programs built for
# arm64 run under qemu-user (tests), and what the build itself runs (the
# demo's files, the man pages) comes from VEK_HOST_TOOLS, a native build.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
if(NOT VEK_SYSROOT)
  message(FATAL_ERROR "an arm64 build needs -DVEK_SYSROOT=DIR, the libraries unpacked by tools/cross/arm64-sysroot")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VEK_SYSROOT)
set(CMAKE_FIND_ROOT_PATH ${VEK_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The libraries' headers beside the cross compiler's own C library, and
# their shared objects found when linking as they will be at run time.
set(archlib ${VEK_SYSROOT}/usr/lib/aarch64-linux-gnu)
include_directories(SYSTEM ${VEK_SYSROOT}/usr/include ${VEK_SYSROOT}/usr/include/aarch64-linux-gnu)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-L${archlib} -Wl,-rpath-link,${archlib}:${VEK_SYSROOT}/lib/aarch64-linux-gnu")
set(ENV{PKG_CONFIG_LIBDIR} ${archlib}/pkgconfig:${VEK_SYSROOT}/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_SYSROOT_DIR} ${VEK_SYSROOT})
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64-static -L /usr/aarch64-linux-gnu
  -E LD_LIBRARY_PATH=${archlib}:${VEK_SYSROOT}/lib/aarch64-linux-gnu)
