# Installs the built package into a scratch prefix given at install time (the build was configured
# for another), then checks what a host sees there:
#  - the host project builds against it with find_package and runs, also when it asks for C++14
#    (the targets bring C++17);
#  - a compile at -std=c++14 without CMake, of the host or of any installed header alone, stops at
#    once: at most 3 errors, the first saying that C++17 is needed;
#  - the same host builds with nothing but the flags of the pkg-config file, and runs;
#  - a host file that instantiates the kit's templates compiles at the strictest warnings, as errors;
#  - the installed headers are exactly the public ones (the umbrella headers and what they include),
#    none of the framework's private part among them, none with a test build's allocation mark
#    (OSKAN_ALLOCATING, AllocationSite), and each of them compiles on its own;
#  - a host cannot reach the scheduler's inside: the programs in refused/ do not compile, and the
#    library exports no private member function of Controller or ControllerImpl and no class of
#    the private part.
# Host programs get the build's own CMAKE_CXX_FLAGS (CXX_FLAGS) on top of CXXFLAGS (and LDFLAGS):
# flags such as -D_GLIBCXX_DEBUG change the library's interface.
include(${PUBLIC_HEADERS_SCRIPT})
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
set(host_flags "$ENV{CXXFLAGS} ${CXX_FLAGS}")

function(run_step)
  execute_process(COMMAND ${ARGV} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Step failed (${result}): ${ARGV}\n${output}")
  endif()
  set(step_output "${output}" PARENT_SCOPE)
endfunction()

function(check_host_output program)
  run_step(${program})
  if(NOT step_output MATCHES "host ran: Source \\[0\\] -> Doubler \\[0\\] = 42")
    message(FATAL_ERROR "Unexpected output of ${program}:\n${step_output}")
  endif()
endfunction()

run_step(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

# find_package.
run_step(${CMAKE_COMMAND} -S ${HOST_SOURCE_DIR} -B ${WORK_DIR}/host-build
  -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CXX_COMPILER} "-DCMAKE_CXX_FLAGS=${host_flags}")
run_step(${CMAKE_COMMAND} --build ${WORK_DIR}/host-build)
check_host_output(${WORK_DIR}/host-build/host)
run_step(${CMAKE_COMMAND} -S ${HOST_SOURCE_DIR} -B ${WORK_DIR}/host-build-cxx14 -DCMAKE_CXX_STANDARD=14
  -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CXX_COMPILER} "-DCMAKE_CXX_FLAGS=${host_flags}")
run_step(${CMAKE_COMMAND} --build ${WORK_DIR}/host-build-cxx14)
check_host_output(${WORK_DIR}/host-build-cxx14/host)

# pkg-config: the file must name the prefix it was installed to, whatever the build was configured for.
set(libdir ${prefix}/${LIB_DIR})
if(NOT EXISTS ${libdir}/pkgconfig/oskan-data-flow.pc)
  message(FATAL_ERROR "oskan-data-flow.pc was not installed in ${libdir}/pkgconfig")
endif()
find_program(PKG_CONFIG_EXECUTABLE pkg-config REQUIRED)
set(ENV{PKG_CONFIG_PATH} ${libdir}/pkgconfig)
run_step(${PKG_CONFIG_EXECUTABLE} --variable=prefix oskan-data-flow)
string(STRIP "${step_output}" pc_prefix)
file(REAL_PATH "${pc_prefix}" pc_prefix)
file(REAL_PATH "${prefix}" real_prefix)
if(NOT pc_prefix STREQUAL real_prefix)
  message(FATAL_ERROR "oskan-data-flow.pc names the prefix ${pc_prefix}, not ${real_prefix}")
endif()
run_step(${PKG_CONFIG_EXECUTABLE} --cflags --libs oskan-data-flow)
separate_arguments(pc_flags UNIX_COMMAND "${step_output}")
separate_arguments(compile_flags UNIX_COMMAND "${host_flags} $ENV{LDFLAGS}")
run_step(${CXX_COMPILER} -std=c++17 ${compile_flags} ${HOST_SOURCE_DIR}/host.cpp ${pc_flags}
  -Wl,-rpath,${libdir} -o ${WORK_DIR}/pkg-config-host)
check_host_output(${WORK_DIR}/pkg-config-host)

