# The Qt program. Its settings files stand beside it, in the build as when installed.
include(GNUInstallDirs)

# The binding without main(), so that the GUI tests can build the same windows.
# The headers are listed too: automoc finds the Q_OBJECT classes in them.
quillmar_layer(gui
  SOURCES
    binding.cpp binding.h
    fonts.cpp fonts.h
    form_view.cpp form_view.h
    import_window.cpp import_window.h
    key_codes.cpp key_codes.h
    late_icons.cpp late_icons.h
    main_window.cpp main_window.h
    qt_prompts.cpp qt_prompts.h
    qt_text.h
    track_list.cpp track_list.h
    window_place.cpp window_place.h
  DEPENDS quillmar_app quillmar_platform Qt6::Widgets)

add_executable(quillmar ${PROJECT_SOURCE_DIR}/src/gui/main.cpp)
target_link_libraries(quillmar PRIVATE quillmar_gui)
target_compile_definitions(quillmar PRIVATE QUILLMAR_VERSION="${PROJECT_VERSION}")
add_dependencies(quillmar quillmar_data)

set(QUILLMAR_INSTALL_HOME lib/quillmar)
install(TARGETS quillmar RUNTIME DESTINATION ${QUILLMAR_INSTALL_HOME})
install(FILES ${QUILLMAR_DATA_FILES} DESTINATION ${QUILLMAR_INSTALL_HOME})
# bin/quillmar links to the real program, whose folder holds the settings files.
file(RELATIVE_PATH QUILLMAR_BIN_TO_HOME /${CMAKE_INSTALL_BINDIR} /${QUILLMAR_INSTALL_HOME}/quillmar)
install(CODE "
  set(bindir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  file(MAKE_DIRECTORY \"\${bindir}\")
  file(REMOVE \"\${bindir}/quillmar\")
  file(CREATE_LINK \"${QUILLMAR_BIN_TO_HOME}\" \"\${bindir}/quillmar\" SYMBOLIC)
  message(STATUS \"Installing: \${bindir}/quillmar -> ${QUILLMAR_BIN_TO_HOME}\")
")
install(FILES ${PROJECT_SOURCE_DIR}/data/quillmar.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/data/quillmar.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
include(${CMAKE_CURRENT_LIST_DIR}/package.cmake)
