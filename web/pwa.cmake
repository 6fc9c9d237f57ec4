# What makes the browser build an app a phone can install and play offline: the manifest, the
# service worker and the icons, which the desktop build's orbivale-icons paints at build time
# (web/build makes it and names it in ORBIVALE_ICON_TOOL), all put beside the page. Included by
# app/web/CMakeLists.txt.
set(ORBIVALE_WEB_ICON_SIZES 32 180 192 512)
set(ORBIVALE_ICON_TOOL "" CACHE FILEPATH "The icon painter of a build for this machine")
if(NOT EXISTS "${ORBIVALE_ICON_TOOL}")
  message(FATAL_ERROR "ORBIVALE_ICON_TOOL must name orbivale-icons of a build for this machine")
endif()
set(ORBIVALE_WEB_ICONS)
foreach(size IN LISTS ORBIVALE_WEB_ICON_SIZES)
  list(APPEND ORBIVALE_WEB_ICONS ${CMAKE_BINARY_DIR}/web/icon-${size}.png)
endforeach()
add_custom_command(OUTPUT ${ORBIVALE_WEB_ICONS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/web
  COMMAND ${ORBIVALE_ICON_TOOL} ${CMAKE_BINARY_DIR}/web ${ORBIVALE_WEB_ICON_SIZES}
  DEPENDS ${ORBIVALE_ICON_TOOL}
  COMMENT "Painting the icons"
  VERBATIM)
set(ORBIVALE_WEB_APP_FILES)
foreach(file manifest.webmanifest sw.js)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/web/${file}
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/web/${file} ${CMAKE_BINARY_DIR}/web/${file}
    DEPENDS ${PROJECT_SOURCE_DIR}/web/${file}
    VERBATIM)
  list(APPEND ORBIVALE_WEB_APP_FILES ${CMAKE_BINARY_DIR}/web/${file})
endforeach()
add_custom_target(orbivale_web_app DEPENDS ${ORBIVALE_WEB_ICONS} ${ORBIVALE_WEB_APP_FILES})
add_dependencies(orbivale_web orbivale_web_app)
