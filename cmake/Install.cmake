# `cmake --install`: both programs, the command-line tools the README
# tells users to run (under names of their own, "scandroft-doc2text" and
# "scandroft-resultstext", that no other package uses) and the modules
# they load on demand (the window, PDF, zip and crypto) in one folder (each
# looks for the others beside itself), linked from bin/; the shipped
# schemes, help pages, desktop entry, MIME package and icon under share/.
set(SCANDROFT_LIB_DIR lib/scandroft)
set(SCANDROFT_INSTALLED_TOOLS doc2text resultstext)
install(TARGETS Scandroft ScandroftUndoManager RUNTIME DESTINATION ${SCANDROFT_LIB_DIR})
foreach(tool ${SCANDROFT_INSTALLED_TOOLS})
  install(PROGRAMS $<TARGET_FILE:${tool}> DESTINATION ${SCANDROFT_LIB_DIR} RENAME scandroft-${tool})
endforeach()
install(TARGETS scandroft_window scandroft_pdf scandroft_zip scandroft_crypto
  LIBRARY DESTINATION ${SCANDROFT_LIB_DIR})
install(CODE "
  set(prefix \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  file(MAKE_DIRECTORY \"\${prefix}/bin\")
  foreach(program Scandroft ScandroftUndoManager scandroft-doc2text scandroft-resultstext)
    file(REMOVE \"\${prefix}/bin/\${program}\")
    file(CREATE_LINK \"../${SCANDROFT_LIB_DIR}/\${program}\" \"\${prefix}/bin/\${program}\" SYMBOLIC)
  endforeach()")
file(GLOB scandroft_shipped_schemes ${PROJECT_SOURCE_DIR}/editor_controls/schemes/files/*.vxcscs)
install(FILES ${scandroft_shipped_schemes} DESTINATION share/scandroft/schemes)
install(FILES packaging/Scandroft.mxl DESTINATION share/scandroft)
install(DIRECTORY docs/help/ DESTINATION share/scandroft/help)
install(FILES packaging/scandroft.desktop DESTINATION share/applications)
install(FILES packaging/scandroft-mime.xml DESTINATION share/mime/packages RENAME scandroft.xml)
install(FILES packaging/scandroft.svg DESTINATION share/icons/hicolor/scalable/apps)
