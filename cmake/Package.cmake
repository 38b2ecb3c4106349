# SPDX-FileCopyrightText: 2026 The Quorvel developers
# SPDX-License-Identifier: Apache-2.0

# What `cmake --install` puts under the prefix, and the Debian package that CPack makes of it
# (scripts/package).

install(TARGETS quorvel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The programs that only the program runs, in a folder of the package's own.
install(TARGETS quorvel-page-worker quorvel-desktop RUNTIME DESTINATION ${QUORVEL_INSTALL_WORKERDIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/quorvel.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/quorvel.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quorvel)

# The manual page and the changelog go in compressed, as Debian's are; -n leaves the name and
# time out of the archive, so that every build of them is the same.
find_program(GZIP gzip REQUIRED)
function(quorvel_install_gzipped source destination)
  get_filename_component(name ${source} NAME)
  set(compressed ${PROJECT_BINARY_DIR}/gzipped/${name}.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/gzipped
    COMMAND ${GZIP} -9nc ${source} > ${compressed}
    DEPENDS ${source}
    COMMENT "Compressing ${name}" VERBATIM)
  add_custom_target(quorvel_gzip_${name} ALL DEPENDS ${compressed})
  install(FILES ${compressed} DESTINATION ${destination})
endfunction()
quorvel_install_gzipped(${PROJECT_SOURCE_DIR}/docs/quorvel.1 ${CMAKE_INSTALL_MANDIR}/man1)
quorvel_install_gzipped(${PROJECT_SOURCE_DIR}/packaging/changelog
                        ${CMAKE_INSTALL_DATADIR}/doc/quorvel)

# A release gets its entry in the changelog: the package's version is the project's.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/packaging/changelog)
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog changelog_top LIMIT_COUNT 1)
string(REPLACE "." "\\." version_pattern "${PROJECT_VERSION}")
if(NOT changelog_top MATCHES "^quorvel \\(${version_pattern}\\) ")
  message(FATAL_ERROR "packaging/changelog: the first entry is not of version "
                      "${PROJECT_VERSION} (CMakeLists.txt); add an entry for it")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quorvel")
set(CPACK_PACKAGE_CONTACT "Quorvel maintainers <maintainers@users.noreply.c-seed-d398a3ac.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turn a folder tree of saved web pages into plain text")
# Lines as the package's control file shows them, under 80 characters each.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Quorvel reads saved web pages (.htm, .html) and writes their text as a browser"
  "renders it: every page in the subfolders of a folder becomes a .txt file beside"
  "it, and each subfolder can also get one merged .txt of its pages, in name or"
  "natural order. Pages in GBK, GB18030 and UTF-8 are read alike."
  ""
  "It has a window in Simplified Chinese and does the same work on the command"
  "line (quorvel convert FOLDER). Pages are read by its own HTML engine in worker"
  "processes, or by Chromium through Qt WebEngine; each page's main content, the"
  "article without its navigation, menus and comments, can be kept alone.")
# The installed program's compile-time prefix (its settings' place) is the package's.
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the program links, found by dpkg-shlibdeps (dpkg-dev); Qt WebEngine's also
# bring the helper program that runs Chromium (libqt6webenginecore6-bin).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's texts are Chinese, and Qt's own dialogs in the user's language.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, qt6-translations-l10n")
include(CPack)
