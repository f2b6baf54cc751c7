#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/platform/Screen.h"
#include "tests/support/TempDir.h"

namespace TestSupport {

// The base of engine-level tests: a fresh world with a manual clock (Step / RunFor),
// the headless screen, the log captured, and a fresh data folder.
class EngineTest : public ::testing::Test {
protected:
    EngineTest() { Engine::Screen::Reset(); }

    Engine::Scene& scene() { return world.scene(); }

    Engine::LogCapture log;
    TempDir dataDir;
    Engine::World world;
};

}  // namespace TestSupport
