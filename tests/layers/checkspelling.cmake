# Every quoted include in SOURCES (src/) names a header as "layer/...", the
# layer one of LAYERS and no ".." in the path: an include relative to the
# including file's folder would reach headers past the include roots.
file(GLOB_RECURSE files ${SOURCES}/*.h ${SOURCES}/*.cpp)
string(REPLACE "|" ";" layers "${LAYERS}")
list(JOIN layers "|" alternatives)
set(faults)
foreach(file IN LISTS files)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "\"(${alternatives})/[^\"]+\"" OR line MATCHES "\\.\\./")
      file(RELATIVE_PATH name ${SOURCES} ${file})
      string(APPEND faults "  src/${name}: ${line}\n")
    endif()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "includes not spelled \"layer/header.h\":\n${faults}")
endif()
