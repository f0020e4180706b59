# 64-bit Windows, cross-built with mingw-w64 (the build the tests run under wine).
set(BRIXEL_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
