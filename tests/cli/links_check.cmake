# quillmar-cli starts without TagLib and, but in a sanitizer build, without
# the shared C++ library: each run would pay for loading them before its work.
execute_process(COMMAND readelf -d ${PROGRAM} OUTPUT_VARIABLE dynamic RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "readelf -d ${PROGRAM} gave ${rc}")
endif()
string(REGEX MATCHALL "Shared library: \\[[^]]+\\]" needed "${dynamic}")
if(needed MATCHES "libtag")
  message(FATAL_ERROR "quillmar-cli loads TagLib at its start: ${needed}")
endif()
if(NOT SANITIZE AND needed MATCHES "libstdc\\+\\+")
  message(FATAL_ERROR "quillmar-cli loads the shared C++ library at its start: ${needed}")
endif()
