# The Windows package: `cmake --build --preset win32 --target package` writes
# a ZIP holding brixel.exe, its CLP\ and WAV\ folders and a short read-me,
# ready to unzip and start by a double click.
if(NOT TARGET brixel)
  return()
endif()

install(TARGETS brixel RUNTIME DESTINATION .)
install(DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/CLP ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/WAV
        DESTINATION .)
# Windows line ends, so that Notepad shows the lines.
configure_file(${CMAKE_CURRENT_LIST_DIR}/windows-readme.txt ${CMAKE_BINARY_DIR}/README.txt
               @ONLY NEWLINE_STYLE WIN32)
install(FILES ${CMAKE_BINARY_DIR}/README.txt DESTINATION .)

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
include(CPack)
