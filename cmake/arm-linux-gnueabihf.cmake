# 32-bit ARM with hardware floating point (Debian's armhf: 32-bit Raspberry Pi OS):
# cmake -DCMAKE_TOOLCHAIN_FILE=this file.
set(quillonTriplet arm-linux-gnueabihf)
set(quillonProcessor armv7l)
set(quillonQemu qemu-arm)
set(quillonDebianArch armhf)
include(${CMAKE_CURRENT_LIST_DIR}/cross-debian.cmake)
