# The installed app and its Debian package: `cmake --install` lays out bin/tarvelo-pro,
# the page's extension in the package's library folder, the desktop entry, the hicolor
# icons and the AppStream metainfo; CPack's DEB generator packs them
# (cpack --config CPackConfig.cmake in the build folder, or the `package` target).
# tarvelo-host and the test programs are development tools and stay out.

# The identifier names the desktop entry, the icons and the metainfo; app_info.h is its
# one source (the encrypted store's folder has the same name).
file(STRINGS ${CMAKE_SOURCE_DIR}/src/base/app_info.h TARVELO_APP_INFO REGEX "constexpr char const\\* [a-z_]+ = \"")
foreach(line ${TARVELO_APP_INFO})
  string(REGEX MATCH "char const\\* ([a-z_]+) = \"([^\"]*)\"" _ "${line}")
  set(TARVELO_APP_INFO_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
endforeach()
set(TARVELO_APP_ID ${TARVELO_APP_INFO_identifier})
set(TARVELO_PRODUCT_NAME ${TARVELO_APP_INFO_product_name})
set(TARVELO_DESCRIPTION ${TARVELO_APP_INFO_description})
set(TARVELO_MAKER ${TARVELO_APP_INFO_maker})
if(NOT TARVELO_APP_ID OR NOT TARVELO_PRODUCT_NAME)
  message(FATAL_ERROR "src/base/app_info.h: identifier or product name not found")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/base/app_info.h)

# The day the version was released, for the changelog and the metainfo: set it together
# with the version in web/package.json.
set(TARVELO_RELEASE_DATE 2026-12-17)
string(SUBSTRING ${TARVELO_RELEASE_DATE} 0 4 TARVELO_RELEASE_YEAR)
set(TARVELO_PACKAGER "Tarvelo <support@tarvelo.app>")

set(packaging ${CMAKE_SOURCE_DIR}/packaging)
set(staged ${CMAKE_BINARY_DIR}/packaging)
configure_file(${packaging}/tarvelo-pro.desktop.in ${staged}/${TARVELO_APP_ID}.desktop @ONLY)
configure_file(${packaging}/tarvelo-pro.metainfo.xml.in ${staged}/${TARVELO_APP_ID}.metainfo.xml @ONLY)
configure_file(${packaging}/copyright.in ${staged}/copyright @ONLY)
# The changelog's date in the form Debian's changelog wants (RFC 5322).
execute_process(COMMAND date -u -R -d "${TARVELO_RELEASE_DATE}" OUTPUT_VARIABLE TARVELO_RELEASE_DAY OUTPUT_STRIP_TRAILING_WHITESPACE)
configure_file(${packaging}/changelog.in ${staged}/changelog @ONLY)
configure_file(${packaging}/tarvelo-pro.1.in ${staged}/tarvelo-pro.1 @ONLY)
# Debian keeps the changelog and manual pages compressed, without a time stamp in the
# gzip header.
foreach(text changelog tarvelo-pro.1)
  add_custom_command(OUTPUT ${staged}/${text}.gz
    COMMAND gzip -9nc ${staged}/${text} > ${staged}/${text}.gz
    DEPENDS ${staged}/${text} VERBATIM)
  list(APPEND TARVELO_COMPRESSED ${staged}/${text}.gz)
endforeach()
add_custom_target(tarvelo_package_files ALL DEPENDS ${TARVELO_COMPRESSED})

install(TARGETS tarvelo-pro RUNTIME DESTINATION bin)
install(TARGETS tarvelo-page LIBRARY DESTINATION ${TARVELO_INSTALL_EXTENSION_DIR}
  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(FILES ${staged}/${TARVELO_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${staged}/${TARVELO_APP_ID}.metainfo.xml DESTINATION share/metainfo)
# The bundle icons drawn by tools/pictures; the @2x picture of 128 x 128 is 256 x 256.
foreach(icon 32x32:32x32 128x128:128x128 128x128@2x:256x256)
  string(REPLACE ":" ";" icon ${icon})
  list(GET icon 0 file)
  list(GET icon 1 size)
  install(FILES ${packaging}/icons/${file}.png DESTINATION share/icons/hicolor/${size}/apps
    RENAME ${TARVELO_APP_ID}.png)
endforeach()
install(FILES ${staged}/tarvelo-pro.1.gz DESTINATION share/man/man1)
install(FILES ${staged}/copyright ${staged}/changelog.gz DESTINATION share/doc/tarvelo-pro)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvelo-pro)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR ${TARVELO_MAKER})
set(CPACK_PACKAGE_CONTACT ${TARVELO_PACKAGER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Multi-NAS manager for Synology devices")
set(CPACK_PACKAGE_DESCRIPTION "${TARVELO_PRODUCT_NAME} manages Synology NAS devices through the DSM Web
API from one desktop window: files, media libraries, photos, logs, users,
packages and containers of several devices.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Libraries the binaries link are found by dpkg-shlibdeps; GStreamer's plugins and
# Mesa's drivers are loaded at run time (playback and the web view's drawing), so they
# are named here, as tools/setup.sh installs them for the build tree.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-libav, gstreamer1.0-gl, libgl1-mesa-dri")
include(CPack)
