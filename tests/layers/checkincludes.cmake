# Preprocesses one probe per header with LIBRARY's include directories and
# definitions (INCLUDES, DEFINES: lists joined with "|"): REACHABLE must be
# found, and each of UNREACHABLE (joined with "|" as well) must fail as not
# found. Probes and their output go to WORK.
string(REPLACE "|" ";" includes "${INCLUDES}")
string(REPLACE "|" ";" unreachable "${UNREACHABLE}")
string(REPLACE "|" ";" defines "${DEFINES}")
set(flags)
foreach(dir IN LISTS includes)
  list(APPEND flags -I${dir})
endforeach()
foreach(definition IN LISTS defines)
  list(APPEND flags -D${definition})
endforeach()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

# Sets rc and err of preprocessing a file that includes HEADER.
function(preprocess header)
  string(MAKE_C_IDENTIFIER ${header} stem)
  file(WRITE ${WORK}/${stem}.cpp "#include \"${header}\"\n")
  execute_process(
    COMMAND ${COMPILER} -std=c++20 ${flags} -E ${WORK}/${stem}.cpp -o ${WORK}/${stem}.i
    WORKING_DIRECTORY ${WORK}
    RESULT_VARIABLE result ERROR_VARIABLE error)
  file(REMOVE ${WORK}/${stem}.i)
  set(rc ${result} PARENT_SCOPE)
  set(err "${error}" PARENT_SCOPE)
endfunction()

preprocess(${REACHABLE})
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${LIBRARY} cannot include its own header ${REACHABLE}:\n${err}")
endif()

set(faults)
foreach(header IN LISTS unreachable)
  preprocess(${header})
  string(REGEX REPLACE "([.+])" "\\\\\\1" pattern "${header}")
  if(rc EQUAL 0)
    string(APPEND faults "  ${header} is reachable\n")
  elseif(NOT err MATCHES "(error: ${pattern}: No such file|'${pattern}' file not found)")
    string(APPEND faults "  ${header} failed for another reason than not being found:\n${err}\n")
  endif()
endforeach()
if(faults)
  message(FATAL_ERROR "${LIBRARY} (src/${LAYER}) reaches layers its table does not allow "
                      "(cmake/BrixelLayers.cmake):\n${faults}")
endif()
