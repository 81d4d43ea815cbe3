# Runs one program and compares its standard output, byte for byte, with an
# expected file.  Invoked by CTest through `cmake -P`.
#
#   -DPROGRAM=<path>          program to run
#   -DEMULATOR=<list>         optional launcher (Wine for Windows builds)
#   -DARGS=<list>             optional arguments
#   -DEXPECTED=<path>         expected standard output
#   -DWORKDIR=<path>          optional working directory
#
# The program must exit with status 0 and write nothing to standard error.
# Windows builds write CRLF line ends in text mode: CRLF is turned into LF
# before comparing (a bare CR stays as it is).

foreach(var PROGRAM EXPECTED)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "golden_test: ${var} not set")
  endif()
endforeach()
if(NOT DEFINED WORKDIR)
  get_filename_component(WORKDIR "${PROGRAM}" DIRECTORY)
endif()

execute_process(
  COMMAND ${EMULATOR} "${PROGRAM}" ${ARGS}
  WORKING_DIRECTORY "${WORKDIR}"
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)

string(REPLACE "\r\n" "\n" out "${out}")
file(READ "${EXPECTED}" expected)

set(failed FALSE)
if(NOT status STREQUAL "0")
  message(SEND_ERROR "exit status ${status}, expected 0")
  set(failed TRUE)
endif()
if(NOT err STREQUAL "")
  message(SEND_ERROR "unexpected standard error:\n${err}")
  set(failed TRUE)
endif()
if(NOT out STREQUAL expected)
  get_filename_component(name "${EXPECTED}" NAME)
  set(actual_file "${CMAKE_CURRENT_BINARY_DIR}/${name}.actual")
  file(WRITE "${actual_file}" "${out}")
  execute_process(COMMAND diff -u "${EXPECTED}" "${actual_file}")
  message(SEND_ERROR "standard output differs from ${EXPECTED} (actual output in ${actual_file})")
  set(failed TRUE)
endif()
if(failed)
  message(FATAL_ERROR "golden test failed")
endif()
