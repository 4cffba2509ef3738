# SPDX-License-Identifier: GPL-3.0-or-later
# Two Debian packages from the one build: `cpack -G DEB` in the build folder.
#   kravona-cli  (component cli) the headless tool, the plug-in SDK and the
#                sample plug-ins: the C++ runtime and libcrypto, no Qt, so a
#                cluster node or a container can run the arena
#   kravona      (component desktop) the game, depending on kravona-cli
# Dependencies on libraries come from the binaries (dpkg-shlibdeps).
set(CPACK_PACKAGE_NAME kravona)
set(CPACK_PACKAGE_VENDOR "Halverd Software")
set(CPACK_PACKAGE_CONTACT "Halverd Software <kravona@example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL cli)
if(TARGET kravona)
  list(APPEND CPACK_COMPONENTS_ALL desktop)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The sample plug-ins carry the .dll name the plug-in folder looks for; they
# are no libraries for other packages to link.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)

set(CPACK_DEBIAN_CLI_PACKAGE_NAME kravona-cli)
set(CPACK_DEBIAN_CLI_PACKAGE_SECTION devel)
set(CPACK_COMPONENT_CLI_DESCRIPTION
    "headless player and arena of a falling-block puzzle game
kravona-cli plans one position, plays seeded games exactly as the
automatic player of the Kravona game does, and runs arenas of many
games to compare evaluators and evaluator plug-ins, for people who write
them. It needs no display and no desktop libraries.
.
This package also holds the plug-in SDK (a C header, a CMake package, a
pkg-config file and a project template) and four sample plug-ins.")

set(CPACK_DEBIAN_DESKTOP_PACKAGE_NAME kravona)
set(CPACK_DEBIAN_DESKTOP_PACKAGE_SECTION games)
set(CPACK_DEBIAN_DESKTOP_PACKAGE_DEPENDS "kravona-cli (= ${PROJECT_VERSION})")
# Not libraries, so dpkg-shlibdeps cannot see them: the Chinese texts need a
# font with their glyphs, and Qt's own dialogs their Chinese translation.
set(CPACK_DEBIAN_DESKTOP_PACKAGE_RECOMMENDS "fonts-wqy-zenhei | fonts-noto-cjk, qt6-translations-l10n")
set(CPACK_COMPONENT_DESKTOP_DESCRIPTION
    "falling-block puzzle game that can play itself
Kravona is a single-player falling-block puzzle game for the desktop.
An automatic player can take over at any moment; it scores placements
with built-in evaluators or with evaluator plug-ins.")

# Each package's copyright (DEP-5) and changelog, as Debian wants them.
find_program(GZIP gzip REQUIRED)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in ${CMAKE_BINARY_DIR}/debian/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/debian/changelog.gz
  COMMAND ${GZIP} -9nc ${CMAKE_BINARY_DIR}/debian/changelog > ${CMAKE_BINARY_DIR}/debian/changelog.gz
  DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog)
add_custom_target(kravona_debian_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog.gz)
foreach(component ${CPACK_COMPONENTS_ALL})
  set(package kravona)
  if(component STREQUAL cli)
    set(package kravona-cli)
  endif()
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/copyright ${CMAKE_BINARY_DIR}/debian/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
endforeach()
install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/kravona-cli.lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME kravona-cli COMPONENT cli)
include(CPack)
