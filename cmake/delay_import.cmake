# Makes a delay-load import library from a system DLL's import library: the DLL is then mapped at the
# first call of one of its functions rather than when the program starts. Run with cmake -P:
#   -DNM=... -DDLLTOOL=... -DOBJCOPY=... -DIMPORT_LIBRARY=libfoo.a -DDLL=foo.dll -DOUTPUT=libfoo_delay.a
# The functions are the import library's own (its __imp__ symbols), so that no list is kept by hand.
# -DUNMENDED=ON leaves out the step below that keeps the loading code, for the test that proves the
# post-link check (check_delay_imports.cmake) finds the import that this leaves unbound.
execute_process(COMMAND ${NM} -g ${IMPORT_LIBRARY} OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "I __imp__[A-Za-z0-9_@?]+" imports "${symbols}")
set(definition "LIBRARY ${DLL}\nEXPORTS\n")
foreach(import ${imports})
    string(REGEX REPLACE "^I __imp__" "" name "${import}")
    string(APPEND definition "    ${name}\n")
endforeach()
file(WRITE ${OUTPUT}.def "${definition}")
# -k: the DLL's own names carry no @N, which the program's stdcall references do.
execute_process(COMMAND ${DLLTOOL} -k --input-def ${OUTPUT}.def --dllname ${DLL} --output-delaylib ${OUTPUT}
    COMMAND_ERROR_IS_FATAL ANY)
if(UNMENDED)
    return()
endif()
# Each function's member holds, in one code section, the jump through the function's slot and the
# code that loads the DLL, which the slot points at until the first call. The linker takes such a
# member of an import library for an ordinary import and drops that section when nothing calls the
# jump itself, as with a function declared dllimport (called through __imp_): the slot is then left
# pointing at address 0, and the first call jumps there. Marked as data, the section is kept (it
# still lands in the program's code section, which stays executable).
execute_process(COMMAND ${OBJCOPY} --rename-section ".text=.text$delay,alloc,load,readonly,contents,data"
    ${OUTPUT} COMMAND_ERROR_IS_FATAL ANY)
