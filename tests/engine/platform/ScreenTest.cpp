/*
 * Checks the process-wide screen settings: the values they start with, that a valid setter call is
 * stored without a log line, and that an invalid one logs an error and leaves the old value
 * standing. The settings are static and would leak from one test into the next, so the fixture
 * resets them before and after each.
 */
#include <gtest/gtest.h>

#include "engine/platform/Log.h"
#include "engine/platform/Screen.h"

namespace Engine {
namespace {

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override { Screen::Reset(); }
    void TearDown() override { Screen::Reset(); }
    LogCapture log;
};

TEST_F(ScreenTest, StartsWithTheHeadlessValues) {
    EXPECT_EQ(Screen::Width(), 540);
    EXPECT_EQ(Screen::Height(), 960);
    EXPECT_TRUE(Screen::FullScreen());
    EXPECT_EQ(Screen::Dpi(), 96.0f);
    EXPECT_EQ(Screen::TargetFrameRate(), -1);
    EXPECT_EQ(Screen::VSyncCount(), 1);
    EXPECT_EQ(Screen::QualityLevel(), 0) << "no level: the renderer's device default";
}

TEST_F(ScreenTest, KeepsValidSettingsAndRefusesOthers) {
    Screen::SetResolution(270, 480, false);
    Screen::SetDpi(400);
    Screen::SetTargetFrameRate(30);
    Screen::SetVSyncCount(0);
    Screen::SetQualityLevel(1);
    EXPECT_TRUE(log.Lines().empty());

    // Seven refused calls, one error each. Both bad sizes pass true for full screen, so a
    // resolution stored in part would show up in FullScreen() below.
    Screen::SetResolution(0, 480, true);
    Screen::SetResolution(270, -1, true);
    Screen::SetDpi(0);
    Screen::SetVSyncCount(5);
    Screen::SetVSyncCount(-1);
    Screen::SetQualityLevel(0);
    Screen::SetQualityLevel(11);
    EXPECT_EQ(log.Texts(LogChannel::Error).size(), 7u);

    EXPECT_EQ(Screen::Width(), 270);
    EXPECT_EQ(Screen::Height(), 480);
    EXPECT_FALSE(Screen::FullScreen());
    EXPECT_EQ(Screen::Dpi(), 400.0f);
    EXPECT_EQ(Screen::TargetFrameRate(), 30);
    EXPECT_EQ(Screen::VSyncCount(), 0);
    EXPECT_EQ(Screen::QualityLevel(), 1);

    Screen::Reset();
    EXPECT_EQ(Screen::Width(), 540);
    EXPECT_EQ(Screen::QualityLevel(), 0);
    EXPECT_EQ(Screen::Dpi(), 96.0f);
}

}  // namespace
}  // namespace Engine
