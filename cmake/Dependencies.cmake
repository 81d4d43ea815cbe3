# Every outside package the build uses, found once here, before any folder
# of the project is added, so that each target links what it needs by name
# whatever the order of the folders:
#
#   Eigen3::Eigen                   Eigen 3.4, header-only (libeigen3-dev): dn_probes
#   nlohmann_json::nlohmann_json    nlohmann-json 3.10, header-only
#                                   (nlohmann-json3-dev): the JSON outputs
#   dn_gmp                          GMP (libgmp-dev), when found; not for
#                                   Windows: mersenne_digits, the MPFR oracle
#   dn_mpfr                         MPFR (libmpfr-dev), when found and tests
#                                   are built; not for Windows
#   Python3::Interpreter            /usr/bin/python3 unless Python3_EXECUTABLE
#                                   says otherwise (the first python3 on PATH
#                                   may not see the system's NumPy): the table
#                                   generators' tests and the Python tests
#   Python3::Module, pybind11       with DN_PYTHON, when python3-dev and
#                                   pybind11-dev are found: DN_PYTHON_FOUND
#   GTest::gtest, GTest::gtest_main with DN_BUILD_TESTS (libgtest-dev)
#
# The cross-build shims: the Windows toolchain searches only the MinGW tree,
# so a cross build takes the header-only libraries from the build machine
# through a folder of links that holds nothing but them (all of /usr/include
# would bring in the glibc headers), and builds GoogleTest from the sources
# Debian ships in /usr/src/googletest.

# dn_headers_from_build_machine(TARGET <name> ALIAS <alias> FIND <header> PATHS <dir>
#                               ENTRIES <entry>...)
# An INTERFACE target <name> (alias <alias>) whose include folder holds links
# to <entry>... of the build machine's folder that has <header>.
function(dn_headers_from_build_machine)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "TARGET;ALIAS;FIND;PATHS" "ENTRIES")
  find_path(DN_${arg_TARGET}_INCLUDE ${arg_FIND}
    PATHS ${arg_PATHS} NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  set(links ${CMAKE_BINARY_DIR}/${arg_TARGET}_include)
  file(MAKE_DIRECTORY ${links})
  foreach(entry IN LISTS arg_ENTRIES)
    file(CREATE_LINK ${DN_${arg_TARGET}_INCLUDE}/${entry} ${links}/${entry} SYMBOLIC)
  endforeach()
  add_library(${arg_TARGET} INTERFACE)
  target_include_directories(${arg_TARGET} SYSTEM INTERFACE ${links})
  add_library(${arg_ALIAS} ALIAS ${arg_TARGET})
endfunction()

# --- header-only libraries ------------------------------------------------------
if(CMAKE_CROSSCOMPILING)
  dn_headers_from_build_machine(TARGET eigen ALIAS Eigen3::Eigen
    FIND Eigen/Core PATHS /usr/include/eigen3 ENTRIES Eigen unsupported)
  dn_headers_from_build_machine(TARGET nlohmann_json ALIAS nlohmann_json::nlohmann_json
    FIND nlohmann/json.hpp PATHS /usr/include ENTRIES nlohmann)
else()
  find_package(Eigen3 3.4 REQUIRED NO_MODULE)
  find_package(nlohmann_json 3.10 REQUIRED)
endif()

# --- GMP and MPFR (Linux side only) -----------------------------------------
# dn_find_library(<target> <header> <library>): an imported target when both
# are found.
function(dn_find_library target header library)
  find_path(${target}_INCLUDE_DIR ${header})
  find_library(${target}_LIBRARY ${library})
  if(${target}_INCLUDE_DIR AND ${target}_LIBRARY)
    add_library(${target} UNKNOWN IMPORTED GLOBAL)
    set_target_properties(${target} PROPERTIES
      IMPORTED_LOCATION ${${target}_LIBRARY}
      INTERFACE_INCLUDE_DIRECTORIES ${${target}_INCLUDE_DIR})
  endif()
endfunction()
if(NOT WIN32)
  dn_find_library(dn_gmp gmp.h gmp)
  if(DN_BUILD_TESTS)
    dn_find_library(dn_mpfr mpfr.h mpfr)
  endif()
endif()

# --- Python ---------------------------------------------------------------------
if(NOT DEFINED Python3_EXECUTABLE AND EXISTS /usr/bin/python3)
  set(Python3_EXECUTABLE /usr/bin/python3 CACHE FILEPATH "Python interpreter of the dn_model package and the tests")
endif()
set(dn_python_components Interpreter)
if(DN_PYTHON)
  list(APPEND dn_python_components Development.Module)
endif()
find_package(Python3 COMPONENTS ${dn_python_components})
set(DN_PYTHON_FOUND OFF)
if(DN_PYTHON AND Python3_Development.Module_FOUND)
  find_package(pybind11 2.6 CONFIG QUIET)
  if(pybind11_FOUND)
    set(DN_PYTHON_FOUND ON)
  endif()
endif()
if(DN_PYTHON AND NOT DN_PYTHON_FOUND)
  message(STATUS "Python package dn_model: not built (needs python3-dev and pybind11-dev)")
endif()

# --- GoogleTest -----------------------------------------------------------------
if(DN_BUILD_TESTS)
  if(CMAKE_CROSSCOMPILING)
    set(DN_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources for cross builds")
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    add_subdirectory(${DN_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  else()
    find_package(GTest REQUIRED)
  endif()
endif()
