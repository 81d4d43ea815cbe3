# CPack: a Debian package from a Linux build, a zip from the Windows cross
# build.  tools/package.sh makes both:
#
#   cpack --config build/CPackConfig.cmake       -> build/packages/dn-suite_<version>_<arch>.deb
#   cpack --config build-win/CPackConfig.cmake   -> build-win/packages/dn-suite-<version>-win64.zip
#
# The .deb holds every component (programs, the supernova data, library and
# its packages, the Python package, README and docs/, the examples, man pages)
# under /usr; the zip the programs (bin/*.exe), the supernova data
# (share/dn-suite/data), the README, docs/ and the examples' sources.
set(DN_PACKAGE_MAINTAINER "dn-suite maintainers <maintainers@dn-suite.example>"
  CACHE STRING "Maintainer field of the Debian package (name <address>)")

set(CPACK_PACKAGE_NAME dn-suite)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "dn-suite")
set(CPACK_PACKAGE_CONTACT "${DN_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "D_n model library, its two validation reports and a Mersenne exponent scanner")
set(CPACK_PACKAGE_DESCRIPTION
  "Three console programs and one numerical library: unification_report and \
derived_exponent_report print the first-edition and micro-tuned validation \
reports of the unified D_n framework; exponent_scanner estimates the exponent \
of a known Mersenne prime from its decimal digits and ranks exponent \
candidates around it; mersenne_digits writes the digits of 2^P - 1; \
hubble_fit fits flat LambdaCDM and both editions of the cosmology to the \
shipped Pantheon supernova distances. The \
static C++ library dn_model (D_n operator, varying-G and varying-c cosmology, \
distance modulus, line fit) comes with its headers, a CMake package and a \
pkg-config file, and as the Python package dn_model.")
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
  endif()
endif()

include(CPack)
