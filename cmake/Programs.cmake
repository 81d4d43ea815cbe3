# The suite's programs: the one list that everything naming them derives
# from.  Included after the folders that define them.
#
#   cmake/Install.cmake     installs DN_BUILT_PROGRAMS and makes their man pages
#                           (help2man, with the summaries below as NAME)
#   cmake/Packaging.cmake   the package's description
#   <build>/programs.txt    the same, one program a line: name, a tab, the
#                           summary.  Read by tools/check_packages.sh (the .deb
#                           from build/, the zip from build-win/) and by the
#                           install test (tests/install), which also checks that
#                           every page of DN_PROGRAM_PAGES names every program
#                           and that the README's front page (before its first
#                           heading) names them all and counts them right; and
#                           by the Python tests (tests/python/test_program_list.py),
#                           which check that the package's docstrings name no
#                           other program.
set(DN_PROGRAMS
  unification_report
  derived_exponent_report
  exponent_scanner
  hubble_fit
  mersenne_digits)

set(DN_PROGRAM_SUMMARY_unification_report
  "print the first-edition validation report of the unified D_n framework")
set(DN_PROGRAM_SUMMARY_derived_exponent_report
  "print the micro-tuned validation report of the unified D_n framework")
set(DN_PROGRAM_SUMMARY_exponent_scanner
  "rank Mersenne exponent candidates on a golden-ratio lattice around a known prime")
set(DN_PROGRAM_SUMMARY_hubble_fit
  "confront flat LambdaCDM and the D_n cosmology with every public probe: supernovae, BAO, cosmic chronometers and Gdot/G")
set(DN_PROGRAM_SUMMARY_mersenne_digits
  "write the decimal digits of the Mersenne number 2^P - 1")

# The pages (relative to the source root, installed alike under <docdir>)
# that list every program.
set(DN_PROGRAM_PAGES README.md docs/install.md docs/robustness.md docs/development.md)

# The programs this build makes: mersenne_digits needs GMP and is not built
# for Windows.
set(DN_BUILT_PROGRAMS)
foreach(program IN LISTS DN_PROGRAMS)
  if(NOT DEFINED DN_PROGRAM_SUMMARY_${program})
    message(FATAL_ERROR "cmake/Programs.cmake: ${program} has no summary")
  endif()
  if(TARGET ${program})
    list(APPEND DN_BUILT_PROGRAMS ${program})
  endif()
endforeach()

set(dn_program_lines "")
foreach(program IN LISTS DN_BUILT_PROGRAMS)
  string(APPEND dn_program_lines "${program}\t${DN_PROGRAM_SUMMARY_${program}}\n")
endforeach()
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/programs.txt CONTENT "${dn_program_lines}" @ONLY)
