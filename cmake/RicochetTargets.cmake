# Helpers that keep the per-folder CMake files short.

# ricochet_library(<name> SOURCES ... [DEPS ...]): a static library whose includes are
# written from the project root ("engine/core/Scene.h").
function(ricochet_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# ricochet_test(<name> SOURCES ... [DEPS ...] [PROPERTIES ...]): a GoogleTest program
# registered with CTest; PROPERTIES are more CTest properties of its tests.
function(ricochet_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PROPERTIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} test_support GTest::gtest GTest::gmock GTest::gtest_main)
  if(EMSCRIPTEN)
    target_link_options(${name} PRIVATE ${RICOCHET_WEB_TEST_LINK_OPTIONS})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "RICOCHET_SOURCE_DIR=${PROJECT_SOURCE_DIR}" ${ARG_PROPERTIES})
endfunction()

# ricochet_gl_test(<name> SOURCES ... [DEPS ...]): a GoogleTest program that draws with
# OpenGL, with leak checks off.
function(ricochet_gl_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} test_support GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "RICOCHET_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
      ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=set:detect_leaks=0:abort_on_error=1")
endfunction()

# ricochet_bench(<name> SOURCES ... [DEPS ...]): a Google Benchmark program. In the browser
# build it runs under node as the test programs do, and is built only on request (the
# `benchmarks` target, scripts/bench-web): its optimized link would add minutes of CPU to
# every build of the tests.
function(ricochet_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
  if(EMSCRIPTEN)
    target_link_options(${name} PRIVATE ${RICOCHET_WEB_TEST_LINK_OPTIONS})
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
  add_dependencies(benchmarks ${name})
endfunction()
