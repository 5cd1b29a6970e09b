# Installing the game as a desktop program, and its Debian package (cpack -G DEB).

include(GNUInstallDirs)

# The reverse-DNS id of the maker's domain names the desktop entry and the
# AppStream component alike; the icon keeps the program's own name.
set(MIRANDELLE_APP_ID com.example.mirandelle)
# Debian keeps games in games/, beside bin/.
set(MIRANDELLE_INSTALL_GAMESDIR games CACHE STRING "Where the program goes, relative to the prefix")

install(TARGETS mirandelle RUNTIME DESTINATION ${MIRANDELLE_INSTALL_GAMESDIR})

# The desktop entry names the program by its full path (games/ is not always
# on a desktop session's PATH), and the prefix is only known at install time:
# /usr/local for cmake --install, /usr in the package. The manual page is
# compressed as Debian wants it, without a name or time stamp so that every
# build gives the same bytes.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(MIRANDELLE_STAGED ${CMAKE_BINARY_DIR}/packaging)
install(CODE "
  set(MIRANDELLE_EXEC \"\${CMAKE_INSTALL_PREFIX}/${MIRANDELLE_INSTALL_GAMESDIR}/mirandelle\")
  configure_file(\"${CMAKE_CURRENT_LIST_DIR}/${MIRANDELLE_APP_ID}.desktop.in\"
                 \"${MIRANDELLE_STAGED}/${MIRANDELLE_APP_ID}.desktop\" @ONLY)
  execute_process(COMMAND \"${GZIP_PROGRAM}\" -9 -n -c \"${MIRANDELLE_GENERATED}/mirandelle.6\"
                  OUTPUT_FILE \"${MIRANDELLE_STAGED}/mirandelle.6.gz\" COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND \"${GZIP_PROGRAM}\" -9 -n -c \"${CMAKE_CURRENT_LIST_DIR}/changelog\"
                  OUTPUT_FILE \"${MIRANDELLE_STAGED}/changelog.gz\" COMMAND_ERROR_IS_FATAL ANY)
")
install(FILES ${MIRANDELLE_STAGED}/${MIRANDELLE_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${MIRANDELLE_GENERATED}/${MIRANDELLE_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${MIRANDELLE_STAGED}/mirandelle.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${MIRANDELLE_STAGED}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/mirandelle-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME mirandelle.png)
endforeach()

# The Debian package. CPack installs into its staging folder through DESTDIR
# with the prefix /usr, so that the desktop entry above names /usr/games.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME mirandelle)
set(CPACK_PACKAGE_VENDOR Quillore)
set(CPACK_PACKAGE_CONTACT "Quillore <mirandelle@example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "memory card game: turn the cards and find the pairs")
set(CPACK_PACKAGE_HOMEPAGE_URL "http://www.example.com/")
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-liberation2)
# Loaded only when a screen reader is wanted, so the libraries' scan does not see it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS libatk-bridge2.0-0)
# The long description; CPack puts the summary above it and indents it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Mirandelle is a small memory card game for one player, in French.
Thirty-two cards lie face down: sixteen pictures, each on two cards.
Turn two cards at a time: a matching pair leaves the board, a mismatch
turns face down again. Clear the board, then play again.")
include(CPack)
