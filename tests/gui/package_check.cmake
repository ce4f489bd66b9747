# Builds the Debian package of this build with CPack and checks its name,
# every path it installs, and its dependency line.
set(out ${BUILD_DIR}/package-check)
file(REMOVE_RECURSE ${out})
execute_process(COMMAND cpack -G DEB -B ${out} --config ${BUILD_DIR}/CPackConfig.cmake
                RESULT_VARIABLE rc OUTPUT_VARIABLE log ERROR_VARIABLE log)
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE arch OUTPUT_STRIP_TRAILING_WHITESPACE)
set(deb ${out}/quillmar_${VERSION}_${arch}.deb)
if(NOT rc EQUAL 0 OR NOT EXISTS ${deb})
  message(FATAL_ERROR "cpack gave ${rc}, no ${deb}:\n${log}")
endif()

execute_process(COMMAND dpkg-deb -c ${deb} OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
string(REGEX REPLACE "[^\n]* \\./" "/" paths "${listing}")  # keep the paths, and the links' targets
set(want "/usr/
/usr/bin/
/usr/bin/quillmar -> ../lib/quillmar/quillmar
/usr/bin/quillmar-cli -> ../lib/quillmar/quillmar-cli
/usr/lib/
/usr/lib/quillmar/
/usr/lib/quillmar/Move2.txt
/usr/lib/quillmar/config.txt
/usr/lib/quillmar/genrenum.txt
/usr/lib/quillmar/genrestr.txt
/usr/lib/quillmar/quillmar
/usr/lib/quillmar/quillmar-cli
/usr/lib/quillmar/quillmar-id3v2.so
/usr/share/
/usr/share/applications/
/usr/share/applications/quillmar.desktop
/usr/share/icons/
/usr/share/icons/hicolor/
/usr/share/icons/hicolor/scalable/
/usr/share/icons/hicolor/scalable/apps/
/usr/share/icons/hicolor/scalable/apps/quillmar.svg
/usr/share/man/
/usr/share/man/man1/
/usr/share/man/man1/quillmar-cli.1.gz
/usr/share/man/man1/quillmar.1.gz
/usr/share/metainfo/
/usr/share/metainfo/org.quillmar.quillmar.metainfo.xml
")
if(NOT paths STREQUAL want)
  message(FATAL_ERROR "the package holds:\n${paths}\nwanted:\n${want}")
endif()

foreach(field Package Version Architecture Depends)
  execute_process(COMMAND dpkg-deb -f ${deb} ${field} OUTPUT_VARIABLE ${field} OUTPUT_STRIP_TRAILING_WHITESPACE)
endforeach()
if(NOT Package STREQUAL "quillmar" OR NOT Version STREQUAL "${VERSION}" OR NOT Architecture STREQUAL "${arch}")
  message(FATAL_ERROR "control fields: ${Package} ${Version} ${Architecture}")
endif()
# The names of the dependencies, without versions. A sanitizer build links
# more (its run-time libraries, and libraries the linker would otherwise drop):
# there the names wanted need only be among them.
string(REGEX REPLACE " \\([^)]*\\)" "" names "${Depends}")
string(REPLACE ", " ";" names "${names}")
set(want_names fonts-ipafont-gothic fonts-ipafont-mincho libacl1 libattr1 libc6 libgcc-s1 libqt6core6 libqt6gui6
    libqt6widgets6 libstdc++6 libtag1v5)
if(SANITIZE)
  set(missing ${want_names})
  list(REMOVE_ITEM missing ${names})
  if(missing)
    message(FATAL_ERROR "Depends: ${Depends}\nwithout: ${missing}")
  endif()
elseif(NOT names STREQUAL want_names)
  message(FATAL_ERROR "Depends: ${Depends}\nwanted the packages: ${want_names}")
endif()
# Every library dependency carries the least version its symbols need.
if(NOT Depends MATCHES "libqt6widgets6 \\(>= 6\\.[0-9.]+\\)" OR NOT Depends MATCHES "libc6 \\(>= 2\\.[0-9]+\\)")
  message(FATAL_ERROR "Depends without versions: ${Depends}")
endif()
# The menu entry opens files and folders; the man page names this version.
execute_process(COMMAND dpkg-deb -x ${deb} ${out}/root RESULT_VARIABLE rc)
file(READ ${out}/root/usr/share/applications/quillmar.desktop entry)
string(FIND "${entry}" "\nMimeType=audio/mpeg;inode/directory;\n" mime)
string(FIND "${entry}" "\nExec=quillmar -- %F\n" exec)
if(mime EQUAL -1 OR exec EQUAL -1)
  message(FATAL_ERROR "quillmar.desktop:\n${entry}")
endif()
execute_process(COMMAND gzip -dc ${out}/root/usr/share/man/man1/quillmar.1.gz OUTPUT_VARIABLE man)
if(NOT man MATCHES "^\\.TH QUILLMAR 1 \"\" \"Quillmar ${VERSION}\"")
  message(FATAL_ERROR "man page: ${man}")
endif()
execute_process(COMMAND gzip -dc ${out}/root/usr/share/man/man1/quillmar-cli.1.gz OUTPUT_VARIABLE man)
if(NOT man MATCHES "^\\.TH QUILLMAR-CLI 1 \"\" \"Quillmar ${VERSION}\"")
  message(FATAL_ERROR "quillmar-cli man page: ${man}")
endif()
file(REMOVE_RECURSE ${out})
