# Sanitizer builds, selected with OSKAN_SANITIZE:
#   thread  ThreadSanitizer for every target, against a oneTBB that was itself built with
#           ThreadSanitizer (tools/build-tsan-tbb.sh installs one into OSKAN_TSAN_TBB_PREFIX):
#           Debian's prebuilt libtbb is not instrumented and gives false reports.
#   fuzzer  libFuzzer coverage with AddressSanitizer and UBSan for every target (Clang only);
#           the top-level CMakeLists.txt then adds the fuzz targets in fuzz/.
# The AddressSanitizer build (preset asan) sets its flags in CMAKE_CXX_FLAGS and needs nothing here.
set(OSKAN_SANITIZE "" CACHE STRING "Sanitizer build: empty, thread or fuzzer")
set_property(CACHE OSKAN_SANITIZE PROPERTY STRINGS "" thread fuzzer)

# The folder that tools/build-tsan-tbb.sh installs into by default.
function(oskan_default_tsan_tbb_prefix result)
  if(NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
    set(cache "$ENV{XDG_CACHE_HOME}")
  else()
    set(cache "$ENV{HOME}/.cache")
  endif()
  set(${result} "${cache}/oskan/tbb-tsan-2021.8" PARENT_SCOPE)
endfunction()

if(OSKAN_SANITIZE STREQUAL "thread")
  oskan_default_tsan_tbb_prefix(default_prefix)
  set(OSKAN_TSAN_TBB_PREFIX "${default_prefix}" CACHE PATH "oneTBB built with ThreadSanitizer")
  set(tsan_tbb_config_dir "${OSKAN_TSAN_TBB_PREFIX}/lib/cmake/TBB")
  if(NOT EXISTS "${tsan_tbb_config_dir}/TBBConfig.cmake")
    message(FATAL_ERROR "No ThreadSanitizer oneTBB in ${OSKAN_TSAN_TBB_PREFIX}: "
      "run tools/build-tsan-tbb.sh ${OSKAN_TSAN_TBB_PREFIX}")
  endif()
  # find_package(TBB) must find the instrumented build, never the system one.
  set(TBB_DIR "${tsan_tbb_config_dir}" CACHE PATH "oneTBB package folder" FORCE)
  # GCC warns that TSan ignores atomic_thread_fence, which oneTBB's headers use.
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer $<$<CXX_COMPILER_ID:GNU>:-Wno-tsan>)
  add_link_options(-fsanitize=thread)
elseif(OSKAN_SANITIZE STREQUAL "fuzzer")
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "OSKAN_SANITIZE=fuzzer needs Clang (libFuzzer), not ${CMAKE_CXX_COMPILER_ID}")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
    -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
elseif(NOT OSKAN_SANITIZE STREQUAL "")
  message(FATAL_ERROR "Unknown OSKAN_SANITIZE value '${OSKAN_SANITIZE}': use thread or fuzzer")
endif()
