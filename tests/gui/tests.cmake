# One Qt Test executable per tests/gui/*_test.cpp, run on the offscreen platform.
file(GLOB QUILLMAR_GUI_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*_test.cpp)
file(GLOB QUILLMAR_GUI_TEST_SUPPORT CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/gui_fixture.cpp)
foreach(source ${QUILLMAR_GUI_TESTS})
  get_filename_component(name ${source} NAME_WE)
  add_executable(${name} ${source} ${QUILLMAR_GUI_TEST_SUPPORT})
  target_link_libraries(${name} PRIVATE quillmar_gui quillmar_test_support Qt6::Test)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  target_compile_definitions(${name} PRIVATE QUILLMAR_DATA_DIR="${PROJECT_SOURCE_DIR}/data")
  add_dependencies(${name} quillmar_data)
  add_test(NAME gui_${name} COMMAND ${name})
  set_tests_properties(gui_${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endforeach()

# The program answers --help and --version without a window or a display.
add_test(NAME gui_program_version COMMAND quillmar --version)
set_tests_properties(gui_program_version PROPERTIES
  ENVIRONMENT "DISPLAY=;WAYLAND_DISPLAY=;QT_QPA_PLATFORM="
  PASS_REGULAR_EXPRESSION "^quillmar ${PROJECT_VERSION}\n$")
add_test(NAME gui_program_help COMMAND quillmar --help)
set_tests_properties(gui_program_help PROPERTIES
  ENVIRONMENT "DISPLAY=;WAYLAND_DISPLAY=;QT_QPA_PLATFORM="
  PASS_REGULAR_EXPRESSION "Usage: quillmar \\[--help\\] \\[--version\\] \\[--\\] \\[FILE...\\]")
add_test(NAME gui_program_no_display COMMAND quillmar -- a.mp3)
set_tests_properties(gui_program_no_display PROPERTIES
  ENVIRONMENT "DISPLAY=;WAYLAND_DISPLAY=;QT_QPA_PLATFORM="
  PASS_REGULAR_EXPRESSION "quillmar: no display to show the window on")
