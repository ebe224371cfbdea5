# Finds OpenCV's core, imgproc and imgcodecs modules for the image-pipeline example.
#
# A complete OpenCV installation brings its own package configuration, which is used when it is
# there. Debian ships that configuration only with libopencv-dev, which pulls in every OpenCV
# module and their dependencies; the three development packages the example needs
# (libopencv-core-dev, libopencv-imgproc-dev, libopencv-imgcodecs-dev) have the headers and the
# libraries but no configuration, so they are found directly then.
#
# Sets OpenCV_FOUND, OpenCV_VERSION, OpenCV_INCLUDE_DIRS and OpenCV_LIBS, and makes the imported
# targets opencv_core, opencv_imgproc and opencv_imgcodecs (as OpenCV's own configuration
# names them) visible to the whole build.

find_package(OpenCV CONFIG QUIET COMPONENTS core imgproc imgcodecs)
if(OpenCV_FOUND)
  foreach(module core imgproc imgcodecs)
    set_target_properties(opencv_${module} PROPERTIES IMPORTED_GLOBAL TRUE)
  endforeach()
  include(FindPackageHandleStandardArgs)
  find_package_handle_standard_args(OpenCV CONFIG_MODE)
  return()
endif()

find_path(OpenCV_INCLUDE_DIR opencv2/core.hpp PATH_SUFFIXES opencv4)
foreach(module core imgproc imgcodecs)
  find_library(OpenCV_${module}_LIBRARY opencv_${module})
endforeach()

if(OpenCV_INCLUDE_DIR AND EXISTS ${OpenCV_INCLUDE_DIR}/opencv2/core/version.hpp)
  file(STRINGS ${OpenCV_INCLUDE_DIR}/opencv2/core/version.hpp version_lines
    REGEX "^#define CV_VERSION_(MAJOR|MINOR|REVISION)[ \t]+[0-9]+")
  foreach(part MAJOR MINOR REVISION)
    string(REGEX REPLACE ".*CV_VERSION_${part}[ \t]+([0-9]+).*" "\\1" OpenCV_VERSION_${part} "${version_lines}")
  endforeach()
  set(OpenCV_VERSION ${OpenCV_VERSION_MAJOR}.${OpenCV_VERSION_MINOR}.${OpenCV_VERSION_REVISION})
endif()

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(OpenCV
  REQUIRED_VARS OpenCV_INCLUDE_DIR OpenCV_core_LIBRARY OpenCV_imgproc_LIBRARY OpenCV_imgcodecs_LIBRARY
  VERSION_VAR OpenCV_VERSION)
if(NOT OpenCV_FOUND)
  return()
endif()

set(OpenCV_INCLUDE_DIRS ${OpenCV_INCLUDE_DIR})
set(OpenCV_LIBS opencv_core opencv_imgproc opencv_imgcodecs)
set(dependencies "")
foreach(module core imgproc imgcodecs)
  if(NOT TARGET opencv_${module})
    add_library(opencv_${module} UNKNOWN IMPORTED GLOBAL)
    set_target_properties(opencv_${module} PROPERTIES
      IMPORTED_LOCATION ${OpenCV_${module}_LIBRARY}
      INTERFACE_INCLUDE_DIRECTORIES ${OpenCV_INCLUDE_DIR}
      INTERFACE_LINK_LIBRARIES "${dependencies}")
  endif()
  list(APPEND dependencies opencv_${module})
endforeach()
mark_as_advanced(OpenCV_INCLUDE_DIR OpenCV_core_LIBRARY OpenCV_imgproc_LIBRARY OpenCV_imgcodecs_LIBRARY)
