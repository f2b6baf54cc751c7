/*
 * Supplies two test routines that share one body but are tagged with separate kinds, so the
 * scheduler gives them different keys.
 */
#include "foundation/routines/RoutineKind.h"
#include "tests/foundation/routines/SchedulerTest.h"

namespace SchedulerTest {

namespace {

// Records before each yield: with name "a" and 2 steps it adds a:0, then a:1, and ends on the
// third resume.
Engine::Routine Steps(std::vector<std::string>* trace, std::string name, int steps) {
    for (int i = 0; i < steps; ++i) {
        trace->push_back(name + ":" + std::to_string(i));
        co_yield nullptr;
    }
}

}  // namespace

Engine::Routine Blinker::Blink(std::vector<std::string>* trace, std::string name, int steps) {
    return KorvexCoroutine::WithKind(KORVEX_ROUTINE_KIND(Blinker), Steps, trace, std::move(name),
                                     steps);
}

Engine::Routine Blinker::Fade(std::vector<std::string>* trace, std::string name, int steps) {
    return KorvexCoroutine::WithKind(KORVEX_ROUTINE_KIND(Blinker), Steps, trace, std::move(name),
                                     steps);
}

}  // namespace SchedulerTest
