# Cross build for 64-bit ARM Linux with Debian's cross toolchain and multiarch arm64 libraries
# (./dev setup arm64). Tests run through qemu-user; its default search of /lib for the
# arm64 loader finds the multiarch libc, so qemu gets no -L: pointing it at the cross
# toolchain's /usr/aarch64-linux-gnu mixes two loaders and hangs at the first thread start.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
find_program(PROJECT_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_QEMU_AARCH64})

# Libraries that cannot be installed beside their amd64 twins (Mono) are unpacked here;
# it comes first so /usr/lib never supplies an amd64 library of the same name.
get_filename_component(PROJECT_ARM64_DEPS ${CMAKE_CURRENT_LIST_DIR}/../build/arm64-deps ABSOLUTE)
set(CMAKE_FIND_ROOT_PATH ${PROJECT_ARM64_DEPS} /usr/aarch64-linux-gnu /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config sees only arm64 .pc files (and the architecture-independent ones).
set(ENV{PKG_CONFIG_LIBDIR}
    "${PROJECT_ARM64_DEPS}/usr/lib/pkgconfig:/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")
unset(ENV{PKG_CONFIG_PATH})
