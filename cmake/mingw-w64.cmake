# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (posix threads,
# which Qt's use of std::thread needs). Used to build Qt for Windows and the
# game against it:
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
#         -DCMAKE_PREFIX_PATH=<Windows Qt> -DQT_HOST_PATH=/usr ...
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(BLACKJACK_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${BLACKJACK_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${BLACKJACK_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${BLACKJACK_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${BLACKJACK_MINGW_TRIPLE}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${BLACKJACK_MINGW_TRIPLE}-ranlib CACHE FILEPATH "")

# Libraries and headers come from the MinGW sysroot or from the prefixes the
# build names (the Windows Qt); programs run on this machine.
set(CMAKE_FIND_ROOT_PATH /usr/${BLACKJACK_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# A program that needs no MinGW DLL beside it: the C and C++ runtimes and
# winpthread are linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
