/*
 * Exercises the GM controller in a headless world against a faked service. A test adds the
 * controller, runs frames until its initialize request appears, answers or fails that request, and
 * runs more frames so the outcome reaches the controller's static events. The fixture counts or
 * records those events, and the tests compare them with the log, the preferences and the screen.
 * Configuration has to be in place before the controller's first frame.
 */
#include <gtest/gtest.h>

#include "engine/platform/Preferences.h"
#include "engine/platform/Screen.h"
#include "gm/core/KorGmControllerBase.h"
#include "gm/core/KorGmLiveTune.h"
#include "tests/gm/core/GmFixture.h"

namespace {

using Engine::LogChannel;
using Engine::Preferences;
using KorvexGM::KorGm;
using KorvexGM::KorGmControllerBase;

class GmController : public GmTests::GmTest {
protected:
    GmController() {
        Configure();
        KorGmControllerBase::UpdateRequired().Add([this] { ++updateRequired; });
        KorGmControllerBase::PauseStateChanged().Add([this](bool p) { pauses.push_back(p); });
        KorGmControllerBase::ResolutionChanged().Add(
            [this](int w, int h) { resolutions.emplace_back(w, h); });
    }

    // Starts the controller and answers its initialization with `reply`.
    void StartOnline(const std::string& reply) {
        // AwaitRequest runs frames until the request is out and returns its index. The ten frames
        // after the answer give the controller time to act on the reply.
        AddController();
        service.Answer(AwaitRequest("initialize"), 200, reply);
        Frames(10);
    }

