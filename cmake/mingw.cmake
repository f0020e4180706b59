# Shared part of the mingw-w64 toolchain files: Debian's cross compilers with
# the posix thread model (the win32 model has no std::thread). The including
# file sets BRIXEL_MINGW_TRIPLE and CMAKE_SYSTEM_PROCESSOR first.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${BRIXEL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${BRIXEL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${BRIXEL_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${BRIXEL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every program links the compiler's runtime statically, so that brixel.exe
# and the test programs run from any folder without mingw's DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
