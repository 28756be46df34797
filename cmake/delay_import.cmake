# Makes a delay-load import library from a system DLL's import library: the DLL is then mapped at the
# first call of one of its functions rather than when the program starts. Run with cmake -P:
#   -DNM=... -DDLLTOOL=... -DIMPORT_LIBRARY=libfoo.a -DDLL=foo.dll -DOUTPUT=libfoo_delay.a
# The functions are the import library's own (its __imp__ symbols), so that no list is kept by hand.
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
