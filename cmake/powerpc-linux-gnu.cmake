# Cross-building for the platform's own CPU, 32-bit big-endian PowerPC,
# with Debian's cross compiler; programs run under qemu-ppc.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR powerpc)
set(CMAKE_C_COMPILER powerpc-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER powerpc-linux-gnu-g++)
set(EMBLEM_POWERPC_SYSROOT /usr/powerpc-linux-gnu)
# Libraries built for the CPU (EMBLEM_POWERPC_PREFIX) and the cross sysroot.
set(CMAKE_FIND_ROOT_PATH ${EMBLEM_POWERPC_PREFIX} ${EMBLEM_POWERPC_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# -L: the loader and libraries of the sysroot, so that the library file is
# loaded by its resident tag as on the host.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-ppc -L ${EMBLEM_POWERPC_SYSROOT})
