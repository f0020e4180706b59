# Shared helpers for Brixel's targets.

# Warnings are always on for our own code; turning them into errors is a
# choice of the build (the presets and CI make it), so that a plain build with
# another compiler version is not stopped by a warning that version adds.
option(BRIXEL_WERROR "Treat compiler warnings in our own code as errors" OFF)

function(brixel_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4)
    if(BRIXEL_WERROR)
      target_compile_options(${target} PRIVATE /WX)
    endif()
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    if(BRIXEL_WERROR)
      target_compile_options(${target} PRIVATE -Werror)
    endif()
  endif()
endfunction()

include(BrixelLayers)

# The shipped builds (the .deb, the Windows zips, the web site) are compiled
# for size: -Os for everything but the libraries whose loops the benchmarks
# time (the rules and the solver ask for -O3 themselves, other files through
# brixel_fast_sources), link-time optimisation, and every function and datum
# in a section of its own so that the linker drops the unused ones.
option(BRIXEL_COMPACT "Optimise the Release build for size (see docs/benchmarks.md, Size)" OFF)
if(BRIXEL_COMPACT)
  foreach(lang C CXX)
    set(CMAKE_${lang}_FLAGS_RELEASE "-Os -DNDEBUG")
    string(APPEND CMAKE_${lang}_FLAGS " -ffunction-sections -fdata-sections")
  endforeach()
  if(NOT EMSCRIPTEN)  # wasm-ld drops unused sections by itself
    string(APPEND CMAKE_EXE_LINKER_FLAGS " -Wl,--gc-sections")
  endif()
  if(MINGW)
    # mingw-w64's GCC 12 stops with an internal error (binds_to_current_def_p)
    # when it splits the link-time work into partitions; one partition links.
    string(APPEND CMAKE_EXE_LINKER_FLAGS " -flto-partition=one")
  endif()
  if(EMSCRIPTEN)
    # CMake asks clang for thin LTO, whose system libraries Debian's
    # emscripten does not ship; it does ship them for full LTO.
    foreach(lang C CXX)
      string(APPEND CMAKE_${lang}_FLAGS " -flto")
    endforeach()
    string(APPEND CMAKE_EXE_LINKER_FLAGS " -flto")
  else()
    include(CheckIPOSupported)
    check_ipo_supported(RESULT ipo_supported OUTPUT ipo_output LANGUAGES C CXX)
    if(NOT ipo_supported)
      message(FATAL_ERROR "BRIXEL_COMPACT needs link-time optimisation: ${ipo_output}")
    endif()
    set(CMAKE_INTERPROCEDURAL_OPTIMIZATION ON)
  endif()
endif()

# brixel_fast_sources(FILE ...): files of the calling folder whose loops the
# benchmarks time (composition, blending, the presented copies). A compact
# Release build compiles them at -O3 as a plain one does: at -Os a full
# repaint takes a quarter longer.
function(brixel_fast_sources)
  if(BRIXEL_COMPACT)
    set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS "$<$<CONFIG:Release>:-O3>")
  endif()
endfunction()


# brixel_library(NAME [LAYER folder] [HEADERS ...] [SOURCES ...] [DEPS ...]):
# one library of a layer of src/ (by default the folder of the calling
# CMakeLists.txt). It shows the headers of its layer's folder (only the ones
# named in HEADERS, if given) to itself and to whoever links it, and links
# DEPS; without SOURCES it is headers only.
function(brixel_library name)
  cmake_parse_arguments(ARG "" "LAYER" "SOURCES;DEPS;HEADERS" ${ARGN})
  if(NOT ARG_LAYER)
    file(RELATIVE_PATH ARG_LAYER ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  if(NOT ARG_LAYER IN_LIST BRIXEL_LAYER_NAMES)
    message(FATAL_ERROR "${name}: src/${ARG_LAYER} is not a layer of cmake/BrixelLayers.cmake")
  endif()
  brixel_layer_expose(${name} ${ARG_LAYER} "${ARG_HEADERS}")
  if(ARG_SOURCES)
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${CMAKE_BINARY_DIR}/layers/${name})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    brixel_warnings(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_BINARY_DIR}/layers/${name})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
  set_target_properties(${name} PROPERTIES BRIXEL_LAYER ${ARG_LAYER} BRIXEL_HEADERS "${ARG_HEADERS}")
  set_property(GLOBAL APPEND PROPERTY BRIXEL_LIBRARIES ${name})
endfunction()

# The command prefix of every end-to-end test: the test runs in an X server
# and window manager of its own (tests/e2e/lib/xsession.sh), never on the
# developer's display, so end-to-end tests can run side by side.
set(BRIXEL_XSESSION bash ${PROJECT_SOURCE_DIR}/tests/e2e/lib/xsession.sh)

# brixel_test_path(VAR PATH): PATH as a test program reads it. The Windows
# test programs of a cross build run under wine, whose drive Z: is the build
# machine's root: with the drive the path is absolute by Windows rules.
function(brixel_test_path var path)
  if(CMAKE_CROSSCOMPILING AND WIN32)
    set(path "Z:${path}")
  endif()
  set(${var} "${path}" PARENT_SCOPE)
endfunction()

# brixel_test(NAME LABEL label SOURCES ... [DEPS ...]): a GoogleTest program whose
# cases are registered with CTest under the given label.
function(brixel_test name)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  brixel_test_path(fixtures ${PROJECT_SOURCE_DIR}/tests/fixtures)
  target_compile_definitions(${name} PRIVATE BRIXEL_FIXTURES="${fixtures}")
  brixel_warnings(${name})
  if(CMAKE_CROSSCOMPILING)
    # Each program runs as one test through the emulator (wine): one start
    # of the emulator per program instead of one per case.
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES LABELS ${ARG_LABEL} TIMEOUT 600)
  else()
    gtest_discover_tests(${name} PROPERTIES LABELS ${ARG_LABEL} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# GoogleTest for a cross build, from the sources Debian's libgtest-dev installs
# (or BRIXEL_GTEST_SOURCE), with the same GTest:: targets as find_package.
function(brixel_cross_gtest)
  set(BRIXEL_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for cross builds")
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${BRIXEL_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  if(NOT TARGET GTest::gtest)
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
  endif()
endfunction()
