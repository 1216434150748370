# The page a browser loads (docs/web.md): the game as tidewood.js + tidewood.wasm + tidewood.data
# (the content and the UI's fonts, cut down by scripts/web), beside the files of web/, in
# build/web/site. `tidewood_site` builds it all.
set(_site ${CMAKE_BINARY_DIR}/site)
set_target_properties(tidewood PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${_site})
file(GLOB_RECURSE _content CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
# Written as SHELL: so CMake does not fold the repeated --preload-file into one.
target_link_options(tidewood PRIVATE
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sENVIRONMENT=web -sEXIT_RUNTIME=0
  -sEXPORTED_RUNTIME_METHODS=[FS,IDBFS,ccall] -lidbfs.js
  # SDL's audio calls these from its JavaScript; emscripten's own SDL port asks for them the same
  # way. From a file: a $ on the command line does not survive CMake, Ninja and the shell.
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_CURRENT_LIST_DIR}/library_funcs.json
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  "SHELL:--preload-file ${TIDEWOOD_WEB_FONTS}/DejaVuSans.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
  "SHELL:--preload-file ${TIDEWOOD_WEB_FONTS}/DejaVuSans-Bold.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")
set_property(TARGET tidewood APPEND PROPERTY LINK_DEPENDS ${_content} ${CMAKE_CURRENT_LIST_DIR}/library_funcs.json
  ${TIDEWOOD_WEB_FONTS}/DejaVuSans.ttf ${TIDEWOOD_WEB_FONTS}/DejaVuSans-Bold.ttf)

file(GLOB _page CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/*.html ${CMAKE_SOURCE_DIR}/web/*.js
  ${CMAKE_SOURCE_DIR}/web/*.css ${CMAKE_SOURCE_DIR}/web/*.webmanifest ${CMAKE_SOURCE_DIR}/web/icons/*.png)
add_custom_target(tidewood_site ALL
  COMMAND ${CMAKE_COMMAND} -DSITE=${_site} -DWEB=${CMAKE_SOURCE_DIR}/web
    -P ${CMAKE_CURRENT_LIST_DIR}/site_files.cmake
  DEPENDS tidewood ${_page} ${CMAKE_CURRENT_LIST_DIR}/site_files.cmake
  COMMENT "The page's files, and the service worker's list of them")
