# quillmar --help names the file each setting is read from: the user's own
# copy where there is one, else the one beside the program.
set(config ${BUILD_DIR}/help-check)
file(REMOVE_RECURSE ${config})
file(MAKE_DIRECTORY ${config}/quillmar)
file(WRITE ${config}/quillmar/Move2.txt "/mine\r\n")
file(MAKE_DIRECTORY ${config}/quillmar/config.txt)
execute_process(COMMAND ${CMAKE_COMMAND} -E env XDG_CONFIG_HOME=${config} DISPLAY= WAYLAND_DISPLAY=
                ${PROGRAM} --help OUTPUT_VARIABLE out RESULT_VARIABLE rc)
get_filename_component(home ${PROGRAM} DIRECTORY)
set(want "own folder. Read now:
  genrestr.txt  ${home}/genrestr.txt
  genrenum.txt  ${home}/genrenum.txt
  Move2.txt     ${config}/quillmar/Move2.txt
  config.txt    ${config}/quillmar/config.txt
")
string(FIND "${out}" "${want}" at)
if(NOT rc EQUAL 0 OR at EQUAL -1 OR NOT out MATCHES "\\$XDG_CONFIG_HOME/quillmar/ \\(when unset, ~/.config/quillmar/\\)")
  message(FATAL_ERROR "quillmar --help answered ${rc}:\n${out}\nwanted to end in:\n${want}")
endif()
string(LENGTH "${out}" n)
string(LENGTH "${want}" m)
math(EXPR tail "${n} - ${m}")
if(NOT at EQUAL tail)
  message(FATAL_ERROR "quillmar --help does not end with the files:\n${out}")
endif()
file(REMOVE_RECURSE ${config})
