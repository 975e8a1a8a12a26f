# Installing the door and its manual page, and the Debian package built
# from that install tree (`make install`, `make package`).
include(GNUInstallDirs)

install(TARGETS vethrask RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Manual pages ship compressed (man reads either); -n keeps the package
# reproducible by leaving the time stamp out of the gzip header.
# The page takes the project's version at configure time.
set(VETHRASK_MAN_PAGE ${CMAKE_CURRENT_BINARY_DIR}/man-src/vethrask.1)
configure_file(man/vethrask.1 ${VETHRASK_MAN_PAGE} @ONLY)
find_program(VETHRASK_GZIP gzip)
if(VETHRASK_GZIP)
  set(VETHRASK_MAN_GZ ${CMAKE_CURRENT_BINARY_DIR}/man/vethrask.1.gz)
  add_custom_command(OUTPUT ${VETHRASK_MAN_GZ}
    COMMAND ${CMAKE_COMMAND} -E copy ${VETHRASK_MAN_PAGE} ${CMAKE_CURRENT_BINARY_DIR}/man/vethrask.1
    COMMAND ${VETHRASK_GZIP} -9 -n -f ${CMAKE_CURRENT_BINARY_DIR}/man/vethrask.1
    DEPENDS ${VETHRASK_MAN_PAGE}
    VERBATIM)
  add_custom_target(man_page ALL DEPENDS ${VETHRASK_MAN_GZ})
  install(FILES ${VETHRASK_MAN_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  install(FILES ${VETHRASK_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# The licence and the changelog as a Debian package carries them, in
# /usr/share/doc/vethrask; the changelog takes the project's version.
set(VETHRASK_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/vethrask)
install(FILES debian/copyright DESTINATION ${VETHRASK_DOC_DIR})
configure_file(debian/changelog.in ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog @ONLY)
if(VETHRASK_GZIP)
  set(VETHRASK_CHANGELOG_GZ ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.gz)
  add_custom_command(OUTPUT ${VETHRASK_CHANGELOG_GZ}
    COMMAND ${VETHRASK_GZIP} -9 -n -k -f ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog
    DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog
    VERBATIM)
  add_custom_target(changelog ALL DEPENDS ${VETHRASK_CHANGELOG_GZ})
  install(FILES ${VETHRASK_CHANGELOG_GZ} DESTINATION ${VETHRASK_DOC_DIR})
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vethrask)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Vethrask maintainers")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_CONTACT "Vethrask maintainers <maintainers@users.noreply.c-seed-4f8b91d2.example>"
    CACHE STRING "Maintainer of the Debian package")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "caller and network statistics door for WWIV BBS")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # vethrask_2.01_amd64.deb
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CPACK_PACKAGE_CONTACT})
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The extended description; CPack puts the summary line before it and
# indents it as a control file wants.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Vethrask is a door for WWIV bulletin-board systems. It greets the caller
with an entrance message, the time of day and the caller's place among
today's callers and all callers to date, then shows statistics screens read
from the board's own files: today's figures, the past 30 days, eight top-ten
lists of users, and the message networks with the traffic waiting for each
node. It changes none of the board's files; it only appends to the sysop log.")
# Library dependencies as dpkg-shlibdeps finds them; libc6 where it is missing.
find_program(VETHRASK_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(VETHRASK_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS libc6)
endif()

include(CPack)