# Fails unless compiling `source` at -std=c++14 stops with at most 3 errors, the first of them the
# message that C++17 is needed.
function(check_stops_below_cxx17 source)
  execute_process(COMMAND ${CXX_COMPILER} -std=c++14 -fsyntax-only ${compile_flags} ${pc_flags} ${source}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  string(REPLACE ";" "," output "${output}")
  string(REGEX MATCHALL "[^\n]*error:[^\n]*" errors "${output}")
  list(LENGTH errors error_count)
  set(first_error "")
  if(errors)
    list(GET errors 0 first_error)
  endif()
  if(result EQUAL 0 OR error_count GREATER 3 OR NOT first_error MATCHES "needs C\\+\\+17")
    message(FATAL_ERROR "At -std=c++14, ${source} gives ${error_count} errors, not the C++17 message first:\n${output}")
  endif()
endfunction()
check_stops_below_cxx17(${HOST_SOURCE_DIR}/host.cpp)

# The kit's templates, instantiated in a host file, compile without a warning at the strictest
# common set (pkg-config gives -I, not -isystem: a host sees the headers' warnings), and run.
run_step(${CXX_COMPILER} -std=c++17 -O2 -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Werror
  ${compile_flags} ${STRICT_SOURCE_DIR}/strict_host.cpp ${pc_flags} -Wl,-rpath,${libdir} -o ${WORK_DIR}/strict-host)
run_step(${WORK_DIR}/strict-host)
if(NOT step_output MATCHES "strict host ran: ok")
  message(FATAL_ERROR "Unexpected output of the strict host:\n${step_output}")
endif()

# Headers: the public ones and nothing else, each compiling on its own.
set(includedir ${prefix}/${INCLUDE_DIR})
oskan_public_headers(public_headers ${includedir} ${UMBRELLA_HEADERS})
file(GLOB_RECURSE installed_headers RELATIVE ${includedir} ${includedir}/*)
list(SORT installed_headers)
set(not_public ${installed_headers})
list(REMOVE_ITEM not_public ${public_headers})
if(not_public)
  list(JOIN not_public "\n  " not_public)
  message(FATAL_ERROR "Installed, but no umbrella header includes them:\n  ${not_public}")
endif()
set(private_installed ${installed_headers})
list(FILTER private_installed INCLUDE REGEX "^oskan/data_flow/private/")
if(private_installed)
  list(JOIN private_installed "\n  " private_installed)
  message(FATAL_ERROR "Headers of the private part were installed (a public header includes them):\n  ${private_installed}")
endif()
# The allocation marks of the test builds stay in the library's own source files.
set(marked_headers)
foreach(header IN LISTS installed_headers)
  file(STRINGS ${includedir}/${header} marks REGEX "OSKAN_ALLOCATING|AllocationSite")
  if(marks)
    list(APPEND marked_headers ${header})
  endif()
endforeach()
if(marked_headers)
  list(JOIN marked_headers "\n  " marked_headers)
  message(FATAL_ERROR "Installed headers carry the test builds' allocation marks:\n  ${marked_headers}")
endif()
foreach(header IN LISTS installed_headers)
  check_stops_below_cxx17(${includedir}/${header})
endforeach()

# What a host must not be able to write: each program in refused/ fails to compile, naming the
# member it reaches for.
file(GLOB refused_programs ${REFUSED_SOURCE_DIR}/*.cpp)
foreach(program IN LISTS refused_programs)
  execute_process(COMMAND ${CXX_COMPILER} -std=c++17 -fsyntax-only ${compile_flags} ${pc_flags} ${program}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  file(STRINGS ${program} reached REGEX "getImpl\\(\\)->[A-Za-z]+")
  string(REGEX MATCH "getImpl\\(\\)->([A-Za-z]+)" reached "${reached}")
  if(result EQUAL 0 OR NOT output MATCHES "${CMAKE_MATCH_1}")
    message(FATAL_ERROR "${program} compiles against the installed headers, or fails for another reason:\n${output}")
  endif()
endforeach()

# The exports: no private member function of the two classes (those declared after their last
# "private:"), and no class of the private part.
find_program(NM_EXECUTABLE nm REQUIRED)
run_step(${NM_EXECUTABLE} -DC --defined-only ${libdir}/liboskan_data_flow.so)
set(exports "${step_output}")
foreach(class_header IN ITEMS "Controller:oskan/data_flow/controllers/Controller.h"
                              "ControllerImpl:oskan/data_flow/internal/ControllerImpl.h")
  string(REPLACE ":" ";" class_header ${class_header})
  list(GET class_header 0 class)
  list(GET class_header 1 header)
  file(READ ${includedir}/${header} text)
  string(FIND "${text}" "class OSKAN_DATA_FLOW_EXPORT ${class}\n" start)
  string(SUBSTRING "${text}" ${start} -1 text)
  string(FIND "${text}" "\n};" end)
  string(SUBSTRING "${text}" 0 ${end} text)
  string(FIND "${text}" "private:" private_start REVERSE)
  string(SUBSTRING "${text}" ${private_start} -1 private_text)
  string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*\\(" members "${private_text}")
  foreach(member IN LISTS members)
    string(REPLACE "(" "" member ${member})
    if(exports MATCHES "::${class}::${member}\\(")
      message(FATAL_ERROR "The library exports the private ${class}::${member}")
    endif()
  endforeach()
endforeach()
file(GLOB private_headers RELATIVE ${PRIVATE_HEADERS_DIR} ${PRIVATE_HEADERS_DIR}/*.h)
foreach(private_header IN LISTS private_headers)
  string(REPLACE ".h" "" private_class ${private_header})
  if(exports MATCHES "::${private_class}::")
    message(FATAL_ERROR "The library exports ${private_class}, a class of its private part")
  endif()
endforeach()

run_step(${CMAKE_COMMAND} -S ${HEADERS_SOURCE_DIR} -B ${WORK_DIR}/headers-build
  -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CXX_COMPILER} "-DCMAKE_CXX_FLAGS=${host_flags}")
cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
run_step(${CMAKE_COMMAND} --build ${WORK_DIR}/headers-build --parallel ${cores})
