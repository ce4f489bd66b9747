# Installs the build into a fresh prefix and checks that the program found
# through bin/ stands beside its settings files and runs.
set(prefix ${BUILD_DIR}/install-check)
file(REMOVE_RECURSE ${prefix})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} --component Unspecified
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()
foreach(f lib/quillmar/quillmar lib/quillmar/config.txt lib/quillmar/Move2.txt lib/quillmar/genrestr.txt
          lib/quillmar/genrenum.txt share/applications/quillmar.desktop
          share/icons/hicolor/scalable/apps/quillmar.svg)
  if(NOT EXISTS ${prefix}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
if(NOT IS_SYMLINK ${prefix}/bin/quillmar)
  message(FATAL_ERROR "bin/quillmar is not a link")
endif()
file(READ_SYMLINK ${prefix}/bin/quillmar target)
if(NOT target STREQUAL "../lib/quillmar/quillmar")
  message(FATAL_ERROR "bin/quillmar links to ${target}")
endif()
execute_process(COMMAND ${prefix}/bin/quillmar --version OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT out MATCHES "^quillmar [0-9]")
  message(FATAL_ERROR "installed program answered ${rc}: ${out}")
endif()
file(REMOVE_RECURSE ${prefix})
