# Builds the HTML reference of the headers (docs/Doxyfile) into WORK_DIR with DOXYGEN, from the
# source tree SOURCE_DIR, and fails when Doxygen warns: an undocumented public class or member, a
# comment that names a parameter the function does not have, a broken reference.
if(NOT DOXYGEN)
  message(FATAL_ERROR "doxygen was not found when the build was configured; install it (./run.sh test does)")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
# The reference shows what a host gets: the installed headers (the umbrella headers and what they
# include), and the guide as a page of its own.
include(${SOURCE_DIR}/cmake/PublicHeaders.cmake)
oskan_public_headers(public_headers ${SOURCE_DIR}/source oskan/core/Core.h oskan/data_flow/DataFlow.h)
list(TRANSFORM public_headers PREPEND "source/")
list(JOIN public_headers " " inputs)
file(WRITE ${WORK_DIR}/Doxyfile "@INCLUDE = ${SOURCE_DIR}/docs/Doxyfile\nOUTPUT_DIRECTORY = ${WORK_DIR}\n"
  "INPUT = docs/reference.md docs/guide.md ${inputs}\n")
execute_process(COMMAND ${DOXYGEN} ${WORK_DIR}/Doxyfile WORKING_DIRECTORY ${SOURCE_DIR}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE warnings)
if(NOT result EQUAL 0 OR warnings MATCHES "warning")
  message(FATAL_ERROR "The reference has warnings (doxygen exit code ${result}):\n${warnings}${output}")
endif()
message(STATUS "Reference written to ${WORK_DIR}/html/index.html")
