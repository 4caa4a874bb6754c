# `cmake --install`: both programs and the modules they load on demand
# (the window, PDF, zip and crypto) in one folder (each looks for the
# others beside itself), linked from bin/; the shipped schemes, help
# pages, desktop entry, MIME package and icon under share/.
set(SCANDROFT_LIB_DIR lib/scandroft)
install(TARGETS Scandroft ScandroftUndoManager RUNTIME DESTINATION ${SCANDROFT_LIB_DIR})
install(TARGETS scandroft_window scandroft_pdf scandroft_zip scandroft_crypto
  LIBRARY DESTINATION ${SCANDROFT_LIB_DIR})
install(CODE "
  set(prefix \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  file(MAKE_DIRECTORY \"\${prefix}/bin\")
  foreach(program Scandroft ScandroftUndoManager)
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
