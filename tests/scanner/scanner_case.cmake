# One end-to-end run of exponent_scanner in a scratch directory, checked
# byte for byte.  Invoked by CTest through `cmake -P`.
#
#   -DPROGRAM=<path>            the scanner
#   -DEMULATOR=<list>           optional launcher (Wine for Windows builds)
#   -DCASE_DIR=<path>           scratch directory, emptied first; the run's
#                               working directory is CASE_DIR/work
#   -DARG_COUNT=<n>             number of arguments; -DARG1=... -DARG<n>=...
#                               (each may be empty, which a list could not carry)
#   -DDATA=<list>               files put in place first, each "source|name",
#                               name relative to the working directory
#   -DPROGRAM_BESIDE=<list>     when set, the program is copied to CASE_DIR/bin
#                               together with these files, and the copy runs
#   -DOLD_CANDIDATES=ON         seed an old mersenne_candidates.txt
#   -DCANDIDATES_DIRECTORY=ON   make mersenne_candidates.txt a directory
#   -DEXPECTED_STATUS=<n>       default 0
#   -DEXPECTED_STDOUT=<file>    expected standard output
#   -DSTDOUT_WITHOUT_SAVED=ON   ... minus its final "Saved to" line
#   -DEXPECTED_STDERR=<list>    one regular expression per line of standard
#                               error, each matching its whole line; when not
#                               set, standard error must be empty
#   -DEXPECTED_CANDIDATES=<file> expected candidate file; when not set, the
#                               old candidate file (or directory) must be intact
#   -DEXPECTED_WORKTODO=<name|file> the work file written, and its expected
#                               content; when not set, no file "w.txt" may exist
#   -DCHECK_COMMAND=<list>      run after the program with the files
#                               stdout.txt and (when written) the work file in
#                               CASE_DIR; must exit with status 0
#
# Windows builds write CRLF in text mode: CRLF becomes LF before comparing (a
# bare CR, which ends each progress update, stays).  The ETA of a progress
# update depends on the wall clock and is masked on both sides.  No temporary
# candidate file may be left behind.

set(failures "")
macro(fail text)
  string(APPEND failures "${text}\n")
endmacro()

function(normalise var)
  set(text "${${var}}")
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REGEX REPLACE "ETA ~ [0-9]+s" "ETA ~ Ns" text "${text}")
  set(${var} "${text}" PARENT_SCOPE)
endfunction()

set(old_candidates_text "# an earlier run's candidates, to be kept\n")
set(work "${CASE_DIR}/work")
file(REMOVE_RECURSE "${CASE_DIR}")
file(MAKE_DIRECTORY "${work}")

foreach(entry IN LISTS DATA)
  string(REPLACE "|" ";" pair "${entry}")
  list(GET pair 0 source)
  list(GET pair 1 name)
  get_filename_component(parent "${work}/${name}" DIRECTORY)
  file(MAKE_DIRECTORY "${parent}")
  file(COPY_FILE "${source}" "${work}/${name}")
endforeach()

set(program "${PROGRAM}")
if(DEFINED PROGRAM_BESIDE)
  file(MAKE_DIRECTORY "${CASE_DIR}/bin")
  file(COPY "${PROGRAM}" ${PROGRAM_BESIDE} DESTINATION "${CASE_DIR}/bin")
  get_filename_component(program_name "${PROGRAM}" NAME)
  set(program "${CASE_DIR}/bin/${program_name}")
endif()

if(OLD_CANDIDATES)
  file(WRITE "${work}/mersenne_candidates.txt" "${old_candidates_text}")
endif()
if(CANDIDATES_DIRECTORY)
  file(MAKE_DIRECTORY "${work}/mersenne_candidates.txt")
endif()

if(NOT DEFINED ARG_COUNT)
  set(ARG_COUNT 0)
endif()
# Each argument quoted on its own, so that an empty one is passed as such.
set(quoted_arguments "")
if(ARG_COUNT GREATER 0)
  foreach(i RANGE 1 ${ARG_COUNT})
    string(APPEND quoted_arguments " \"\${ARG${i}}\"")
  endforeach()
