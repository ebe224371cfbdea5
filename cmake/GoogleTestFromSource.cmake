# GoogleTest built from a source tree (OSKAN_GTEST_SOURCE_DIR, e.g. Debian's /usr/src/googletest)
# with this build's own compiler flags, in place of the prebuilt library. Needed when the flags
# change the layout of standard library types, as -D_GLIBCXX_DEBUG does: a prebuilt GoogleTest
# would mix both layouts in one program. Every later find_package(GTest) finds these targets.
set(OSKAN_GTEST_SOURCE_DIR "" CACHE PATH "GoogleTest source tree to build instead of the installed library")

if(OSKAN_GTEST_SOURCE_DIR)
  set(BUILD_GMOCK OFF CACHE BOOL "GoogleMock is not used" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "GoogleTest is not installed with this project" FORCE)
  add_subdirectory(${OSKAN_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # FindGTest first looks for a package configuration; this one says the targets exist already.
  set(oskan_gtest_package_dir ${CMAKE_BINARY_DIR}/googletest-package)
  file(WRITE ${oskan_gtest_package_dir}/GTestConfig.cmake
    "# GTest::gtest and GTest::gtest_main are built from ${OSKAN_GTEST_SOURCE_DIR} by this project.\n")
  set(GTest_DIR ${oskan_gtest_package_dir})
endif()
