/*
 * Tests the global debug switch of KorLog, set either by SetDebugModeOn or from an environment
 * variable by ApplyEnvironment, which returns the state the switch ends in. The switch and the
 * environment belong to the whole process, so the fixture cleans both up after each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/platform/Log.h"
#include "foundation/log/DebugMode.h"
#include "foundation/log/KorLog.h"

using Engine::LogCapture;
using Engine::LogChannel;
using KorvexLog::DebugLevels;
using KorvexLog::KorLog;

namespace {

// Restores the switch and the environment variable after each test.
class DebugModeTest : public ::testing::Test {
protected:
    void TearDown() override {
        KorLog::IsDebugModeOn = _before;
        unsetenv(KorvexLog::DebugLogVariable);
    }

private:
    // Read while the fixture is constructed, before the test body can change the switch.
    bool _before = KorLog::IsDebugModeOn;
};

TEST_F(DebugModeTest, SetDebugModeOnTurnsEveryLoggerOnAndOff) {
    LogCapture capture;
    const KorLog first("First", DebugLevels::Info);
    const KorLog second("Second", DebugLevels::Info);
    KorvexLog::SetDebugModeOn(true);
    first.Info("a");
    second.Info("b");
    KorvexLog::SetDebugModeOn(false);
    first.Info("c");
    EXPECT_EQ(capture.Texts(LogChannel::Info),
              (std::vector<std::string>{"[First] : a", "[Second] : b"}));
}

TEST_F(DebugModeTest, EnvironmentValuesTurnTheSwitch) {
    struct Case {
        const char* value;
        bool on;
    };
    const Case cases[] = {{"1", true},   {"true", true}, {"TRUE", true},   {"On", true},
                          {"yes", true}, {"0", false},   {"false", false}, {"OFF", false},
                          {"no", false}, {"", false}};
    for (const Case& c : cases) {
        // Starting from both states proves that the value itself sets the switch; with one start,
        // a row that asks for the state already present would pass even if nothing happened.
        for (bool before : {false, true}) {
            KorLog::IsDebugModeOn = before;
            setenv(KorvexLog::DebugLogVariable, c.value, 1);
            EXPECT_EQ(KorvexLog::ApplyEnvironment(), c.on) << '"' << c.value << '"';
            EXPECT_EQ(KorLog::IsDebugModeOn, c.on) << '"' << c.value << '"';
        }
    }
}

TEST_F(DebugModeTest, UnsetVariableChangesNothing) {
    LogCapture capture;
    unsetenv(KorvexLog::DebugLogVariable);
    for (bool before : {false, true}) {
        KorLog::IsDebugModeOn = before;
        EXPECT_EQ(KorvexLog::ApplyEnvironment(), before);
        EXPECT_EQ(KorLog::IsDebugModeOn, before);
    }
    // An absent variable is the normal case, so it must not log anything either.
    EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(DebugModeTest, UnknownValueIsReportedAndChangesNothing) {
    LogCapture capture;
    // The switch starts on, so the closing words of the message, "Logging stays on.", report the
    // state that was kept.
    KorLog::IsDebugModeOn = true;
    setenv(KorvexLog::DebugLogVariable, "enable", 1);
    EXPECT_TRUE(KorvexLog::ApplyEnvironment());
    EXPECT_TRUE(KorLog::IsDebugModeOn);
    // Stops the test here if no line came, because the checks below index the first line.
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0].channel, LogChannel::Warning);
    EXPECT_EQ(capture.Lines()[0].text,
              "RICOCHET_DEBUG_LOG=\"enable\" is not understood: use 1 to turn debug logging on, "
              "0 to turn it off. Logging stays on.");
}

}  // namespace
