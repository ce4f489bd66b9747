# Installs the build into a fresh prefix and checks that the program found
# through bin/ stands beside its settings files and runs.
include(${CMAKE_CURRENT_LIST_DIR}/../install_check_support.cmake)
set(prefix ${BUILD_DIR}/install-check)
quillmar_install_fresh(${prefix})
quillmar_expect_installed(${prefix} lib/quillmar/quillmar lib/quillmar/config.txt lib/quillmar/Move2.txt
                          lib/quillmar/genrestr.txt lib/quillmar/genrenum.txt share/applications/quillmar.desktop
                          share/icons/hicolor/scalable/apps/quillmar.svg)
quillmar_expect_link(${prefix} bin/quillmar ../lib/quillmar/quillmar)
execute_process(COMMAND ${prefix}/bin/quillmar --version OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT out MATCHES "^quillmar [0-9]")
  message(FATAL_ERROR "installed program answered ${rc}: ${out}")
endif()
file(REMOVE_RECURSE ${prefix})
