# What `cmake --install` puts where, in three components that CPack turns into the Debian
# packages rqm-appserver, rqm-desktop and rqm-web (cmake/Packaging.cmake).
#
# The layers are private shared libraries: each package keeps its own copy in a folder of its
# own under the library folder, found through the programs' RUNPATH, so that either package
# installs alone and both install together.
include(GNUInstallDirs)

set(RQM_SERVER_LIBDIR ${CMAKE_INSTALL_LIBDIR}/rqm-appserver)
set(RQM_DESKTOP_LIBDIR ${CMAKE_INSTALL_LIBDIR}/rqm-desktop)
set(RQM_WEB_LIBDIR ${CMAKE_INSTALL_LIBDIR}/rqm-web)
set(RQM_WEB_CONFIG_FILE ${CMAKE_INSTALL_FULL_SYSCONFDIR}/rqm/web.conf)
set(RQM_WEB_DOC_DIR ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATAROOTDIR}/doc/rqm-web)
set(RQM_DATADIR ${CMAKE_INSTALL_DATADIR}/rqm)
set(RQM_CONFIG_FILE ${CMAKE_INSTALL_FULL_SYSCONFDIR}/rqm/appserver.conf)
set(RQM_BIN_DIR ${CMAKE_INSTALL_FULL_BINDIR})
set(RQM_DOC_DIR ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATAROOTDIR}/doc/rqm-appserver)

# rqm_install_component(<component> <libdir> PROGRAMS ... LIBRARIES ...)
function(rqm_install_component component libdir)
  cmake_parse_arguments(ARG "" "" "PROGRAMS;LIBRARIES" ${ARGN})
  file(RELATIVE_PATH to_libs /${CMAKE_INSTALL_BINDIR} /${libdir})
  foreach(program ${ARG_PROGRAMS})
    set_target_properties(${program} PROPERTIES INSTALL_RPATH "$ORIGIN/${to_libs}")
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${component})
  endforeach()
  foreach(library ${ARG_LIBRARIES})
    set_target_properties(${library} PROPERTIES INSTALL_RPATH "$ORIGIN")
    install(TARGETS ${library} LIBRARY DESTINATION ${libdir} COMPONENT ${component})
  endforeach()
endfunction()

# Under /usr the configuration goes to /etc, elsewhere into the prefix's etc/.
if(IS_ABSOLUTE ${CMAKE_INSTALL_SYSCONFDIR} OR CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(config_destination ${CMAKE_INSTALL_FULL_SYSCONFDIR}/rqm)
else()
  set(config_destination ${CMAKE_INSTALL_SYSCONFDIR}/rqm)
endif()

set(RQM_SERVER_LIBS rqm_appserver rqm_schema rqm_host_db rqm_host_data)
if(TARGET rqm-appserver AND TARGET rqm-db)
  rqm_install_component(appserver ${RQM_SERVER_LIBDIR}
    PROGRAMS rqm-appserver rqm-db
    LIBRARIES ${RQM_SERVER_LIBS})
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/db/sqlite ${PROJECT_SOURCE_DIR}/db/interbase
                    ${PROJECT_SOURCE_DIR}/db/mssql ${PROJECT_SOURCE_DIR}/db/oracle
                    ${PROJECT_SOURCE_DIR}/db/demo
          DESTINATION ${RQM_DATADIR}/db COMPONENT appserver
          FILES_MATCHING PATTERN "*.sql")

  configure_file(${PROJECT_SOURCE_DIR}/packaging/rqm-appserver.service.in
                 ${PROJECT_BINARY_DIR}/packaging/rqm-appserver.service @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/appserver.conf.in
                 ${PROJECT_BINARY_DIR}/packaging/appserver.conf @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/rqm-appserver.service
          DESTINATION lib/systemd/system COMPONENT appserver)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/rqm-appserver.sysusers
          DESTINATION lib/sysusers.d RENAME rqm-appserver.conf
          COMPONENT appserver)
  # Mode 600 here; the package's postinst gives it to the service's user.
  install(FILES ${PROJECT_BINARY_DIR}/packaging/appserver.conf
          DESTINATION ${config_destination}
          PERMISSIONS OWNER_READ OWNER_WRITE COMPONENT appserver)
  install(FILES docs/appserver.md docs/service.md docs/protocol.md docs/database.md
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/rqm-appserver COMPONENT appserver)
endif()

if(TARGET rqm-host AND TARGET rqm_package)
  rqm_install_component(desktop ${RQM_DESKTOP_LIBDIR}
    PROGRAMS rqm-host
    LIBRARIES rqm_package rqm_shell rqm_shell_view rqm_host_services rqm_host_forms
              rqm_host_net ${RQM_SERVER_LIBS})
  # The installed shell finds the package in its library folder (the build tree's beside it).
  file(RELATIVE_PATH to_package /${CMAKE_INSTALL_BINDIR} /${RQM_DESKTOP_LIBDIR}/libPkg_Rqm00500.so)
  target_compile_definitions(rqm_shell PRIVATE RQM_INSTALLED_PACKAGE="${to_package}")
  install(FILES packaging/rqm-host.desktop
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications COMPONENT desktop)
  install(FILES packaging/rqm-host.svg
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps COMPONENT desktop)
  install(FILES README.md docs/shell.md
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/rqm-desktop COMPONENT desktop)
endif()

# The web host: rqm-web in the programs' folder; the session process it starts for every browser
# session, the package and the layers they load in a library folder of their own; the page's
# files under share/rqm-web/page, where rqm-web looks for them.
if(TARGET rqm-web AND TARGET rqm-web-session AND TARGET rqm_package)
  set(RQM_WEB_LIBS rqm_package rqm_host_services rqm_host_forms rqm_host_db rqm_host_net
                   rqm_host_data)
  rqm_install_component(web ${RQM_WEB_LIBDIR} PROGRAMS rqm-web LIBRARIES ${RQM_WEB_LIBS})
  set_target_properties(rqm-web-session PROPERTIES INSTALL_RPATH "$ORIGIN")
  install(TARGETS rqm-web-session RUNTIME DESTINATION ${RQM_WEB_LIBDIR} COMPONENT web)
  file(RELATIVE_PATH to_web_libs /${CMAKE_INSTALL_BINDIR} /${RQM_WEB_LIBDIR})
  target_compile_definitions(rqm-web PRIVATE RQM_WEB_INSTALLED_LIBDIR="${to_web_libs}")
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/web/page/
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/rqm-web/page COMPONENT web)

  configure_file(${PROJECT_SOURCE_DIR}/packaging/rqm-web.service.in
                 ${PROJECT_BINARY_DIR}/packaging/rqm-web.service @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/web.conf.in
                 ${PROJECT_BINARY_DIR}/packaging/web.conf @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/rqm-web.service
          DESTINATION lib/systemd/system COMPONENT web)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/rqm-web.sysusers
          DESTINATION lib/sysusers.d RENAME rqm-web.conf COMPONENT web)
  # No secret in it (the token comes from a file the unit names): readable by all.
  install(FILES ${PROJECT_BINARY_DIR}/packaging/web.conf DESTINATION ${config_destination}
          COMPONENT web)
  install(FILES docs/web.md DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/rqm-web COMPONENT web)
endif()
