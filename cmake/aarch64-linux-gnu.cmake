# Cross build for 64-bit ARM (`make cross ARCH=arm64`) with Debian's cross
# compiler (g++-aarch64-linux-gnu) and the arm64 development packages that
# multiarch installs beside the host's (/usr/lib/aarch64-linux-gnu;
# scripts/install-deps arm64). The programs the build makes are run under
# qemu-user (qemu-user-static): ctest runs every test program through it,
# and the tests run the arm64 programs they start through it too.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Libraries, headers and CMake packages of the target only; programs (gzip,
# dpkg-shlibdeps, the emulator) of the host.
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
# pkg-config reads the arm64 packages' .pc files alone.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# The emulator. "-L /": the target's dynamic loader and C library are
# those of libc6:arm64, which multiarch installs in the host's own
# directories (/lib/ld-linux-aarch64.so.1, /lib/aarch64-linux-gnu) beside
# the other arm64 libraries. Not the cross compiler's copy in
# /usr/aarch64-linux-gnu: that is another build of the C library, and a
# program that loads the one's loader with the other's libraries hangs at
# the end of its first thread.
find_program(QEMU_AARCH64 qemu-aarch64-static REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${QEMU_AARCH64} -L /)

# The Debian architecture of the package (make package ARCH=arm64).
set(DEBIAN_ARCHITECTURE arm64)
