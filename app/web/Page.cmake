# The game's page: web/index.html, ricochet.js and ricochet.wasm, and ricochet.data with the
# content and the fonts (at the paths the renderer reads on the desktop), all in
# <build>/app/web, ready to be served as they are.
set(RICOCHET_PAGE_DIR ${CMAKE_CURRENT_BINARY_DIR}/web)
set(RICOCHET_FONT_DIR /usr/share/fonts/truetype/dejavu)
file(GLOB_RECURSE RICOCHET_PAGE_CONTENT CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/content/*.json
  ${PROJECT_SOURCE_DIR}/content/*.png ${PROJECT_SOURCE_DIR}/content/*.wav)

# The fonts cut down to the letters a page can show (Latin, punctuation, currency, arrows and
# common symbols): a quarter of the download otherwise. The game's own texts are ASCII.
find_program(RICOCHET_SYSTEM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
execute_process(COMMAND ${RICOCHET_SYSTEM_PYTHON} -c "import fontTools.subset"
  RESULT_VARIABLE RICOCHET_FONTTOOLS_MISSING OUTPUT_QUIET ERROR_QUIET)
if(RICOCHET_FONTTOOLS_MISSING)
  message(FATAL_ERROR "The page's fonts need Debian's python3-fonttools (scripts/setup-web installs it)")
endif()
set(RICOCHET_PAGE_FONTS)
foreach(face DejaVuSans DejaVuSans-Bold)
  set(subset ${CMAKE_CURRENT_BINARY_DIR}/fonts/${face}.ttf)
  add_custom_command(OUTPUT ${subset}
    COMMAND ${RICOCHET_SYSTEM_PYTHON} -m fontTools.subset ${RICOCHET_FONT_DIR}/${face}.ttf
      --unicodes=U+0020-007E,U+00A0-017F,U+2000-206F,U+20A0-20CF,U+2190-21FF,U+25A0-26FF
      --layout-features=* --legacy-kern --output-file=${subset}
    DEPENDS ${RICOCHET_FONT_DIR}/${face}.ttf
    COMMENT "Cutting ${face} down to the page's letters")
  list(APPEND RICOCHET_PAGE_FONTS ${subset})
endforeach()
add_custom_target(ricochet_page_fonts DEPENDS ${RICOCHET_PAGE_FONTS})

add_executable(ricochet_page web/main.cpp)
add_dependencies(ricochet_page ricochet_page_fonts)
target_link_libraries(ricochet_page PRIVATE app_core app_window)
set_target_properties(ricochet_page PROPERTIES
  OUTPUT_NAME ricochet
  SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${RICOCHET_PAGE_DIR}
  LINK_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/web/page.js;${RICOCHET_PAGE_CONTENT};${RICOCHET_PAGE_FONTS}")
target_link_options(ricochet_page PRIVATE
  "SHELL:--pre-js ${CMAKE_CURRENT_SOURCE_DIR}/web/page.js"
  -lidbfs.js
  -sEXPORTED_RUNTIME_METHODS=ccall
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/content@/content"
  "SHELL:--exclude-file ${PROJECT_SOURCE_DIR}/content/tools"
  "SHELL:--preload-file ${CMAKE_CURRENT_BINARY_DIR}/fonts/DejaVuSans.ttf@${RICOCHET_FONT_DIR}/DejaVuSans.ttf"
  "SHELL:--preload-file ${CMAKE_CURRENT_BINARY_DIR}/fonts/DejaVuSans-Bold.ttf@${RICOCHET_FONT_DIR}/DejaVuSans-Bold.ttf")
# Beside each file its gzip copy, which the GM service sends to browsers that take gzip (a
# third of the bytes); -n leaves the name and time out, so a build gives the same bytes.
find_program(RICOCHET_GZIP gzip REQUIRED)
add_custom_command(TARGET ricochet_page POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_CURRENT_SOURCE_DIR}/web/index.html
    ${RICOCHET_PAGE_DIR}/index.html
  COMMAND ${RICOCHET_GZIP} -9 -n -k -f ${RICOCHET_PAGE_DIR}/index.html
    ${RICOCHET_PAGE_DIR}/ricochet.js ${RICOCHET_PAGE_DIR}/ricochet.wasm
    ${RICOCHET_PAGE_DIR}/ricochet.data)
