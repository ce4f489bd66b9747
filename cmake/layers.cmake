# One static library per folder of src/. A library sees the headers of its own
# folder and of the libraries it links, nothing else: each folder is reached
# through a view of its own (build/layers/<folder>/<folder> -> src/<folder>),
# so a folder that includes one above it does not compile.
#
#   quillmar_layer(<folder> SOURCES <files relative to src/<folder>>... DEPENDS <libraries>...)
# makes the target quillmar_<folder>.
function(quillmar_layer folder)
  cmake_parse_arguments(PARSE_ARGV 1 L "" "" "SOURCES;DEPENDS")
  set(view ${CMAKE_BINARY_DIR}/layers/${folder})
  file(MAKE_DIRECTORY ${view})
  if(NOT EXISTS ${view}/${folder})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${view}/${folder} SYMBOLIC)
  endif()
  set(sources)
  foreach(source ${L_SOURCES})
    if(NOT IS_ABSOLUTE ${source})
      set(source ${PROJECT_SOURCE_DIR}/src/${folder}/${source})
    endif()
    list(APPEND sources ${source})
  endforeach()
  add_library(quillmar_${folder} STATIC ${sources})
  target_include_directories(quillmar_${folder} PUBLIC ${view})
  target_link_libraries(quillmar_${folder} PUBLIC ${L_DEPENDS})
endfunction()
