# Installation beside the programs' own install rules, and the Debian package.
#   cmake --install <build> [--prefix DIR]     programs, desktop entry, icon
#   cpack --config <build>/CPackConfig.cmake -G DEB

include(GNUInstallDirs)

install(FILES ${PROJECT_SOURCE_DIR}/packaging/zrconfig.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/zrconfig.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(CPACK_PACKAGE_NAME zrconfig)
set(CPACK_PACKAGE_VENDOR "ZRxxx Configurator developers")
set(CPACK_PACKAGE_CONTACT "ZRxxx Configurator developers <maintainers@users.noreply.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Configuration tool for GPS vehicle trackers")
set(CPACK_PACKAGE_DESCRIPTION
    "Reads a GPS tracker's whole configuration over a serial port into a parameter tree, checks edited values against their types and limits, writes them back, saves and loads configuration files, identifies the device and sends it commands. Includes the window program zrconfig and the command-line front end zrconfig-cli.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Runtime dependencies are read off the linked libraries by dpkg-shlibdeps (package dpkg-dev),
# so the package asks for exactly the Debian Qt packages the binaries use.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Plugins are loaded at run time, not linked, so dpkg-shlibdeps cannot see them: the window's
# platform plugin and the driver of the journal's default SQLite file are needed; the PostgreSQL
# journal's driver and Qt's own translations (the standard buttons in Russian) are wanted by most.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite")
if(ZR_BUILD_GUI)
    string(PREPEND CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, ")
endif()
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libqt6sql6-psql, qt6-translations-l10n")

include(CPack)
