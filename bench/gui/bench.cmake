# Qt benchmarks (offscreen) and the bare window that start-up is timed against.
add_executable(quillmar_gui_bench ${CMAKE_CURRENT_LIST_DIR}/gui_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/../bench_support.cpp)
target_include_directories(quillmar_gui_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(quillmar_gui_bench PRIVATE quillmar_gui benchmark::benchmark)
add_dependencies(quillmar_gui_bench quillmar_data)

add_executable(quillmar_bare_window ${CMAKE_CURRENT_LIST_DIR}/bare_window.cpp)
target_link_libraries(quillmar_bare_window PRIVATE Qt6::Widgets)
