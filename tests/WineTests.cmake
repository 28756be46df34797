# Windows tests: each test program runs under Wine through ctest's cross-compiling emulator.
# One Wine prefix serves the whole build; a fixture boots it once and keeps its wineserver
# running for the run, so that a test program starts in a fraction of a second instead of the
# thirteen that a fresh prefix takes.

# The loopback HTTP server for the tests in Python runs on this machine beside Wine: a native
# build of it, by the host's compiler, where the Linux build puts it.
include(ExternalProject)
ExternalProject_Add(scripted_http_service
    SOURCE_DIR ${PROJECT_SOURCE_DIR}/tests/support/service
    BINARY_DIR ${PROJECT_BINARY_DIR}/tests/support/service
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON)

set(QUORVIK_WINE_PREFIX ${PROJECT_BINARY_DIR}/wine-prefix)
set(QUORVIK_WINE_RUN ${PROJECT_SOURCE_DIR}/scripts/wine-run.sh)
# What Wine prints when a program dies of an exception that nothing handled. The debugger that it
# starts then ends the program, often with status 0, which alone would pass the test: every
# Windows test fails on this line.
set(QUORVIK_WINE_CRASH "wine: Unhandled ")

add_test(NAME wine_prefix_boot COMMAND ${PROJECT_SOURCE_DIR}/scripts/wine-boot.sh start ${QUORVIK_WINE_PREFIX})
set_tests_properties(wine_prefix_boot PROPERTIES FIXTURES_SETUP wine TIMEOUT 120)
add_test(NAME wine_prefix_stop COMMAND ${PROJECT_SOURCE_DIR}/scripts/wine-boot.sh stop ${QUORVIK_WINE_PREFIX})
set_tests_properties(wine_prefix_stop PROPERTIES FIXTURES_CLEANUP wine)

# quorvik_wine_test(<name> SOURCES ... LIBS ... [ENVIRONMENT ...] [LABELS ...] [LAUNCHER ...]):
# quorvik_test's Windows half, for the tests that the Windows build makes.
# One ctest test per program rather than one per case: every start of a program under Wine costs
# a process of its own, and the program's own output names a failing case.
function(quorvik_wine_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;ENVIRONMENT;LABELS;LAUNCHER" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} quorvik_test_support GTest::gmock GTest::gtest_main)
    quorvik_check_delay_imports(${name})
    # Wine turns Unix file names into Windows ones in the Unix locale's encoding: a UTF-8 one that
    # every system has, so that names outside ASCII survive and the user locale is English.
    add_test(NAME ${name}
        COMMAND ${CMAKE_COMMAND} -E env ${QUORVIK_TEST_ENVIRONMENT} LANG=C.UTF-8 LC_ALL=C.UTF-8 ${ARG_ENVIRONMENT}
            WINEPREFIX=${QUORVIK_WINE_PREFIX} ${ARG_LAUNCHER} ${QUORVIK_WINE_RUN} $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine LABELS "windows;${ARG_LABELS}"
        FAIL_REGULAR_EXPRESSION "${QUORVIK_WINE_CRASH}")
endfunction()
