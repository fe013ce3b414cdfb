# The Qt program `salvek` (build/<config>/salvek) and the Qt test executable for tests/native/qt_*_test.cpp.
#
# The Qt backend (src/shell/qt/) is the static library `salvek_qt`, so the Qt tests link the same code the
# program runs; the entry and start-up (src/program) and the embedded page set go into the program.
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets Network DBus WebEngineCore WebEngineWidgets WebChannel)

set(SALVEK_QT_LIB_SOURCES ${SALVEK_QT_SOURCES})
list(FILTER SALVEK_QT_LIB_SOURCES EXCLUDE REGEX "/src/program/")
set(SALVEK_ENTRY_SOURCES ${SALVEK_QT_SOURCES})
list(FILTER SALVEK_ENTRY_SOURCES INCLUDE REGEX "/src/program/")

file(GLOB_RECURSE SALVEK_QT_HEADERS CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/shell/qt/*.h")

add_library(salvek_qt STATIC ${SALVEK_QT_LIB_SOURCES} ${SALVEK_QT_HEADERS})
salvek_strict_warnings(salvek_qt)
set_target_properties(salvek_qt PROPERTIES AUTOMOC ON)
target_link_libraries(salvek_qt PUBLIC salvek_core
  Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Network Qt6::DBus
  Qt6::WebEngineCore Qt6::WebEngineWidgets Qt6::WebChannel)
# X11 window state the Qt flags do not cover (no taskbar button for the widget windows).
pkg_check_modules(XCB IMPORTED_TARGET xcb)
if(XCB_FOUND)
  target_link_libraries(salvek_qt PUBLIC PkgConfig::XCB)
  target_compile_definitions(salvek_qt PRIVATE SALVEK_HAVE_XCB=1)
endif()
qt_add_resources(salvek_qt salvek_bridge_resources
  PREFIX "/salvek"
  BASE "${CMAKE_SOURCE_DIR}/src/shell/qt"
  FILES "${CMAKE_SOURCE_DIR}/src/shell/qt/salvek_bridge.js")

add_executable(salvek ${SALVEK_ENTRY_SOURCES})
salvek_strict_warnings(salvek)
target_link_libraries(salvek PRIVATE salvek_qt salvek_assets)
set_target_properties(salvek PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}")

# The engine's helper processes run this small program instead of the engine's own: the same process
# main, with a handler that gives back their start-up's code pages when the host asks. The host points
# the engine at it when it sits beside the program.
add_executable(salvek-engine "${CMAKE_SOURCE_DIR}/src/engine/main.cpp" "${CMAKE_SOURCE_DIR}/src/shell/linux/file_pages.cpp"
  "${CMAKE_SOURCE_DIR}/src/shell/linux/large_blocks.cpp")
salvek_strict_warnings(salvek-engine)
target_include_directories(salvek-engine PRIVATE "${CMAKE_SOURCE_DIR}/src")
target_link_libraries(salvek-engine PRIVATE Qt6::Core Qt6::WebEngineCore)
# Only the engine library itself: the rest of Qt's link interface would be loaded into every helper.
target_link_options(salvek-engine PRIVATE "LINKER:--as-needed")
set_target_properties(salvek-engine PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}")
add_dependencies(salvek salvek-engine)

if(SALVEK_BUILD_TESTS)
  file(GLOB SALVEK_QT_TEST_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/native/qt_*_test.cpp")
  if(SALVEK_QT_TEST_SOURCES)
    find_package(GTest REQUIRED)
    add_executable(salvek_qt_tests ${SALVEK_QT_TEST_SOURCES} "${CMAKE_SOURCE_DIR}/tests/native/qt_test_main.cpp")
    salvek_strict_warnings(salvek_qt_tests)
    set_target_properties(salvek_qt_tests PROPERTIES AUTOMOC ON)
    # qt_test_main.cpp creates the one QApplication (offscreen) before the tests run.
    target_link_libraries(salvek_qt_tests PRIVATE salvek_qt GTest::gtest GTest::gmock)
    include(GoogleTest)
    # Offscreen platform: no X server needed; one process per test keeps QApplication state apart.
    gtest_discover_tests(salvek_qt_tests DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS native)
  endif()
endif()
