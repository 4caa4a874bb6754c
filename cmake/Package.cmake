# A Debian package of the `cmake --install` tree (packaging/deb.sh). The
# desktop database, the MIME database and the icon cache are refreshed by
# the triggers of their own packages.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME scandroft)
set(CPACK_PACKAGE_VENDOR "Scandroft")
set(CPACK_PACKAGE_CONTACT "Scandroft developers <scandroft@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "Search and replace in many files with regular expressions, text or bytes")
set(CPACK_PACKAGE_DESCRIPTION
  "Scandroft searches many files at once with regular expressions, literal text or\n\
hexadecimal bytes, and acts on what it finds: shows, replaces, collects, lists,\n\
copies, moves or deletes. It keeps backups and undoes any executed action later.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# Library dependencies as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The platform plug-in Qt needs for a window.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# Browsing network servers and reading their shares goes through GVFS.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "desktop-file-utils, shared-mime-info, xdg-utils, gvfs-backends, gvfs-fuse")
set(CPACK_OUTPUT_FILE_PREFIX ${PROJECT_BINARY_DIR}/packages)
include(CPack)
