# What a Windows user downloads, made in a Windows build tree:
#   cpack -G ZIP    quorvik-<version>-win32.zip: a Quorvik folder to unpack and run anywhere
#   cpack -G NSIS   quorvik-<version>-win32.exe: an installer (Debian's nsis package)
# Both hold the stripped quorvik.exe and a short readme; the installer's script is
# data/windows/NSIS.template.in, which CPack fills in.
install(TARGETS quorvik RUNTIME DESTINATION .)
# Windows users read text files in Notepad, which wants CRLF on older systems.
configure_file(${PROJECT_SOURCE_DIR}/data/windows/README.txt.in ${PROJECT_BINARY_DIR}/README.txt @ONLY
    NEWLINE_STYLE CRLF)
install(FILES ${PROJECT_BINARY_DIR}/README.txt DESTINATION .)

set(CPACK_PACKAGE_NAME quorvik)
set(CPACK_PACKAGE_VENDOR "${QUORVIK_VENDOR}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${QUORVIK_DESCRIPTION}")
set(CPACK_SYSTEM_NAME win32)
set(CPACK_PACKAGE_FILE_NAME quorvik-${PROJECT_VERSION}-win32)
# The zip unpacks to a folder of its own, since the settings file appears beside quorvik.exe.
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR ZIP NSIS)
# CPack takes NSIS.template.in from the module path before its own, which asks for administrator
# rights that a per-user install must not need.
set(CPACK_MODULE_PATH ${PROJECT_SOURCE_DIR}/data/windows)
set(CPACK_NSIS_PACKAGE_NAME Quorvik)
set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/data/icons/quorvik.ico)
set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")
include(CPack)
