# One Debian package holding the three programs with their desktop entries, icons and AppStream
# files: `make package` (cpack in the build folder).
set(doc ${CMAKE_INSTALL_DATADIR}/doc/arabic-calculators)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION ${doc})
# Debian keeps a package's change log compressed, without a time stamp.
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/changelog.gz
  COMMAND gzip -9n -c ${CMAKE_CURRENT_LIST_DIR}/changelog > ${CMAKE_BINARY_DIR}/changelog.gz
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/changelog)
add_custom_target(package_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION ${doc})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME arabic-calculators)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Arabic calculators team")
set(CPACK_PACKAGE_CONTACT "The Arabic calculators team <team@arabiccalc.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Arabic right-to-left calculators: units, equations, squares")
set(CPACK_PACKAGE_DESCRIPTION
  "Three small desktop calculators with an Arabic, right-to-left interface.
Varnok converts amounts between 47 units of length, area, weight and volume,
traditional Arabic and Islamic units among them. Skelvi solves a linear
equation and shows the two steps of its solution. Brunthe finds the side,
perimeter or area of a square from one known quantity.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://arabiccalc.org/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Beyond the libraries: Qt's X11 and Wayland platform plugins, the fonts the windows are drawn
# in, and Qt's own Arabic texts.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "qt6-qpa-plugins, fonts-noto-ui-core, fonts-noto-core, fonts-hosny-amiri, fonts-liberation2, fonts-dejavu-core, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
