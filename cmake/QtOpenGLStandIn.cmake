# SPDX-License-Identifier: GPL-3.0-or-later
# Qt Charts needs Qt6OpenGL's CMake package, which Debian 12 ships in
# libqt6opengl6-dev without qt6-charts-dev depending on it (the headers come
# with qt6-base-dev, the library with libqt6opengl6). scripts/bootstrap
# installs it; where it is still missing, a package of the installed library
# stands in, so that a machine with the charts' own packages builds as well.
find_package(Qt6OpenGL ${Qt6Core_VERSION} QUIET CONFIG)
if(Qt6OpenGL_FOUND)
  return()
endif()
find_library(KRAVONA_QT6_OPENGL_LIBRARY NAMES libQt6OpenGL.so.6 Qt6OpenGL)
get_target_property(kravona_qt_core_includes Qt6::Core INTERFACE_INCLUDE_DIRECTORIES)
list(GET kravona_qt_core_includes 0 kravona_qt_include_root)
get_filename_component(kravona_qt_include_root "${kravona_qt_include_root}" DIRECTORY)
if(NOT KRAVONA_QT6_OPENGL_LIBRARY OR NOT EXISTS "${kravona_qt_include_root}/QtOpenGL")
  return()
endif()
message(STATUS "Qt6OpenGL's CMake files are missing (libqt6opengl6-dev): using ${KRAVONA_QT6_OPENGL_LIBRARY}")
set(stand_in ${CMAKE_BINARY_DIR}/qt6-opengl-stand-in)
file(WRITE ${stand_in}/Qt6OpenGLConfigVersion.cmake "
set(PACKAGE_VERSION ${Qt6Core_VERSION})
set(PACKAGE_VERSION_COMPATIBLE TRUE)
if(PACKAGE_FIND_VERSION STREQUAL PACKAGE_VERSION)
  set(PACKAGE_VERSION_EXACT TRUE)
endif()
")
file(WRITE ${stand_in}/Qt6OpenGLConfig.cmake "
if(NOT TARGET Qt6::OpenGL)
  add_library(Qt6::OpenGL SHARED IMPORTED)
  set_target_properties(Qt6::OpenGL PROPERTIES
    IMPORTED_LOCATION \"${KRAVONA_QT6_OPENGL_LIBRARY}\"
    IMPORTED_SONAME libQt6OpenGL.so.6
    INTERFACE_INCLUDE_DIRECTORIES \"${kravona_qt_include_root}/QtOpenGL\"
    INTERFACE_LINK_LIBRARIES Qt6::Gui)
  add_library(Qt::OpenGL INTERFACE IMPORTED)
  set_target_properties(Qt::OpenGL PROPERTIES INTERFACE_LINK_LIBRARIES Qt6::OpenGL)
endif()
set(Qt6OpenGL_FOUND TRUE)
")
set(Qt6OpenGL_DIR ${stand_in} CACHE PATH "Qt6OpenGL's CMake package" FORCE)
