# Checks the project's CMake presets (PRESETS_FILE):
#  - a configure preset whose display name names a build type (Debug, Release, RelWithDebInfo,
#    MinSizeRel) names the one it really uses, its own CMAKE_BUILD_TYPE or the one it inherits;
#  - the preset `library` configures (into WORK_DIR) with GoogleTest and Google Benchmark made
#    impossible to find: a library-only build needs neither.
cmake_policy(VERSION 3.25)
file(READ ${PRESETS_FILE} presets)
string(JSON count LENGTH "${presets}" configurePresets)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON name GET "${presets}" configurePresets ${i} name)
  set(preset_index_${name} ${i})
endforeach()

# The build type of the preset at `index`, following `inherits`; empty when there is none.
function(build_type_of result index)
  string(JSON type ERROR_VARIABLE none GET "${presets}" configurePresets ${index} cacheVariables CMAKE_BUILD_TYPE)
  if(none)
    set(type "")
    string(JSON parent ERROR_VARIABLE orphan GET "${presets}" configurePresets ${index} inherits)
    if(NOT orphan)
      build_type_of(type ${preset_index_${parent}})
    endif()
  endif()
  set(${result} "${type}" PARENT_SCOPE)
endfunction()

foreach(i RANGE ${last})
  string(JSON name GET "${presets}" configurePresets ${i} name)
  string(JSON display ERROR_VARIABLE no_display GET "${presets}" configurePresets ${i} displayName)
  if(no_display)
    continue()
  endif()
  build_type_of(type ${i})
  string(REGEX MATCHALL "(Debug|Release|RelWithDebInfo|MinSizeRel)" named "${display}")
  foreach(word IN LISTS named)
    if(NOT word STREQUAL type)
      message(FATAL_ERROR "Preset ${name} is called \"${display}\" but builds ${type}")
    endif()
  endforeach()
endforeach()

file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR} --preset library
    -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "The library preset does not configure without GoogleTest and Google Benchmark:\n${output}")
endif()
