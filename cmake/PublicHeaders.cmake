# The public headers: the given umbrella headers and every header of the project that they
# include, directly or through others (#include <oskan/...>). Paths are relative to `root`, the
# folder that holds oskan/. Helper headers that only source files include are not among them.
# Included by install and test scripts, which run without the project's policy settings.
cmake_policy(VERSION 3.25)

function(oskan_public_headers result root)
  set(pending ${ARGN})
  set(found)
  while(pending)
    list(POP_FRONT pending header)
    if(header IN_LIST found)
      continue()
    endif()
    if(NOT EXISTS "${root}/${header}")
      message(FATAL_ERROR "${header} is included by a public header but missing from ${root}")
    endif()
    list(APPEND found "${header}")
    file(STRINGS "${root}/${header}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*<oskan/[^>]+>")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[^<]*<(oskan/[^>]+)>.*$" "\\1" included "${line}")
      list(APPEND pending "${included}")
    endforeach()
  endwhile()
  list(SORT found)
  set(${result} ${found} PARENT_SCOPE)
endfunction()
