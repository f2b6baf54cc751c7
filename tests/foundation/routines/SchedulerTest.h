#pragma once

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/routines/Routine.h"
#include "foundation/log/KorLog.h"
#include "tests/support/EngineTest.h"

namespace SchedulerTest {

// The tests' frame: 50 frames a second, so 0.02 s of real and (at scale 1) game time.
inline constexpr float kFrame = 0.02f;

// A class with two routine functions, so that routines get the kinds of their functions.
struct Blinker {
    // Appends "name:i" at each of `steps` steps, one a frame.
    static Engine::Routine Blink(std::vector<std::string>* trace, std::string name, int steps);
    static Engine::Routine Fade(std::vector<std::string>* trace, std::string name, int steps);
};

// The engine fixture with the loggers switched on, so the scheduler's errors are written.
class Scheduler : public TestSupport::EngineTest {
protected:
    void SetUp() override { KorvexLog::KorLog::IsDebugModeOn = true; }
    void TearDown() override { KorvexLog::KorLog::IsDebugModeOn = false; }

    void Frames(int count) { world.RunFrames(count, kFrame); }
    std::vector<std::string> Errors() const { return log.Texts(Engine::LogChannel::Error); }

    std::vector<std::string> trace;
};

}  // namespace SchedulerTest
