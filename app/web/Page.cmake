# The game's page: web/index.html, ricochet.js and ricochet.wasm, and ricochet.data with the
# content and the fonts, all in <build>/app/web, ready to be served as they are.
set(RICOCHET_PAGE_DIR ${CMAKE_CURRENT_BINARY_DIR}/web)
set(RICOCHET_FONT_DIR /usr/share/fonts/truetype/dejavu)
file(GLOB_RECURSE RICOCHET_PAGE_CONTENT CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/content/*.json
  ${PROJECT_SOURCE_DIR}/content/*.png)

add_executable(ricochet_page web/main.cpp)
target_link_libraries(ricochet_page PRIVATE app_core app_window)
set_target_properties(ricochet_page PROPERTIES
  OUTPUT_NAME ricochet
  SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${RICOCHET_PAGE_DIR}
  LINK_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/web/page.js;${RICOCHET_PAGE_CONTENT}")
target_link_options(ricochet_page PRIVATE
  "SHELL:--pre-js ${CMAKE_CURRENT_SOURCE_DIR}/web/page.js"
  -lidbfs.js
  -sEXPORTED_RUNTIME_METHODS=ccall
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/content@/content"
  "SHELL:--exclude-file ${PROJECT_SOURCE_DIR}/content/tools"
  "SHELL:--preload-file ${RICOCHET_FONT_DIR}/DejaVuSans.ttf@${RICOCHET_FONT_DIR}/DejaVuSans.ttf"
  "SHELL:--preload-file ${RICOCHET_FONT_DIR}/DejaVuSans-Bold.ttf@${RICOCHET_FONT_DIR}/DejaVuSans-Bold.ttf")
add_custom_command(TARGET ricochet_page POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_CURRENT_SOURCE_DIR}/web/index.html
    ${RICOCHET_PAGE_DIR}/index.html)
