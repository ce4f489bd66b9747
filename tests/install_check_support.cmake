# What the install checks share, for cmake -P scripts: a fresh install into a
# prefix, the files it must hold, and the links in bin/.

# Installs the build in BUILD_DIR into a fresh `prefix`.
function(quillmar_install_fresh prefix)
  file(REMOVE_RECURSE ${prefix})
  execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} --component Unspecified
                  RESULT_VARIABLE rc OUTPUT_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${rc}")
  endif()
endfunction()

# Fails unless every file named after `prefix` is installed below it.
function(quillmar_expect_installed prefix)
  foreach(f ${ARGN})
    if(NOT EXISTS ${prefix}/${f})
      message(FATAL_ERROR "not installed: ${f}")
    endif()
  endforeach()
endfunction()

# Fails unless `prefix`/`link` is a symbolic link to `target`.
function(quillmar_expect_link prefix link target)
  if(NOT IS_SYMLINK ${prefix}/${link})
    message(FATAL_ERROR "${link} is not a link")
  endif()
  file(READ_SYMLINK ${prefix}/${link} found)
  if(NOT found STREQUAL target)
    message(FATAL_ERROR "${link} links to ${found}")
  endif()
endfunction()
