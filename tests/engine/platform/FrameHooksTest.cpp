#include "engine/platform/FrameHooks.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/World.h"

namespace {

std::string g_calls;

void First() {
    g_calls += 'a';
}
void Second() {
    g_calls += 'b';
}
void Late() {
    g_calls += 'c';
}
void AddsLate() {
    g_calls += 'x';
    Engine::FrameHooks::Add(&Late);
}

// Services add their hooks on first use, possibly many times and from inside a hook; the
// frame runs each once per frame at its start, in the order they came.
TEST(FrameHooks, EachRunsOncePerFrameInTheOrderAddedAndOneAddedByAHookFromTheNextFrame) {
    Engine::FrameHooks::Add(&First);
    Engine::FrameHooks::Add(&AddsLate);
    Engine::FrameHooks::Add(&First);
    Engine::FrameHooks::Add(&Second);
    Engine::World world;
    g_calls.clear();
    world.Step(0.02f);
    EXPECT_EQ("axb", g_calls);
    g_calls.clear();
    world.Step(0.02f);
    EXPECT_EQ("axbc", g_calls);
}

}  // namespace