    int updateRequired = 0;
    std::vector<bool> pauses;
    std::vector<std::pair<int, int>> resolutions;
};

TEST_F(GmController, TheMinimumClientVersionIsComparedAsANumber) {
    const struct {
        const char* version;
        const char* minimum;
        int raised;
    } cases[] = {
        {"1.4", "1.5", 1},
        {"1.4", "1.4", 0},
        {"1.4", "0", 0},
        {"2.0.1", "5", 0},  // a version that does not parse never demands an update
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " against " + c.minimum);
        // Each case gets its own world, transport and controller, so its request has index 0 in
        // its own fake and cannot be mixed up with an earlier case.
        Engine::World fresh;
        GmTests::FakeService fake;
        fake.Install();
        Configure();
        Engine::Application::SetVersion(c.version);
        int raised = 0;
        KorGmControllerBase::UpdateRequired().Add([&] { ++raised; });
        fresh.scene().CreateGameObject("GM").AddComponent<KorvexGames::KorGmController>();
        fresh.RunFrames(3);
        ASSERT_EQ(fake.To("initialize").size(), 1u);
        // gameSettings is a JSON document inside a JSON string, hence the escaped quotes. For the
        // first case the inner text is {"minClientVersion":1.5}, which is above client version 1.4
        // and raises the event once.
        fake.Answer(0, 200,
                    GmTests::Accepted(R"("gameSettings":"{\"minClientVersion\":)" +
                                      std::string(c.minimum) + R"(}")"));
        fresh.RunFrames(10);
        EXPECT_TRUE(KorGmControllerBase::IsInitialized());
        EXPECT_EQ(raised, c.raised);
        EXPECT_EQ(
            CountLogged(LogChannel::Error, "Min Client Version requirement does NOT satisfied!"),
            c.raised);
        // Without this the error logged by the first case would be counted again in the second,
        // which expects none.
        log.Clear();
    }
}

TEST_F(GmController, AnOfflineStartInitializesFromTheDefaultsAndChecksTheVersionOnceOnline) {
    Engine::Application::SetVersion("1.4");
    int afterInitialized = 0;
    KorGmControllerBase::DoAfterInitialized([&] { ++afterInitialized; });
    AddController();
    service.Fail(AwaitRequest("initialize"));
    Frames(10);
    // The two flags part here: the controller counts as initialized from its defaults, while the
    // facade waits for a reply from the service.
    EXPECT_TRUE(KorGmControllerBase::IsInitialized());
    EXPECT_FALSE(KorGm::IsInitialized());
    EXPECT_EQ(afterInitialized, 1);
    EXPECT_TRUE(Logged(LogChannel::Error, "[KorGmController] : Korvex GM is not initialized yet!"));
    EXPECT_EQ(updateRequired, 0);

    // The retry comes 10 s after the failure, so 10.1 s are enough to bring out the second
    // request.
    Seconds(10.1f);
    service.Answer(AwaitRequest("initialize", 2), 200,
                   GmTests::Accepted(R"("gameSettings":"{\"minClientVersion\":1.5}")"));
    Frames(10);
    EXPECT_TRUE(KorGm::IsInitialized());
    EXPECT_EQ(updateRequired, 1);
    EXPECT_EQ(afterInitialized, 1);
    // Once initialized, the action runs inside the call itself, as no frame passes before the
    // check. The first action stays at one run although the service came online later.
    int now = 0;
    KorGmControllerBase::DoAfterInitialized([&] { ++now; });
    EXPECT_EQ(now, 1);
}

TEST_F(GmController, PauseAndFocusAreNotRaisedInTheFirstFrame) {
    auto& controller = AddController();
    // Before its first frame the controller has no configuration yet: nothing is written.
    world.SendApplicationPause(true);
    EXPECT_FALSE(Preferences::Shared().HasKey("gmLastActiveAt"));
    // After its first frame, before the first physics step.
    world.Step(0.001f);
    // This pause still writes the activity time but raises no event, so saving does not depend on
    // the event being allowed.
    world.SendApplicationPause(true);
    EXPECT_TRUE(Preferences::Shared().HasKey("gmLastActiveAt"));
    EXPECT_TRUE(pauses.empty());
    EXPECT_TRUE(Logged(LogChannel::Warning, "On first frame. Will not fire Pause event."));
    Frames(5);
    world.SendApplicationPause(false);
    EXPECT_EQ(pauses, std::vector<bool>{false});
    std::vector<bool> focus;
    KorGmControllerBase::FocusStateChanged().Add([&](bool f) { focus.push_back(f); });
    world.SendApplicationFocus(false);
    EXPECT_EQ(focus, std::vector<bool>{false});
    int quits = 0;
    KorGmControllerBase::ApplicationQuit().Add([&] { ++quits; });
    // The earlier pause wrote this key. Deleting it makes its return proof that quitting writes it
    // too.
    Preferences::Shared().DeleteKey("gmLastActiveAt");
    world.SendApplicationQuit();
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(Preferences::Shared().HasKey("gmLastActiveAt"));
    (void)controller;
}

TEST_F(GmController, AQualitySettingScalesTheResolutionAndSetsTheRenderQuality) {
    Engine::Screen::SetResolution(1080, 2340, true);
    // The stored setting has to exist before the controller starts. Setting 1 gives a multiplier
    // of 0.5, so 1080 x 2340 becomes 540 x 1170.
    Preferences::Shared().SetInt("qualitySetting", 1);
    StartOnline(GmTests::Accepted(R"("gameSettings":"{\"liveTuneEnabled\":true}")"));
    EXPECT_EQ(Engine::Screen::Width(), 540);
    EXPECT_EQ(Engine::Screen::Height(), 1170);
    EXPECT_EQ(Engine::Screen::QualityLevel(), 1);
    EXPECT_EQ(resolutions, (std::vector<std::pair<int, int>>{{540, 1170}}));
    EXPECT_TRUE(Logged(LogChannel::Warning, "QualitySetting: 1Multiplier: 0.5"));
    // Setting 10 brings the width back to 1080, so scaling starts from the original size and not
    // from the current 540. The change event is not raised again, and the count stays at 1.
    KorGm::LiveTune()->SetQualitySetting(10);
    EXPECT_EQ(Engine::Screen::Width(), 1080);
    EXPECT_EQ(Engine::Screen::QualityLevel(), 10);
    EXPECT_EQ(resolutions.size(), 1u);
}

TEST_F(GmController, OnlyTheFirstControllerStays) {
    auto& controller = AddController();
    EXPECT_EQ(KorGmControllerBase::Instance(), &controller);
    // A Ref is held because the second component is destroyed during the next frames, when a plain
    // reference would dangle. It reads null afterwards.
    Engine::Ref<KorvexGames::KorGmController> second(
        &scene().CreateGameObject("GM 2").AddComponent<KorvexGames::KorGmController>());
    Frames(2);
    EXPECT_EQ(second.get(), nullptr);
    EXPECT_EQ(KorGmControllerBase::Instance(), &controller);
    EXPECT_EQ(AwaitRequest("initialize"), 0u);
    // Counting all requests, not just those to initialize, shows that the rejected controller sent
    // nothing.
    EXPECT_EQ(service.sent.size(), 1u);
}

}  // namespace
