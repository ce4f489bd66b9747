# The built program under its own X server, driven by real input events:
# one ctest entry per tests/outside_in/test_*.py, each on a display of its own.
find_package(Python3 COMPONENTS Interpreter)
find_program(QUILLMAR_XVFB Xvfb)
find_program(QUILLMAR_XDOTOOL xdotool)
find_program(QUILLMAR_OPENBOX openbox)
find_program(QUILLMAR_XMODMAP xmodmap)
find_program(QUILLMAR_XPROP xprop)
if(Python3_Interpreter_FOUND AND QUILLMAR_XVFB AND QUILLMAR_XDOTOOL AND QUILLMAR_OPENBOX AND QUILLMAR_XMODMAP
   AND QUILLMAR_XPROP)
  file(GLOB QUILLMAR_OUTSIDE_IN_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/test_*.py)
  foreach(script ${QUILLMAR_OUTSIDE_IN_TESTS})
    get_filename_component(module ${script} NAME_WE)
    string(REGEX REPLACE "^test_" "" name ${module})
    add_test(NAME outside_in_${name} COMMAND ${Python3_EXECUTABLE} -m unittest -v ${module}
             WORKING_DIRECTORY ${CMAKE_CURRENT_LIST_DIR})
    # libxkbcommon-x11 reads its keymap names with strndup past their end,
    # which strict string checks report inside the X11 platform's start-up.
    set_tests_properties(outside_in_${name} PROPERTIES TIMEOUT 300
      ENVIRONMENT "QUILLMAR_BIN=$<TARGET_FILE:quillmar>;PYTHONDONTWRITEBYTECODE=1"
      ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::strict_string_checks=0")
  endforeach()
else()
  message(WARNING "Outside-in tests left out: they need python3, Xvfb, xdotool, openbox, xmodmap and xprop")
endif()
