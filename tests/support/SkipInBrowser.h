#pragma once

#include <gtest/gtest.h>

// Skips a test of something a browser page does not have: processes (fork, spawning
// programs), network interfaces, locale or time-zone variables. The browser build's test
// programs run under node with the page's platform layer.
#if defined(__EMSCRIPTEN__)
#define SKIP_IN_BROWSER(what) GTEST_SKIP() << "a browser page has no " << what
#else
#define SKIP_IN_BROWSER(what) static_cast<void>(0)
#endif
