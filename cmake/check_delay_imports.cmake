# Fails when a program's delay-loaded function is unbound: nm shows it at absolute address 0, so
# the program's first call of it jumps there. Run with cmake -P:
#   -DNM=... -DLIBRARIES=<delay-load import libraries, apart by |> -DPROGRAM=foo.exe [-DSTRIP=...]
# The functions are those the libraries define; STRIP, when given, strips the program once it passed.
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" libraries "${LIBRARIES}")
set(functions)
foreach(library ${libraries})
    execute_process(COMMAND ${NM} -g --defined-only ${library} OUTPUT_VARIABLE symbols ERROR_QUIET
        COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL "[0-9a-f]+ T [^\n]+" defined "${symbols}")
    foreach(line ${defined})
        string(REGEX REPLACE "^[0-9a-f]+ T " "" name "${line}")
        list(APPEND functions ${name})
    endforeach()
endforeach()

execute_process(COMMAND ${NM} ${PROGRAM} OUTPUT_VARIABLE symbols ERROR_VARIABLE problem RESULT_VARIABLE failed)
if(failed OR symbols STREQUAL "")
    file(REMOVE ${PROGRAM})
    message(FATAL_ERROR "${PROGRAM}: cannot check its delay-loaded imports without its symbols "
        "(stripped while linking?): ${problem}")
endif()
string(REGEX MATCHALL "0+ A [^\n]+" absolute "${symbols}")
set(unbound)
foreach(line ${absolute})
    string(REGEX REPLACE "^0+ A " "" name "${line}")
    if(name IN_LIST functions)
        list(APPEND unbound ${name})
    endif()
endforeach()
if(unbound)
    # Not left behind, so that nothing runs it and the next build links it again.
    file(REMOVE ${PROGRAM})
    list(JOIN unbound ", " unbound)
    message(FATAL_ERROR "${PROGRAM}: delay-loaded imports left unbound at address 0, "
        "a call of which would jump there: ${unbound}")
endif()
if(STRIP)
    execute_process(COMMAND ${STRIP} --strip-all ${PROGRAM} COMMAND_ERROR_IS_FATAL ANY)
endif()
