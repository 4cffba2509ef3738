# A Debian package of everything installed: `cpack -G DEB` in the build
# folder. Dependencies come from the shared libraries the programs link
# (dpkg-shlibdeps).
set(CPACK_PACKAGE_NAME kravona)
set(CPACK_PACKAGE_VENDOR "Halverd Software")
set(CPACK_PACKAGE_CONTACT "Halverd Software <kravona@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "falling-block puzzle game that can play itself")
set(CPACK_PACKAGE_DESCRIPTION
    "Kravona is a single-player falling-block puzzle game for the desktop. An automatic player can take over at any moment; it scores placements with built-in evaluators or evaluator plug-ins. Includes kravona-cli, a headless tool for people who write evaluators, and three sample plug-ins.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Not libraries, so dpkg-shlibdeps cannot see them: the Chinese texts need a
# font with their glyphs, and Qt's own dialogs their Chinese translation.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-zenhei | fonts-noto-cjk, qt6-translations-l10n")
# The sample plug-ins carry the .dll name the plug-in folder looks for; they
# link nothing of the system.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_GENERATOR DEB)
include(CPack)
