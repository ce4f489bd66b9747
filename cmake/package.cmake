# The man page, the AppStream metadata and the Debian package
# (`cpack -G DEB` in the build folder; scripts/package does it all).
set(QUILLMAR_RELEASE_DATE 2026-12-22)  # of PROJECT_VERSION, for the AppStream release entry
set(QUILLMAR_APPSTREAM_ID org.quillmar.quillmar)

# Debian keeps man pages compressed, without a time stamp in the gzip header.
set(QUILLMAR_MAN_PAGES)
foreach(page quillmar.1 quillmar-cli.1)
  configure_file(${PROJECT_SOURCE_DIR}/data/${page} ${CMAKE_BINARY_DIR}/man/${page} @ONLY)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/${page}.gz
    COMMAND gzip -9nkf ${CMAKE_BINARY_DIR}/man/${page}
    DEPENDS ${CMAKE_BINARY_DIR}/man/${page})
  list(APPEND QUILLMAR_MAN_PAGES ${CMAKE_BINARY_DIR}/man/${page}.gz)
endforeach()
add_custom_target(quillmar_man ALL DEPENDS ${QUILLMAR_MAN_PAGES})
install(FILES ${QUILLMAR_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

configure_file(${PROJECT_SOURCE_DIR}/data/${QUILLMAR_APPSTREAM_ID}.metainfo.xml
               ${CMAKE_BINARY_DIR}/metainfo/${QUILLMAR_APPSTREAM_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/metainfo/${QUILLMAR_APPSTREAM_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillmar)
set(CPACK_PACKAGE_VENDOR Quillmar)
set(CPACK_PACKAGE_CONTACT "Quillmar maintainers <maintainers@users.noreply.c-seed-f231e0ac.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "ID3v1 tag editor that renames and moves MP3 files")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Quillmar tidies a collection of MP3 files one track at a time: it shows the
ID3v1 tag of the selected file (Japanese texts in code page 932, counted by
bytes), writes it back on Enter, renames the file after one of five naming
options, moves it into a destination folder and goes on to the next track.
Titles can be taken from a text file, and an MP3 file can be converted into
a RIFF MP3 file.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # quillmar_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from dpkg-shlibdeps; the fonts the window is laid out for
# are no library and are named here, and so are the two libraries a copy
# loads when it first needs them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, fonts-ipafont-mincho, libacl1, libattr1")
set(CPACK_STRIP_FILES ON)
include(CPack)
