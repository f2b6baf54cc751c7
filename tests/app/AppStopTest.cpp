#include <gtest/gtest.h>

#include <optional>
#include <sstream>

#include "app/AppOptions.h"
#include "app/FrameDriver.h"
#include "app/GameApp.h"
#include "tests/support/TempDir.h"

namespace {

// A front end that would go on for ever; it counts the frames it lets through and gives up
// after a few seconds of game clock, so a lost stop shows as frames rather than a hang.
class EndlessDriver : public App::FrameDriver {
public:
    std::optional<App::FrameEvents> NextFrame(Engine::World&) override {
        if (++frames > 300) return std::nullopt;
        return App::FrameEvents{};
    }
    int frames = 0;
};

// A stop asked for while the game is still starting (a signal during the autoplay's solving,
// say) ends the run before its first frame instead of being forgotten.
TEST(AppStop, AStopAskedForDuringStartUpEndsTheRunBeforeItsFirstFrame) {
    TestSupport::TempDir scratch;
    App::AppOptions options;
    options.headless = true;
    options.contentDir = TestSupport::SourceDir() / "content";
    options.dataDir = scratch.path() / "data";
    EndlessDriver driver;
    std::ostringstream out;
    App::RequestStop();
    EXPECT_EQ(0, App::RunGame(options, driver, out)) << out.str();
    EXPECT_EQ(0, driver.frames);
}

}  // namespace