endif()
cmake_language(EVAL CODE "
  execute_process(COMMAND \${EMULATOR} \"\${program}\" ${quoted_arguments}
    WORKING_DIRECTORY \"\${work}\" RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)")

# Exit status.
if(NOT DEFINED EXPECTED_STATUS)
  set(EXPECTED_STATUS 0)
endif()
if(NOT status STREQUAL "${EXPECTED_STATUS}")
  fail("exit status ${status}, expected ${EXPECTED_STATUS}")
endif()

# Standard error.
string(REPLACE "\r\n" "\n" err "${err}")
if(DEFINED EXPECTED_STDERR)
  string(REGEX MATCHALL "[^\n]*\n" err_lines "${err}")
  string(REGEX REPLACE "[^\n]*\n" "" unterminated "${err}")
  list(LENGTH err_lines got)
  list(LENGTH EXPECTED_STDERR wanted)
  if(NOT got EQUAL wanted OR NOT unterminated STREQUAL "")
    fail("standard error has ${got} lines, expected ${wanted}:\n${err}")
  else()
    foreach(line pattern IN ZIP_LISTS err_lines EXPECTED_STDERR)
      string(REGEX REPLACE "\n$" "" line "${line}")
      if(NOT line MATCHES "^${pattern}$")
        fail("standard error line does not match ^${pattern}$:\n${line}")
      endif()
    endforeach()
  endif()
elseif(NOT err STREQUAL "")
  fail("unexpected standard error:\n${err}")
endif()

# Standard output.
if(DEFINED EXPECTED_STDOUT)
  file(READ "${EXPECTED_STDOUT}" expected)
  if(STDOUT_WITHOUT_SAVED)
    string(REGEX REPLACE "\nSaved to mersenne_candidates\\.txt\n$" "" expected "${expected}")
  endif()
  normalise(out)
  normalise(expected)
  if(NOT out STREQUAL expected)
    file(WRITE "${CASE_DIR}/stdout.actual" "${out}")
    file(WRITE "${CASE_DIR}/stdout.expected" "${expected}")
    execute_process(COMMAND diff -u "${CASE_DIR}/stdout.expected" "${CASE_DIR}/stdout.actual")
    fail("standard output differs from ${EXPECTED_STDOUT} (see ${CASE_DIR})")
  endif()
endif()

# The candidate file: the new one, or the old one (or directory) untouched.
set(candidates "${work}/mersenne_candidates.txt")
if(DEFINED EXPECTED_CANDIDATES)
  if(IS_DIRECTORY "${candidates}" OR NOT EXISTS "${candidates}")
    fail("no candidate file written")
  else()
    file(READ "${candidates}" actual)
    file(READ "${EXPECTED_CANDIDATES}" expected)
    string(REPLACE "\r\n" "\n" actual "${actual}")
    if(NOT actual STREQUAL expected)
      file(WRITE "${CASE_DIR}/candidates.actual" "${actual}")
      execute_process(COMMAND diff -u "${EXPECTED_CANDIDATES}" "${CASE_DIR}/candidates.actual")
      fail("candidate file differs from ${EXPECTED_CANDIDATES}")
    endif()
  endif()
elseif(CANDIDATES_DIRECTORY)
  if(NOT IS_DIRECTORY "${candidates}")
    fail("the directory mersenne_candidates.txt is gone")
  endif()
elseif(OLD_CANDIDATES)
  if(IS_DIRECTORY "${candidates}" OR NOT EXISTS "${candidates}")
    fail("the old candidate file is gone")
  else()
    file(READ "${candidates}" actual)
    if(NOT actual STREQUAL old_candidates_text)
      fail("the old candidate file was changed:\n${actual}")
    endif()
  endif()
elseif(EXISTS "${candidates}")
  fail("a candidate file was written")
endif()

# The work file.
if(DEFINED EXPECTED_WORKTODO)
  string(REPLACE "|" ";" pair "${EXPECTED_WORKTODO}")
  list(GET pair 0 name)
  list(GET pair 1 expected_file)
  if(NOT EXISTS "${work}/${name}")
    fail("no work file ${name} written")
  else()
    file(READ "${work}/${name}" actual)
    file(READ "${expected_file}" expected)
    string(REPLACE "\r\n" "\n" actual "${actual}")
    string(REPLACE "\r\n" "\n" expected "${expected}")
    if(NOT actual STREQUAL expected)
      fail("work file differs from ${expected_file}:\n${actual}")
    endif()
    file(WRITE "${CASE_DIR}/worktodo.txt" "${actual}")
  endif()
elseif(EXISTS "${work}/w.txt")
  fail("a work file was written")
endif()

if(DEFINED CHECK_COMMAND)
  normalise(out)
  file(WRITE "${CASE_DIR}/stdout.txt" "${out}")
  execute_process(COMMAND ${CHECK_COMMAND} WORKING_DIRECTORY "${CASE_DIR}"
    RESULT_VARIABLE check_status OUTPUT_VARIABLE check_out ERROR_VARIABLE check_out)
  if(NOT check_status EQUAL 0)
    fail("${CHECK_COMMAND} failed:\n${check_out}")
  endif()
endif()

file(GLOB leftovers "${work}/*.tmp")
if(leftovers)
  fail("temporary files left behind: ${leftovers}")
endif()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
