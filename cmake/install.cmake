# What `cmake --install` puts where: the programs in bin/, the desktop entry and icon where
# desktops look for them, the guide, the demo workspace and the Slurm scripts in share/korva/.
# Included after every subdirectory, so targets defined there can be tested for.
include(GNUInstallDirs)

install(TARGETS korva RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET korva-classify)
  install(TARGETS korva-classify RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# The entry takes the files a file manager opens with KORVA (%F) and names the FITS and plain
# text types it opens; its Exec= names the installed program by its full path, written when the
# prefix is known, at install time.
install(CODE "set(korva_entry_source [[${PROJECT_SOURCE_DIR}/share/korva.desktop]])
              set(korva_entry_bindir [[${CMAKE_INSTALL_BINDIR}]])
              set(korva_entry_datadir [[${CMAKE_INSTALL_DATADIR}]])")
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/install_desktop_entry.cmake)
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

# The Slurm array scripts of both survey commands, to submit from where they are installed.
install(PROGRAMS ${PROJECT_SOURCE_DIR}/scripts/slurm-classify.sh
                 ${PROJECT_SOURCE_DIR}/scripts/slurm-type.sh
        DESTINATION ${CMAKE_INSTALL_DATADIR}/korva/scripts)

# The Python package, where the interpreter of a venv at the prefix (or PYTHONPATH) finds it.
if(TARGET _korva)
  install(TARGETS _korva LIBRARY DESTINATION ${KORVA_PYTHON_INSTALL_DIR}/korva)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/python/korva/ DESTINATION ${KORVA_PYTHON_INSTALL_DIR}/korva
          FILES_MATCHING PATTERN "*.py" PATTERN "py.typed" PATTERN "__pycache__" EXCLUDE)
  install(FILES ${PROJECT_BINARY_DIR}/python/korva/_build.py
          DESTINATION ${KORVA_PYTHON_INSTALL_DIR}/korva)
endif()
