# Cross build of the suite for Linux on arm64 (a Raspberry Pi's 64-bit
# system) with Debian's cross compiler (g++-aarch64-linux-gnu):
# cmake -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake. The programs
# and the tests built here run on x86-64 under qemu-aarch64 (qemu-user),
# which finds the arm64 loader and libraries in the cross root.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(aarch64_triplet aarch64-linux-gnu)
set(aarch64_root /usr/${aarch64_triplet})
set(CMAKE_C_COMPILER ${aarch64_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${aarch64_triplet}-g++)

set(CMAKE_FIND_ROOT_PATH ${aarch64_root})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(QEMU_AARCH64_EXECUTABLE qemu-aarch64)
if(QEMU_AARCH64_EXECUTABLE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QEMU_AARCH64_EXECUTABLE} -L ${aarch64_root})
endif()
