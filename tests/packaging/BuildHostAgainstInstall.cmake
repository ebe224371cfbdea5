# Installs the built package into a scratch prefix, configures and builds the host project
# against it with find_package, runs the host, and checks the pkg-config file. The host gets the
# build's own CMAKE_CXX_FLAGS (CXX_FLAGS) on top of CXXFLAGS: flags such as -D_GLIBCXX_DEBUG
# change the library's interface.
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)

function(run_step)
  execute_process(COMMAND ${ARGV} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Step failed (${result}): ${ARGV}\n${output}")
  endif()
  set(step_output "${output}" PARENT_SCOPE)
endfunction()

run_step(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
run_step(${CMAKE_COMMAND} -S ${HOST_SOURCE_DIR} -B ${WORK_DIR}/host-build
  -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CXX_COMPILER} "-DCMAKE_CXX_FLAGS=$ENV{CXXFLAGS} ${CXX_FLAGS}")
run_step(${CMAKE_COMMAND} --build ${WORK_DIR}/host-build)
run_step(${WORK_DIR}/host-build/host)
if(NOT step_output MATCHES "host ran: Source \\[0\\] -> Doubler \\[0\\] = 42")
  message(FATAL_ERROR "Unexpected host output:\n${step_output}")
endif()

file(GLOB pc_files ${prefix}/lib*/pkgconfig/oskan-data-flow.pc)
if(NOT pc_files)
  message(FATAL_ERROR "oskan-data-flow.pc was not installed")
endif()
file(READ ${pc_files} pc_text)
if(NOT pc_text MATCHES "-loskan_data_flow" OR NOT pc_text MATCHES "Cflags: -I")
  message(FATAL_ERROR "oskan-data-flow.pc looks wrong:\n${pc_text}")
endif()
