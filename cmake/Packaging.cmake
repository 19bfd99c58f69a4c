# CPack: the Debian packages rqm-appserver, rqm-desktop and rqm-web from the install components
# (cmake/Install.cmake). scripts/package.sh builds them.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME rqm)
set(CPACK_PACKAGE_VENDOR "rqm")
set(CPACK_PACKAGE_CONTACT "rqm maintainers <rqm@localhost>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL appserver desktop web)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# dpkg-shlibdeps names the Debian packages of every library the programs link; the private
# layers are found in the package's own folders.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
    ${CMAKE_INSTALL_PREFIX}/${RQM_SERVER_LIBDIR} ${CMAKE_INSTALL_PREFIX}/${RQM_DESKTOP_LIBDIR}
    ${CMAKE_INSTALL_PREFIX}/${RQM_WEB_LIBDIR})
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)

# What the programs load at run time rather than link: Qt's database drivers and, for the
# desktop, its window-system plugins.
set(CPACK_DEBIAN_APPSERVER_PACKAGE_NAME rqm-appserver)
set(CPACK_DEBIAN_APPSERVER_PACKAGE_SECTION net)
set(CPACK_DEBIAN_APPSERVER_PACKAGE_DEPENDS "libqt6sql6-sqlite, libqt6sql6-ibase, passwd")
set(CPACK_DEBIAN_APPSERVER_PACKAGE_RECOMMENDS "systemd")
set(CPACK_DEBIAN_APPSERVER_PACKAGE_SUGGESTS "libqt6sql6-odbc, tdsodbc")
set(CPACK_COMPONENT_APPSERVER_DESCRIPTION
    "Application server of the supply-request module\n"
    "Serves the remote module Rqm00500.rdmSoliSupri as JSON-RPC 2.0 over HTTP to the desktop\n"
    "hosts, over a SQLite, Firebird, SQL Server or Oracle database, as a systemd service with\n"
    "Prometheus metrics; with rqm-db, which creates databases.")
set(CPACK_DEBIAN_APPSERVER_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/packaging/debian/appserver/postinst
    ${PROJECT_SOURCE_DIR}/packaging/debian/appserver/prerm
    ${PROJECT_SOURCE_DIR}/packaging/debian/appserver/postrm
    ${PROJECT_SOURCE_DIR}/packaging/debian/appserver/conffiles)
set(CPACK_DEBIAN_APPSERVER_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_DESKTOP_PACKAGE_NAME rqm-desktop)
set(CPACK_DEBIAN_DESKTOP_PACKAGE_SECTION office)
set(CPACK_DEBIAN_DESKTOP_PACKAGE_DEPENDS "libqt6sql6-sqlite, libqt6sql6-ibase, qt6-qpa-plugins")
set(CPACK_DEBIAN_DESKTOP_PACKAGE_SUGGESTS "libqt6sql6-odbc, tdsodbc")
set(CPACK_COMPONENT_DESKTOP_DESCRIPTION
    "Desktop host of the supply-request module\n"
    "rqm-host, the multi-document desktop shell, with the module's package Pkg_Rqm00500: the\n"
    "screen Solicitação de Suprimento and its filter dialog. rqm-host --demo runs the whole\n"
    "system on one machine.")

set(CPACK_DEBIAN_WEB_PACKAGE_NAME rqm-web)
set(CPACK_DEBIAN_WEB_PACKAGE_SECTION net)
set(CPACK_DEBIAN_WEB_PACKAGE_DEPENDS "libqt6sql6-sqlite, libqt6sql6-ibase, passwd")
set(CPACK_DEBIAN_WEB_PACKAGE_RECOMMENDS "systemd, rqm-appserver")
set(CPACK_DEBIAN_WEB_PACKAGE_SUGGESTS "nginx, libqt6sql6-odbc, tdsodbc")
set(CPACK_COMPONENT_WEB_DESCRIPTION
    "Web host of the supply-request module\n"
    "rqm-web serves the screen Solicitação de Suprimento to a browser: the page, a sign-in\n"
    "through the application server, and one session process per browser session running the\n"
    "module's package Pkg_Rqm00500, as a systemd service.")
set(CPACK_DEBIAN_WEB_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/packaging/debian/web/postinst
    ${PROJECT_SOURCE_DIR}/packaging/debian/web/prerm
    ${PROJECT_SOURCE_DIR}/packaging/debian/web/postrm
    ${PROJECT_SOURCE_DIR}/packaging/debian/web/conffiles)
set(CPACK_DEBIAN_WEB_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
