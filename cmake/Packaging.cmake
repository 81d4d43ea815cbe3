# CPack: a Debian package from a Linux build, a zip from the Windows cross
# build.  tools/package.sh makes both:
#
#   cpack --config build/CPackConfig.cmake       -> build/packages/dn-suite_<version>_<arch>.deb
#   cpack --config build-win/CPackConfig.cmake   -> build-win/packages/dn-suite-<version>-win64.zip
#
# The .deb holds every component (programs, the data sets, library and its
# packages, the Python package, README, LICENSE, the copyright file and
# docs/, the examples, man pages) under /usr; the zip the programs
# (bin/*.exe), the data sets (share/dn-suite/data), the README, LICENSE,
# docs/ and the examples' sources.  The programs are those of
# cmake/Programs.cmake that the build makes.

set(CPACK_PACKAGE_NAME dn-suite)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "dn-suite")
set(CPACK_PACKAGE_CONTACT "${DN_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "D_n model library, its Python package and its programs")
# One line per program, from its summary.
set(dn_program_description "")
foreach(program IN LISTS DN_BUILT_PROGRAMS)
  string(APPEND dn_program_description "\n - ${program}: ${DN_PROGRAM_SUMMARY_${program}}")
endforeach()
set(CPACK_PACKAGE_DESCRIPTION
  "The static C++ library dn_model (D_n operator, varying-G and varying-c \
cosmology, distance modulus, line fit) with its headers, a CMake package and \
a pkg-config file, the same as the Python package dn_model, the shipped data \
sets, and the programs:${dn_program_description}")
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-win64)
  # One archive of the programs and the documentation (the README, docs/ and
  # the examples); the library is for the Linux side.
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  set(CPACK_COMPONENTS_ALL programs documentation)
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${DN_PACKAGE_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_SECTION science)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # Dependencies from the linked shared libraries (dpkg-shlibdeps).
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # The Python package (/usr/lib/python3/dist-packages/dn_model): its
  # extension module is built for one minor version of the interpreter.
  if(TARGET dn_model_python)
    set(dn_python_this "${DN_PYTHON_VERSION_MAJOR}.${DN_PYTHON_VERSION_MINOR}")
    math(EXPR dn_python_next_minor "${DN_PYTHON_VERSION_MINOR} + 1")
    set(dn_python_next "${DN_PYTHON_VERSION_MAJOR}.${dn_python_next_minor}")
    set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "python3 (>= ${dn_python_this}~), python3 (<< ${dn_python_next}), python3-numpy")
    # dn-posterior's sampler, chain file, progress bar, figure and pool.
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
      "python3-emcee, python3-h5py, python3-tqdm, python3-matplotlib, python3-scipy")
    set(CPACK_DEBIAN_PACKAGE_SUGGESTS "python3-mpi4py, openmpi-bin")
  endif()
endif()

include(CPack)
