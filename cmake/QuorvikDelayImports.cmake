# Delay-loaded system DLLs of the Windows build, and the check after each link that every
# delay-loaded function the program calls is bound to the code that loads its DLL.

# quorvik_delay_import_library(<dll> <out-var> [UNMENDED]): makes lib<dll>_delay.a (or, UNMENDED,
# lib<dll>_delay_unmended.a, as dlltool alone leaves it) in the calling folder's build folder from
# the system's import library, and names it in <out-var>; the target quorvik_<dll>_delay_import
# (or quorvik_<dll>_delay_import_unmended) makes it.
function(quorvik_delay_import_library dll out)
    cmake_parse_arguments(ARG "UNMENDED" "" "" ${ARGN})
    find_library(QUORVIK_${dll}_IMPORT_LIBRARY lib${dll}.a REQUIRED)
    if(ARG_UNMENDED)
        set(suffix _unmended)
    else()
        set(suffix "")
    endif()
    set(library ${CMAKE_CURRENT_BINARY_DIR}/lib${dll}_delay${suffix}.a)
    add_custom_command(OUTPUT ${library}
        COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DDLLTOOL=${CMAKE_DLLTOOL} -DOBJCOPY=${CMAKE_OBJCOPY}
            -DIMPORT_LIBRARY=${QUORVIK_${dll}_IMPORT_LIBRARY} -DDLL=${dll}.dll -DOUTPUT=${library}
            -DUNMENDED=${ARG_UNMENDED} -P ${PROJECT_SOURCE_DIR}/cmake/delay_import.cmake
        DEPENDS ${PROJECT_SOURCE_DIR}/cmake/delay_import.cmake ${QUORVIK_${dll}_IMPORT_LIBRARY}
        COMMENT "Making the delay-load import library of ${dll}.dll"
        VERBATIM)
    add_custom_target(quorvik_${dll}_delay_import${suffix} DEPENDS ${library})
    set_property(GLOBAL APPEND PROPERTY QUORVIK_DELAY_IMPORT_LIBRARIES ${library})
    set_property(GLOBAL APPEND PROPERTY QUORVIK_DELAY_IMPORT_TARGETS quorvik_${dll}_delay_import${suffix})
    set(${out} ${library} PARENT_SCOPE)
endfunction()

# quorvik_check_delay_imports(<target>): after each link of the executable <target>, fails the build
# (and removes the program) when nm shows one of its delay-loaded functions at absolute address 0,
# where a call would jump; a Release build is stripped only once the check has passed, since the
# check needs the symbols.
function(quorvik_check_delay_imports target)
    get_property(libraries GLOBAL PROPERTY QUORVIK_DELAY_IMPORT_LIBRARIES)
    get_property(makers GLOBAL PROPERTY QUORVIK_DELAY_IMPORT_TARGETS)
    # The check reads the libraries, so not while they are being made.
    add_dependencies(${target} ${makers})
    # One argument on every generator's command line: the script splits it again.
    string(REPLACE ";" "|" libraries "${libraries}")
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} "-DLIBRARIES=${libraries}" -DPROGRAM=$<TARGET_FILE:${target}>
            -DSTRIP=$<$<CONFIG:Release>:${CMAKE_STRIP}> -P ${PROJECT_SOURCE_DIR}/cmake/check_delay_imports.cmake
        COMMENT "Checking the delay-loaded imports of ${target}"
        VERBATIM)
endfunction()

# A build folder configured before the check came links a Release build with -s, which leaves the
# check no symbols to read: the stripping is the check's own now.
string(REGEX REPLACE "(^| )-s( |$)" " " CMAKE_EXE_LINKER_FLAGS_RELEASE "${CMAKE_EXE_LINKER_FLAGS_RELEASE}")
