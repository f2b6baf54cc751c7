/*
 * Checks a single progress step on its own: how it is named and keyed, how its running time
 * becomes whole seconds, and how it reads back from JSON. A step runs from its construction, so
 * each test moves the clock afterwards, and finalizing or saving turns the elapsed time into
 * stepDuration.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/platform/MonotonicClock.h"
#include "foundation/json/RecordJson.h"
#include "gm/reporting/Models/PlayerProgress.h"

namespace {

using KorvexGM::Models::PlayerProgress;

class PlayerProgressStep : public ::testing::Test {
protected:
    // Puts the clock under manual control before a step starts; the destructor gives it back, so
    // later tests in the process see real time.
    PlayerProgressStep() { Engine::MonotonicClock::Advance({}); }
    ~PlayerProgressStep() override { Engine::MonotonicClock::UseSystem(); }
};

TEST_F(PlayerProgressStep, NamesAndKeys) {
    // Numbers are padded to three digits but not cut: 1234 keeps all four.
    EXPECT_EQ(PlayerProgress::LevelStepName(1), "L001");
    EXPECT_EQ(PlayerProgress::LevelStepName(12), "L012");
    EXPECT_EQ(PlayerProgress::LevelStepName(1234), "L1234");
    PlayerProgress step(PlayerProgress::LevelStepName(3));
    step.Finalize(1);
    EXPECT_EQ(step.Key(), "L0031");
}

TEST_F(PlayerProgressStep, DurationsRoundToWholeSecondsWithHalvesToEven) {
    struct Case {
        double seconds;
        int32_t expected;
    };
    // A tie goes to the even neighbour: 2.5 gives 2, but 3.5 gives 4.
    for (const Case c : {Case{0.4, 0}, Case{0.5, 0}, Case{1.6, 2}, Case{2.5, 2}, Case{3.5, 4}}) {
        PlayerProgress step("L001");
        Engine::MonotonicClock::AdvanceSeconds(c.seconds);
        step.Finalize(0);
        EXPECT_EQ(step.stepDuration, c.expected) << c.seconds << " s";
        EXPECT_EQ(step.stepCount, 1);
        EXPECT_FALSE(step.IsRunning());
    }
}

TEST_F(PlayerProgressStep, PausedTimeIsNotCountedAndSavedTimeAccumulates) {
    PlayerProgress step("L002");
    Engine::MonotonicClock::AdvanceSeconds(3);
    // Pausing keeps the 3 s already run, so 3 + 2 = 5 is saved; the later 4 s are added to that,
    // giving 9.
    step.Pause();
    Engine::MonotonicClock::AdvanceSeconds(100);
    step.Resume();
    Engine::MonotonicClock::AdvanceSeconds(2);
    step.SaveDuration();
    EXPECT_EQ(step.stepDuration, 5);
    // Saved time stays; the stopwatch starts again from zero.
    step.Resume();
    Engine::MonotonicClock::AdvanceSeconds(4);
    step.SaveDuration();
    EXPECT_EQ(step.stepDuration, 9);
}

TEST_F(PlayerProgressStep, JsonFormHasTheFourMembersInOrderAndReadsBackStopped) {
    PlayerProgress step("GameStart");
    Engine::MonotonicClock::AdvanceSeconds(7);
    step.Finalize(1);
    const std::string json = KorvexUtils::RecordJson::ToJson(step);
    EXPECT_EQ(json, R"({"stepName":"GameStart","stepCount":1,"stepDuration":7,"status":1})");
    const auto read = KorvexUtils::RecordJson::FromJson<PlayerProgress>(json);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Key(), "GameStart1");
    EXPECT_EQ(read->stepDuration, 7);
    EXPECT_FALSE(read->IsRunning());
}

}  // namespace
