# The layers of src/ and what each may use: the one table of allowed
# includes and links (ARCHITECTURE.md shows the same table).
#
# Each entry names a folder of src/ and, after the colon, the folders its
# libraries may link. What those may use is allowed as well, so an entry
# lists only its nearest layers. A library (brixel_library) sees the headers
# of its own folder and of the libraries it links, and nothing else: an
# include of a layer outside its table does not compile, and linking a
# library of such a layer stops the configure.
#
# Folders without a slash are configured in this order, lowest first, and
# each must hold a CMakeLists.txt; the others are configured by their parent
# folder. Adding a library folder is one line here.
set(BRIXEL_LAYERS
  "budget:"
  "artformats:"
  "rules:"
  "layout: rules"
  "solver: rules"
  "fsio:"
  "records: budget fsio"
  "session: rules records"
  "platform:"
  "platform/common: platform"
  "platform/text: platform"
  "platform/headless: platform/common platform/text artformats"
  "platform/sdl: platform/common platform/text"
  "platform/win32: platform/common platform/text"
  "platform/web: platform/common"
  "engine: platform budget artformats"
  "uikit: engine records rules"
  "game: uikit session solver layout"
  "screens: game"
  "app: screens platform/sdl platform/win32 platform/web"
)

# BRIXEL_LAYER_NAMES: every layer, in table order; BRIXEL_LAYER_USES_<layer>:
# its entry's list.
set(BRIXEL_LAYER_NAMES)
foreach(entry IN LISTS BRIXEL_LAYERS)
  if(NOT entry MATCHES "^([a-z0-9_/]+):(.*)$")
    message(FATAL_ERROR "cmake/BrixelLayers.cmake: '${entry}' is not 'folder: folders it uses'")
  endif()
  set(layer ${CMAKE_MATCH_1})
  string(STRIP "${CMAKE_MATCH_2}" uses)
  separate_arguments(uses UNIX_COMMAND "${uses}")
  foreach(used IN LISTS uses)
    if(NOT used IN_LIST BRIXEL_LAYER_NAMES)
      message(FATAL_ERROR "cmake/BrixelLayers.cmake: ${layer} uses ${used}, which is not listed above it")
    endif()
  endforeach()
  list(APPEND BRIXEL_LAYER_NAMES ${layer})
  set(BRIXEL_LAYER_USES_${layer} ${uses})
endforeach()

# brixel_layer_allowed(VAR LAYER): the layers LAYER may use, its own included.
# Every used layer stands above its users in the table, so one pass closes
# the list.
function(brixel_layer_allowed var layer)
  set(allowed ${layer})
  foreach(used IN LISTS BRIXEL_LAYER_USES_${layer})
    brixel_layer_allowed(below ${used})
    list(APPEND allowed ${below})
  endforeach()
  list(REMOVE_DUPLICATES allowed)
  set(${var} ${allowed} PARENT_SCOPE)
endfunction()

# brixel_layer_folders(): adds the top-level folders of the table, in order
# (a macro, so that the folders are read in the caller's scope).
macro(brixel_layer_folders)
  foreach(brixel_folder IN LISTS BRIXEL_LAYER_NAMES)
    if(brixel_folder MATCHES "/")
      continue()
    endif()
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/src/${brixel_folder}/CMakeLists.txt)
      message(FATAL_ERROR "src/${brixel_folder}/CMakeLists.txt is missing: every layer of "
                          "cmake/BrixelLayers.cmake is a folder of src/ with its own CMakeLists.txt")
    endif()
    add_subdirectory(${PROJECT_SOURCE_DIR}/src/${brixel_folder} ${CMAKE_BINARY_DIR}/src/${brixel_folder})
  endforeach()
endmacro()

# The include root of library NAME: a folder of the build tree holding only
# the headers the library shows (its layer's folder, or the named headers of
# it), as links to the sources, so that includes keep the "layer/header.h"
# spelling.
function(brixel_layer_expose name layer headers)
  set(root ${CMAKE_BINARY_DIR}/layers/${name})
  # The root holds links only: removing it leaves their targets alone.
  file(REMOVE_RECURSE ${root})
  if(headers)
    file(MAKE_DIRECTORY ${root}/${layer})
    foreach(header IN LISTS headers)
      if(NOT EXISTS ${PROJECT_SOURCE_DIR}/src/${layer}/${header})
        message(FATAL_ERROR "${name}: src/${layer}/${header} does not exist")
      endif()
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${layer}/${header} ${root}/${layer}/${header} SYMBOLIC)
    endforeach()
  else()
    get_filename_component(parent ${root}/${layer} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${layer} ${root}/${layer} SYMBOLIC)
  endif()
endfunction()

# Checks every library's links against the table; runs once the whole
# project has been read, when every library and link exists.
function(brixel_layer_check)
  get_property(libraries GLOBAL PROPERTY BRIXEL_LIBRARIES)
  foreach(library IN LISTS libraries)
    get_target_property(layer ${library} BRIXEL_LAYER)
    brixel_layer_allowed(allowed ${layer})
    get_target_property(links ${library} INTERFACE_LINK_LIBRARIES)
    get_target_property(type ${library} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(own ${library} LINK_LIBRARIES)
      list(APPEND links ${own})
    endif()
    foreach(link IN LISTS links)
      if(NOT TARGET ${link})
        continue()
      endif()
      get_target_property(used ${link} BRIXEL_LAYER)
      if(used AND NOT used IN_LIST allowed)
        message(FATAL_ERROR "${library} (src/${layer}) links ${link} (src/${used}), which its layer may not "
                            "use; the layers and what each may use are in cmake/BrixelLayers.cmake")
      endif()
    endforeach()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL brixel_layer_check)
