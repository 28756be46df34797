# The Debian package: cpack -G DEB in a build tree makes quorvik_<version>_<arch>.deb with what
# cmake --install lays out under /usr, and Depends computed from the linked libraries.
set(QUORVIK_PACKAGE_MAINTAINER "Quorvik developers <maintainers@quorvik.example>" CACHE STRING
    "Maintainer field of the Debian package")

# What Debian asks of every package besides the program: its copyright and change log in the
# package's documentation folder, and a manual page; and, for the reader of an installed Quorvik,
# the README and the user guide there as well (each provider, its replies, the Debug page's
# lines). They are compressed as Debian wants them, without a time stamp, so that the same sources
# make the same package.
function(quorvik_gzip source output)
    add_custom_command(OUTPUT ${output}
        COMMAND gzip -9nc ${source} > ${output}
        DEPENDS ${source}
        VERBATIM)
endfunction()
quorvik_gzip(${PROJECT_SOURCE_DIR}/data/debian/changelog ${PROJECT_BINARY_DIR}/changelog.gz)
quorvik_gzip(${PROJECT_SOURCE_DIR}/data/quorvik.1 ${PROJECT_BINARY_DIR}/quorvik.1.gz)
quorvik_gzip(${PROJECT_SOURCE_DIR}/README.md ${PROJECT_BINARY_DIR}/README.md.gz)
quorvik_gzip(${PROJECT_SOURCE_DIR}/docs/user-guide.md ${PROJECT_BINARY_DIR}/user-guide.md.gz)
add_custom_target(quorvik_compressed_docs ALL DEPENDS ${PROJECT_BINARY_DIR}/changelog.gz ${PROJECT_BINARY_DIR}/quorvik.1.gz
    ${PROJECT_BINARY_DIR}/README.md.gz ${PROJECT_BINARY_DIR}/user-guide.md.gz)
install(FILES ${PROJECT_SOURCE_DIR}/data/debian/copyright ${PROJECT_BINARY_DIR}/changelog.gz
    ${PROJECT_BINARY_DIR}/README.md.gz ${PROJECT_BINARY_DIR}/user-guide.md.gz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quorvik)
install(FILES ${PROJECT_BINARY_DIR}/quorvik.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_PACKAGE_NAME quorvik)
set(CPACK_PACKAGE_VENDOR "${QUORVIK_VENDOR}")
set(CPACK_PACKAGE_CONTACT "${QUORVIK_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUORVIK_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt finds its Wayland platform there; without it Quorvik runs under Wayland through XWayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-wayland)
# The first line is the synopsis, the rest the long description (CPack indents its lines).
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "dynamic DNS client that lives in the notification area
Quorvik keeps dynamic DNS host names pointing at this machine. It watches the
machine's current IPv4 address and, whenever a host's last confirmed address
differs from it, sends the update service a request and records the outcome.
It lives in the notification area, with a small window that shows how each
host stands and a log of every update attempt.")
include(CPack)
