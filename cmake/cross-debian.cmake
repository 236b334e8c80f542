# What Debian's two cross toolchains share: the compilers named by their triplet, the target's
# libraries and their .pc files where multiarch puts them (/usr/lib/<triplet>), and qemu-user
# to run what the build makes, so that ctest runs the suite under emulation.
#   include() by a toolchain file that sets quillonTriplet, quillonProcessor and quillonQemu.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${quillonProcessor})
set(CMAKE_C_COMPILER ${quillonTriplet}-gcc)
set(CMAKE_CXX_COMPILER ${quillonTriplet}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${quillonTriplet})

# The target's libraries and headers only, never the build machine's.
set(CMAKE_FIND_ROOT_PATH /usr/${quillonTriplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${quillonTriplet}/pkgconfig:/usr/share/pkgconfig)

# qemu-user-static names its programs qemu-ARCH-static, qemu-user qemu-ARCH. The programs run
# on the target's multiarch libraries (/lib/<triplet>) with their own dynamic loader, from
# libc6:<arch>: the cross toolchain's copy in /usr/<triplet> is another build of the C library,
# and a loader of one build under the library of another breaks (the first thread hangs).
find_program(QUILLON_QEMU NAMES ${quillonQemu}-static ${quillonQemu} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${QUILLON_QEMU} -L /)

# The package's architecture as Debian names it (cpack would ask dpkg for the build machine's).
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${quillonDebianArch})
