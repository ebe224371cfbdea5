# Installs the built package into a scratch prefix given at install time (the build was configured
# for another), then checks what a host sees there:
#  - the host project builds against it with find_package and runs;
#  - the same host builds with nothing but the flags of the pkg-config file, and runs;
#  - the installed headers are exactly the public ones (the umbrella headers and what they include),
#    and each of them compiles on its own.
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
run_step(${CMAKE_COMMAND} -S ${HEADERS_SOURCE_DIR} -B ${WORK_DIR}/headers-build
  -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CXX_COMPILER} "-DCMAKE_CXX_FLAGS=${host_flags}")
cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
run_step(${CMAKE_COMMAND} --build ${WORK_DIR}/headers-build --parallel ${cores})
