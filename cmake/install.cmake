# What `cmake --install` puts where: the program in bin/, its desktop entry and icon where desktops
# look for them, the guide and the demo workspace in share/korva/. Included after every
# subdirectory, so targets defined there can be tested for.
include(GNUInstallDirs)

install(TARGETS korva RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET korva-classify)
  install(TARGETS korva-classify RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

install(FILES ${PROJECT_SOURCE_DIR}/share/korva.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/share/korva.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Directories are read at install time, so the demo installs whatever data/demo/ then holds.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DATADIR}/korva/docs)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/demo/ DESTINATION ${CMAKE_INSTALL_DATADIR}/korva/demo)

# korva-type and the reference library it finds from its own path (share/korva/reference/).
if(TARGET korva-type)
  install(TARGETS korva-type korva-make-reference RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/reference/ DESTINATION ${CMAKE_INSTALL_DATADIR}/korva/reference)
endif()
