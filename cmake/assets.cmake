# The asset table: a build-time generator packs a folder of front-end files into a C++
# source (brotli-compressed bytes under a perfect hash).
#
# - asset-pack: the generator.
# - tarvelo_fixture_assets: the table of tests/unit/window/fixture_page, which the
#   context tests read (built in every configuration, without node).
# - tarvelo_assets (only with TARVELO_WINDOW): the page's table, from TARVELO_WEB_DIST
#   when set, else from web/dist built by `npm run build` whenever the web sources change.

add_executable(asset-pack tools/asset_pack/main.cpp src/window/perfect_hash.cpp)
target_include_directories(asset-pack PRIVATE src)
target_link_libraries(asset-pack PRIVATE PkgConfig::BROTLI OpenSSL::Crypto)

set(TARVELO_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)

# tarvelo_pack_assets(<target> <function> <folder> DEPENDS <files or targets...>)
function(tarvelo_pack_assets target function folder)
  cmake_parse_arguments(PACK "" "" "DEPENDS" ${ARGN})
  set(output ${TARVELO_GENERATED_DIR}/${target}.cpp)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TARVELO_GENERATED_DIR}
    COMMAND asset-pack ${folder} ${output} ${function}
    DEPENDS asset-pack ${PACK_DEPENDS}
    COMMENT "Packing the assets of ${folder}"
    VERBATIM)
  add_library(${target} STATIC ${output})
  target_link_libraries(${target} PUBLIC tarvelo_core)
endfunction()

set(TARVELO_FIXTURE_PAGE ${CMAKE_SOURCE_DIR}/tests/unit/window/fixture_page)
file(GLOB_RECURSE fixture_files CONFIGURE_DEPENDS ${TARVELO_FIXTURE_PAGE}/*)
tarvelo_pack_assets(tarvelo_fixture_assets tarvelo::fixture_asset_table ${TARVELO_FIXTURE_PAGE} DEPENDS ${fixture_files})

# The window and app tests read the fixture table; their programs are made after this file.
function(tarvelo_link_fixture_assets)
  foreach(test test_window test_app)
    if(TARGET ${test})
      target_link_libraries(${test} PRIVATE tarvelo_fixture_assets)
      target_compile_definitions(${test} PRIVATE TARVELO_FIXTURE_PAGE="${TARVELO_FIXTURE_PAGE}")
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL tarvelo_link_fixture_assets)

if(TARVELO_WINDOW)
  set(TARVELO_WEB_DIST "" CACHE PATH "Serve this built front-end folder instead of building web/")
  if(TARVELO_WEB_DIST)
    get_filename_component(dist ${TARVELO_WEB_DIST} ABSOLUTE)
    file(GLOB_RECURSE dist_files CONFIGURE_DEPENDS ${dist}/*)
    tarvelo_pack_assets(tarvelo_assets tarvelo::embedded_asset_table ${dist} DEPENDS ${dist_files})
  elseif(EXISTS ${CMAKE_SOURCE_DIR}/web/package.json)
    find_program(NPM npm REQUIRED)
    set(web ${CMAKE_SOURCE_DIR}/web)
    file(GLOB_RECURSE web_sources CONFIGURE_DEPENDS ${web}/src/* ${web}/public/*)
    foreach(file index.html package.json package-lock.json vite.config.ts tsconfig.json)
      if(EXISTS ${web}/${file})
        list(APPEND web_sources ${web}/${file})
      endif()
    endforeach()
    set(stamp ${TARVELO_GENERATED_DIR}/web-dist.stamp)
    add_custom_command(
      OUTPUT ${stamp}
      COMMAND ${NPM} --prefix ${web} run build --silent
      COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
      DEPENDS ${web_sources}
      COMMENT "Building the page (npm run build)"
      VERBATIM)
    tarvelo_pack_assets(tarvelo_assets tarvelo::embedded_asset_table ${web}/dist DEPENDS ${stamp})
  else()
    message(STATUS "web/ has no package.json yet: the app serves the fixture page")
    tarvelo_pack_assets(tarvelo_assets tarvelo::embedded_asset_table ${TARVELO_FIXTURE_PAGE} DEPENDS ${fixture_files})
  endif()
endif()
