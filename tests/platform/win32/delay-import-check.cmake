# Builds the probe BOUND, which must link and pass the delay-import check, and UNBOUND, which must
# fail it, naming FUNCTION and leaving no program behind. Run with cmake -P:
#   -DBUILD=<build folder> -DBOUND=<target> -DUNBOUND=<target> -DFUNCTION=<symbol>
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD} --target ${BOUND} RESULT_VARIABLE failed
    OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(failed)
    message(FATAL_ERROR "${BOUND} did not build:\n${output}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD} --target ${UNBOUND} RESULT_VARIABLE failed
    OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT failed)
    message(FATAL_ERROR "${UNBOUND} built, with ${FUNCTION} unbound:\n${output}")
endif()
string(REGEX REPLACE "[\r\n]+ *" " " flat "${output}")
if(NOT flat MATCHES "left unbound at address 0.*${FUNCTION}")
    message(FATAL_ERROR "${UNBOUND} failed for another reason than its unbound ${FUNCTION}:\n${output}")
endif()
file(GLOB left ${BUILD}/tests/platform/win32/${UNBOUND}.exe)
if(left)
    message(FATAL_ERROR "${UNBOUND} failed the check but was left behind: ${left}")
endif()
message(STATUS "${BOUND} passed the check; ${UNBOUND} failed it for ${FUNCTION}")
