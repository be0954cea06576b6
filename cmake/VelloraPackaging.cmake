# Installation of the window program and the Debian package (`cpack -G DEB` in a build tree).
# The installed layout is the build tree's: bin/ beside share/vellora/, so that the programs
# find their data files relative to their own location under any prefix.
if(TARGET vellora)
    install(TARGETS vellora RUNTIME DESTINATION bin)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vellora)
set(CPACK_PACKAGE_VENDOR Halvyn)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Vellora developers <vellora@halvyn.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop archive for business documents")
# Lines of the long description stay within 80 columns, as Debian's tools show them.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "Vellora keeps receipts, invoices, letters and scans the way German"
    "bookkeeping rules ask: every file is stored byte for byte unchanged inside"
    "an archive package, described by metadata, lockable against deletion,"
    "logged in an append-only audit log and verifiable at any time through"
    "salted fingerprints and a seal."
    ""
    "The package holds the window program and the command-line tool vellora-cli.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link are found by dpkg-shlibdeps; what they load at run time
# is not: the X11/Wayland platform plugins, the SVG icon and image plugins, a font for text
# layout, the file-type database and the icon themes that the icon lookup reads.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, libqt6svg6, fonts-dejavu-core, shared-mime-info, hicolor-icon-theme, adwaita-icon-theme")
# Opening files and addresses with their default application; the native Wayland platform.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# No maintainer scripts: dpkg's file triggers of desktop-file-utils, hicolor-icon-theme and
# shared-mime-info refresh the menu, scheme-handler and icon caches after install and removal.

include(CPack)
