# The command-line front end: the core and the POSIX platform, no Qt.
include(GNUInstallDirs)
find_package(CLI11 REQUIRED)
find_package(nlohmann_json REQUIRED)

file(GLOB QUILLMAR_CLI_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/cli/*.cpp)
list(FILTER QUILLMAR_CLI_SOURCES EXCLUDE REGEX "/main\\.cpp$")
add_library(quillmar_cli STATIC ${QUILLMAR_CLI_SOURCES})
target_include_directories(quillmar_cli PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(quillmar_cli PUBLIC quillmar_platform PRIVATE CLI11::CLI11 nlohmann_json::nlohmann_json)
target_compile_definitions(quillmar_cli PRIVATE QUILLMAR_VERSION="${PROJECT_VERSION}")

add_executable(quillmar-cli ${PROJECT_SOURCE_DIR}/src/cli/main.cpp)
target_link_libraries(quillmar-cli PRIVATE quillmar_cli)
add_dependencies(quillmar-cli quillmar_data)
if(NOT QUILLMAR_SANITIZE AND NOT QUILLMAR_FUZZ)
  # A run over one file is mostly start-up, and most of that is the dynamic
  # loader binding the C++ runtime: linked statically, the program starts in
  # about half the time. The codec is tables, so no iconv module is loaded;
  # the frame index keeps a thrown usage error cheap.
  target_link_options(quillmar-cli PRIVATE -static -Wl,--eh-frame-hdr)
endif()

# Beside the window's program, so that both read the same settings files;
# bin/quillmar-cli links to it.
set(QUILLMAR_INSTALL_HOME lib/quillmar)
install(TARGETS quillmar-cli RUNTIME DESTINATION ${QUILLMAR_INSTALL_HOME})
if(NOT QUILLMAR_GUI)
  install(FILES ${QUILLMAR_DATA_FILES} DESTINATION ${QUILLMAR_INSTALL_HOME})
endif()
file(RELATIVE_PATH QUILLMAR_BIN_TO_CLI /${CMAKE_INSTALL_BINDIR} /${QUILLMAR_INSTALL_HOME}/quillmar-cli)
install(CODE "
  set(bindir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  file(MAKE_DIRECTORY \"\${bindir}\")
  file(REMOVE \"\${bindir}/quillmar-cli\")
  file(CREATE_LINK \"${QUILLMAR_BIN_TO_CLI}\" \"\${bindir}/quillmar-cli\" SYMBOLIC)
  message(STATUS \"Installing: \${bindir}/quillmar-cli -> ${QUILLMAR_BIN_TO_CLI}\")
")
