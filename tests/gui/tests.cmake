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
  set_tests_properties(gui_${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_STATE_HOME=${CMAKE_CURRENT_BINARY_DIR}/state/gui_${name}" TIMEOUT 300)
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
add_test(NAME gui_program_help_files COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR}
         -DPROGRAM=$<TARGET_FILE:quillmar> -P ${CMAKE_CURRENT_LIST_DIR}/help_check.cmake)
add_test(NAME gui_program_no_display COMMAND quillmar -- a.mp3)
set_tests_properties(gui_program_no_display PROPERTIES
  ENVIRONMENT "DISPLAY=;WAYLAND_DISPLAY=;QT_QPA_PLATFORM="
  PASS_REGULAR_EXPRESSION "quillmar: no display to show the window on")

# Once more on a real X server: X11 brings its own key bindings (Ctrl+U
# erases a line edit there), which the offscreen platform does not have.
find_program(QUILLMAR_XVFB_RUN xvfb-run)
if(QUILLMAR_XVFB_RUN AND TARGET window_test)
  add_test(NAME gui_window_test_x11 COMMAND ${QUILLMAR_XVFB_RUN} -a $<TARGET_FILE:window_test>)
  # libxkbcommon-x11 reads its keymap names with strndup past their end,
  # which strict string checks report inside the X11 platform's start-up.
  set_tests_properties(gui_window_test_x11 PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=xcb" TIMEOUT 300
    ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::strict_string_checks=0")
endif()

add_test(NAME gui_install COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR}
         -P ${CMAKE_CURRENT_LIST_DIR}/install_check.cmake)

find_program(QUILLMAR_DPKG_DEB dpkg-deb)
find_program(QUILLMAR_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(QUILLMAR_DPKG_DEB AND QUILLMAR_DPKG_SHLIBDEPS)
  add_test(NAME gui_package COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR} -DVERSION=${PROJECT_VERSION}
           -DSANITIZE=${QUILLMAR_SANITIZE} -P ${CMAKE_CURRENT_LIST_DIR}/package_check.cmake)
  set_tests_properties(gui_package PROPERTIES TIMEOUT 300)
endif()
find_program(QUILLMAR_APPSTREAMCLI appstreamcli)
if(QUILLMAR_APPSTREAMCLI)
  add_test(NAME gui_metainfo COMMAND ${QUILLMAR_APPSTREAMCLI} validate --no-net
           ${PROJECT_BINARY_DIR}/metainfo/${QUILLMAR_APPSTREAM_ID}.metainfo.xml)
endif()
find_program(QUILLMAR_DESKTOP_FILE_VALIDATE desktop-file-validate)
if(QUILLMAR_DESKTOP_FILE_VALIDATE)
  add_test(NAME gui_desktop_file COMMAND ${QUILLMAR_DESKTOP_FILE_VALIDATE} ${PROJECT_SOURCE_DIR}/data/quillmar.desktop)
endif()
