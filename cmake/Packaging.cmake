# Installation of the desktop integration, the udev rule and the manual pages,
# and the Debian package built with cpack (`cmake --build BUILD --target package`).

install(FILES packaging/linux/rvdesk.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The desktop entry starts RV-DESK from a fixed folder, so its records stay in one place.
install(PROGRAMS packaging/linux/rvdesk-launch DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES packaging/linux/rvdesk.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps)
install(FILES packaging/udev/70-rvbench-usbtmc.rules DESTINATION lib/udev/rules.d)
install(FILES packaging/man/rvctl.1 packaging/man/rvsim.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME rvbench)
set(CPACK_PACKAGE_VENDOR "RV bench-meter suite developers")
set(CPACK_PACKAGE_CONTACT "RV bench-meter suite developers <rvbench@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop panel, command line and simulator for RV-7310/RV-7320 bench multimeters")
set(CPACK_PACKAGE_DESCRIPTION "RV-DESK shows live readings of RV-7310 and RV-7320 bench multimeters with a trend graph, logs them into record files and configures the meters; rvctl lists, queries and logs meters from a shell; rvsim serves a simulated meter over TCP.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The Chinese texts (and the full-width commas of some messages) need a font
# with those characters; a bare system has none. The workbook and zip
# libraries are opened when a workbook is first saved or changed, so the
# package tools cannot see them either; saving a workbook is a core feature.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-microhei, libxlsxwriter4, libzip4")
# Shipping to PostgreSQL opens the client library when first used, so the
# package tools cannot see that the programs need it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "udev, libpq5")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/debian/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
