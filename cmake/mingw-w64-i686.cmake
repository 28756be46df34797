# Cross-compiles Quorvik for 32-bit Windows with Debian's mingw-w64 (the posix thread model, which
# the standard library's <thread> and <mutex> need). The runtime is linked in statically, so that
# quorvik.exe is one file that imports Windows system DLLs only.
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(QUORVIK_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${QUORVIK_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUORVIK_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${QUORVIK_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QUORVIK_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# A Release build is what users get: stripped (about 0.5 MiB, where the debug information makes 10),
# after the link, once the check of its delay-loaded imports, which reads the symbols, has passed
# (QuorvikDelayImports.cmake).

# Windows 7 is the oldest system the build is for; the headers then offer nothing newer.
add_compile_definitions(_WIN32_WINNT=0x0601 WINVER=0x0601 WIN32_LEAN_AND_MEAN NOMINMAX)

# Test programs run under Wine, in one prefix per build (scripts/wine-run.sh boots it).
get_filename_component(QUORVIK_TOOLCHAIN_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${QUORVIK_TOOLCHAIN_ROOT}/scripts/wine-run.sh)
