# Settings of the browser build (cmake/web/Toolchain.cmake picks the compiler and libraries).
# libc++ 13 ships coroutines as <experimental/coroutine>, which engine/compat/Coroutine.h
# picks; clang calls that deprecated.
add_compile_options(-Wno-deprecated-experimental-coroutine)
add_link_options(-sALLOW_MEMORY_GROWTH=1)

# Test programs run under node, on the machine's own files (content/, temporary folders)
# and with its environment, and end with main's exit code.
set(RICOCHET_WEB_TEST_LINK_OPTIONS -sNODERAWFS=1 -sEXIT_RUNTIME=1
  "SHELL:--pre-js ${PROJECT_SOURCE_DIR}/tests/support/web/node-environment.js")
