# 64-bit ARM (Debian's arm64: 64-bit Raspberry Pi OS): cmake -DCMAKE_TOOLCHAIN_FILE=this file.
set(quillonTriplet aarch64-linux-gnu)
set(quillonProcessor aarch64)
set(quillonQemu qemu-aarch64)
set(quillonDebianArch arm64)
include(${CMAKE_CURRENT_LIST_DIR}/cross-debian.cmake)
