# Installing the door, its manual page, its documents and the systemd units
# that publish the page (`make install`; debian/rules installs the same tree
# into the package).
include(GNUInstallDirs)

# The package's version is debian/changelog's: the two must not drift apart.
file(STRINGS debian/changelog VETHRASK_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT VETHRASK_CHANGELOG_TOP MATCHES "^vethrask \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "debian/changelog starts \"${VETHRASK_CHANGELOG_TOP}\", not version ${PROJECT_VERSION}")
endif()

install(TARGETS vethrask RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Manual pages ship compressed (man reads either); -n keeps an install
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

# The documents that --help and the manual page name, side by side in
# PREFIX/share/doc/vethrask (README.md, json.md, formats.md).
set(VETHRASK_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/vethrask)
install(FILES README.md doc/json.md doc/formats.md DESTINATION ${VETHRASK_DOC_DIR})

# The systemd service and timer that write the statistics page every ten
# minutes, where systemd looks for units of this prefix (a Debian package
# passes /lib/systemd/system). The service names the door where this install
# puts it.
set(VETHRASK_SYSTEMD_UNIT_DIR ${CMAKE_INSTALL_PREFIX}/lib/systemd/system
    CACHE PATH "Where the systemd units go")
configure_file(systemd/vethrask-page.service.in
               ${CMAKE_CURRENT_BINARY_DIR}/systemd/vethrask-page.service @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/systemd/vethrask-page.service
              systemd/vethrask-page.timer
        DESTINATION ${VETHRASK_SYSTEMD_UNIT_DIR})

# The licence and the changelog as a Debian system keeps them, in
# PREFIX/share/doc/vethrask. A Debian package's build leaves them to
# debhelper, which installs them there itself.
option(VETHRASK_INSTALL_DOCS "Install the copyright file and the changelog" ON)
if(VETHRASK_INSTALL_DOCS)
  install(FILES debian/copyright DESTINATION ${VETHRASK_DOC_DIR})
  if(VETHRASK_GZIP)
    set(VETHRASK_CHANGELOG_GZ ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog.gz)
    add_custom_command(OUTPUT ${VETHRASK_CHANGELOG_GZ}
      COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/debian/changelog
              ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog
      COMMAND ${VETHRASK_GZIP} -9 -n -f ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog
      DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/debian/changelog
      VERBATIM)
    add_custom_target(changelog ALL DEPENDS ${VETHRASK_CHANGELOG_GZ})
    install(FILES ${VETHRASK_CHANGELOG_GZ} DESTINATION ${VETHRASK_DOC_DIR})
  else()
    install(FILES debian/changelog DESTINATION ${VETHRASK_DOC_DIR})
  endif()
endif()
