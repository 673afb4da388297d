# The application itself: the GTK 3 + WebKitGTK window shell (src/window/gtk, the only
# code that includes GTK or WebKit), linked with the core and the page's asset table.

pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET gtk+-3.0 webkit2gtk-4.1)

file(GLOB WINDOW_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/window/gtk/*.cpp)
add_library(tarvelo_window STATIC ${WINDOW_SOURCES})
target_link_libraries(tarvelo_window PUBLIC tarvelo_core PkgConfig::WEBKIT)

add_executable(tarvelo-pro app/main.cpp)
target_link_libraries(tarvelo-pro PRIVATE tarvelo_window tarvelo_assets)

# The app's extension in the page's web process, which takes large answers out of
# shared blocks (src/window/gtk/answer_channel.h). WebKit loads every library of the
# folder the window names, web-extensions/ beside the executable (or, installed,
# lib/tarvelo-pro/web-extensions), so it holds only this.
pkg_check_modules(WEBKIT_EXTENSION REQUIRED IMPORTED_TARGET webkit2gtk-web-extension-4.1)
add_library(tarvelo-page MODULE ${CMAKE_SOURCE_DIR}/src/window/gtk/web_process/page_extension.cpp)
target_include_directories(tarvelo-page PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(tarvelo-page PRIVATE PkgConfig::WEBKIT_EXTENSION)
set_target_properties(tarvelo-page PROPERTIES
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/web-extensions
  CXX_VISIBILITY_PRESET hidden
  UNITY_BUILD OFF)
add_dependencies(tarvelo-pro tarvelo-page)
# WebKit's web process is not built with the sanitizers, and their runtime must come
# first in a process: the extension it loads is built without them.
if(TARVELO_SANITIZE)
  target_compile_options(tarvelo-page PRIVATE -fno-sanitize=all)
  target_link_options(tarvelo-page PRIVATE -fno-sanitize=all)
endif()
# Installed, the extension lives below the prefix in the package's library folder, and
# the app finds it from its own bin/ folder.
set(TARVELO_INSTALL_EXTENSION_DIR lib/tarvelo-pro/web-extensions)
target_compile_definitions(tarvelo_window PRIVATE TARVELO_INSTALLED_EXTENSIONS="../${TARVELO_INSTALL_EXTENSION_DIR}")
include(${CMAKE_SOURCE_DIR}/cmake/package.cmake)

# Benchmarks of the real window against a bare WebKitGTK window: a bare window program
# and a driver script, both run under Xvfb in a network namespace.
if(EXISTS ${CMAKE_SOURCE_DIR}/bench/window_gtk/bare_window.cpp)
  add_executable(bench_window_bare bench/window_gtk/bare_window.cpp)
  target_link_libraries(bench_window_bare PRIVATE PkgConfig::WEBKIT)
endif()
if(EXISTS ${CMAKE_SOURCE_DIR}/bench/window_gtk/asset_serving.cpp)
  find_package(benchmark REQUIRED)
  add_executable(bench_window_assets bench/window_gtk/asset_serving.cpp)
  target_link_libraries(bench_window_assets PRIVATE tarvelo_assets benchmark::benchmark)
endif()
