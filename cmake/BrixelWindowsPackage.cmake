# The Windows package: `cmake --build --preset win32 --target package` (or
# win64) writes a ZIP holding one folder with brixel.exe, its CLP\ and WAV\
# folders, a short read-me and the licence, ready to unzip and start by a
# double click. The ZIP's entries are checked once it is written
# (CheckWindowsZip.cmake): anything else in it fails the package build.
if(NOT TARGET brixel)
  return()
endif()

install(TARGETS brixel RUNTIME DESTINATION .)
install(DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/CLP ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/WAV
        DESTINATION .)
# Windows line ends, so that Notepad shows the lines.
configure_file(${CMAKE_CURRENT_LIST_DIR}/windows-readme.txt ${CMAKE_BINARY_DIR}/README.txt
               @ONLY NEWLINE_STYLE WIN32)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${CMAKE_BINARY_DIR}/LICENSE.txt
               @ONLY NEWLINE_STYLE WIN32)
install(FILES ${CMAKE_BINARY_DIR}/README.txt ${CMAKE_BINARY_DIR}/LICENSE.txt DESTINATION .)

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(brixel_windows_bits win64)
else()
  set(brixel_windows_bits win32)
endif()
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME Brixel)
set(CPACK_PACKAGE_VENDOR "Brixel")
set(CPACK_PACKAGE_FILE_NAME brixel-${PROJECT_VERSION}-${brixel_windows_bits})
# One folder inside the ZIP, named like the file.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/CheckWindowsZip.cmake)
set(CPACK_BRIXEL_CMAKE_COMMAND ${CMAKE_COMMAND})
include(CPack)
