# Installs the build into a fresh prefix and checks that bin/quillmar-cli
# runs the program that stands beside the settings files.
include(${CMAKE_CURRENT_LIST_DIR}/../install_check_support.cmake)
set(prefix ${BUILD_DIR}/install-check-cli)
quillmar_install_fresh(${prefix})
quillmar_expect_installed(${prefix} lib/quillmar/quillmar-cli lib/quillmar/quillmar-id3v2.so lib/quillmar/genrestr.txt
                          lib/quillmar/genrenum.txt)
quillmar_expect_link(${prefix} bin/quillmar-cli ../lib/quillmar/quillmar-cli)
# A block with genre 13, which the shipped genre files name "Pop".
string(REPEAT " " 125 spaces)
file(WRITE ${prefix}/t.mp3 "0123456789TAG${spaces}")
execute_process(COMMAND ${prefix}/bin/quillmar-cli set --genre 13 ${prefix}/t.mp3 RESULT_VARIABLE rc)
execute_process(COMMAND ${prefix}/bin/quillmar-cli show --json ${prefix}/t.mp3 OUTPUT_VARIABLE out RESULT_VARIABLE rc2)
if(NOT rc EQUAL 0 OR NOT rc2 EQUAL 0 OR NOT out MATCHES "\"genre\":{\"byte\":13,\"name\":\"Pop\"}")
  message(FATAL_ERROR "installed quillmar-cli answered ${rc}/${rc2}: ${out}")
endif()
# The installed program finds its ID3v2 module: an ID3v2 tag written, then read back.
execute_process(COMMAND ${prefix}/bin/quillmar-cli set --title Dawn --id3v2 ${prefix}/t.mp3 RESULT_VARIABLE rc)
execute_process(COMMAND ${prefix}/bin/quillmar-cli show --json ${prefix}/t.mp3 OUTPUT_VARIABLE out ERROR_VARIABLE err
                RESULT_VARIABLE rc2)
if(NOT rc EQUAL 0 OR NOT rc2 EQUAL 0 OR NOT out MATCHES "\"id3v2\":{[^}]*\"title\":{\"text\":\"Dawn\"")
  message(FATAL_ERROR "installed quillmar-cli with --id3v2 answered ${rc}/${rc2}: ${out}${err}")
endif()
file(REMOVE_RECURSE ${prefix})
