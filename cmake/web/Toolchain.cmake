# The browser build: Debian's emscripten with the libraries that scripts/setup-web builds for
# WebAssembly in its prefix ($RICOCHET_WEB_PREFIX, else $XDG_CACHE_HOME/ricochet-web, else
# ~/.cache/ricochet-web). Used for the project (CMakePresets.json's "web") and for those
# libraries alike, so every piece is built with the same exception model.
if(NOT RICOCHET_WEB_PREFIX)
  if(DEFINED ENV{RICOCHET_WEB_PREFIX})
    set(RICOCHET_WEB_PREFIX "$ENV{RICOCHET_WEB_PREFIX}")
  elseif(DEFINED ENV{XDG_CACHE_HOME})
    set(RICOCHET_WEB_PREFIX "$ENV{XDG_CACHE_HOME}/ricochet-web")
  else()
    set(RICOCHET_WEB_PREFIX "$ENV{HOME}/.cache/ricochet-web")
  endif()
endif()
set(RICOCHET_WEB_PREFIX "${RICOCHET_WEB_PREFIX}" CACHE PATH "Where scripts/setup-web keeps the wasm libraries")
set(RICOCHET_WEB_SYSROOT "${RICOCHET_WEB_PREFIX}/sysroot")

# Node 20 has fetch(), which makes emscripten 3.1.6's loader read the .wasm file as a URL.
set(CMAKE_CROSSCOMPILING_EMULATOR "/usr/bin/node;--no-experimental-fetch" CACHE STRING
  "Runs the test programs (and lists their tests)")

include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

list(APPEND CMAKE_FIND_ROOT_PATH "${RICOCHET_WEB_SYSROOT}")
set(ENV{PKG_CONFIG_LIBDIR} "${RICOCHET_WEB_SYSROOT}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# The JS optimizer of an optimized link needs acorn, which Debian installs in
# /usr/share/nodejs, a folder that node from other sources does not search.
set(CMAKE_C_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)

# The game throws and catches; WebAssembly's own exceptions are smaller and faster than the
# JS-based ones, and every library linked together must use the same model.
set(CMAKE_C_FLAGS_INIT "-fwasm-exceptions")
set(CMAKE_CXX_FLAGS_INIT "-fwasm-exceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fwasm-exceptions")
