# Reruns one table generator into a scratch file and compares the result
# byte for byte with the checked-in table.
#   cmake -DPYTHON=<python3> -DGENERATOR=<make_*.py> -DTABLE=<checked-in header>
#         -DSCRATCH=<file to write> -P regenerate_table.cmake
execute_process(COMMAND ${PYTHON} ${GENERATOR} ${SCRATCH} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${GENERATOR} failed: ${status}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${SCRATCH} ${TABLE}
                RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  message(FATAL_ERROR "${GENERATOR} writes other bytes than ${TABLE} holds "
                      "(diff ${SCRATCH} ${TABLE})")
endif()
