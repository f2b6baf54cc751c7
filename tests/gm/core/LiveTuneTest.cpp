/*
 * Drives live tune through simulated frames at chosen rates and checks the quality setting it
 * picks, the events it raises and the report it sends. A fixture subscribes to the events, answers
 * the initialize request through a fake service and lets the start-up pass run; tests then take
 * snapshots at other rates and have them judged. Order matters: preferences that decide the start
 * must be written before initialization, and a snapshot needs its time to run out before its
 * result is applied. The last tests check the rate formula, the outlier filter and the sampler on
 * their own.
 */
#include <gtest/gtest.h>

#include "engine/platform/Preferences.h"
#include "engine/platform/Screen.h"
#include "gm/core/KorGmFpsSampler.h"
#include "gm/core/KorGmLiveTune.h"
#include "tests/gm/core/GmFixture.h"

namespace {

using Engine::LogChannel;
using Engine::Preferences;
using KorvexGM::KorGm;
using KorvexGM::KorGmFpsSampler;
using KorvexGM::KorGmLiveTune;
using KorvexGM::Models::LiveTuneSource;

class LiveTune : public GmTests::GmTest {
protected:
    LiveTune() { Configure(); }

    // Initializes with a reply that enables live tune and carries `extra` members; then lets
    // live tune start up at `fps` (the quick tune, when it runs, measures that rate).
    void Start(const std::string& extra = "", float fps = 60) {
        // The facade lives only until this method returns, while the test uses `tune` long after
        // that, so live tune has to outlive the facade.
        KorGm facade{KorvexGM::Models::KorGmGameSettings()};
        tune = KorGm::LiveTune();
        // Both handlers are added before Initialize, so a setting applied during start-up is
        // recorded too.
        tune->QualitySettingsApplied.Add([this](int q) { applied.push_back(q); });
        tune->TuningCompleted.Add([this](int q, int f, LiveTuneSource s) {
            completed.push_back({q, f, s});
        });
        KorGm::Initialize(std::make_shared<KorvexGM::KorGmConfig>(42, SecretKey));
        service.Answer(AwaitRequest("initialize"), 200,
                       GmTests::Accepted(R"("gameSettings":"{\"liveTuneEnabled\":true}")" +
                                         (extra.empty() ? "" : "," + extra)));
        world.RunFor(5, fps);
    }
    // One snapshot of a second at `fps`, then its judgement.
    void Snapshot(float fps) {
        // The extra half second below makes sure that the one-second sampling has ended before
        // ApplyResult judges it.
        tune->TakeSnapshot(1);
        world.RunFor(1.5f, fps);
        tune->ApplyResult();
    }

    struct Completion {
        int quality, fps;
        LiveTuneSource source;
        bool operator==(const Completion&) const = default;
    };
    KorGmLiveTune* tune = nullptr;
    std::vector<int> applied;
    std::vector<Completion> completed;
};

// A quality setting found in the preferences is applied as it is and closes tuning at start-up. A
// later snapshot request therefore gets a warning, nothing is reported and TuningCompleted is not
// raised.
TEST_F(LiveTune, AStoredSettingIsFinal) {
    Preferences::Shared().SetInt("qualitySetting", 7);
    Start();
    EXPECT_EQ(applied, std::vector<int>{7});
    EXPECT_TRUE(tune->IsTuningCompleted);
    tune->TakeSnapshot(1);
    EXPECT_TRUE(Logged(LogChannel::Warning, "Tuning is already completed"));
    world.RunFor(2, 60);
    EXPECT_TRUE(service.To("performance").empty());
    EXPECT_TRUE(completed.empty());
}

// 12 lies above the top setting and becomes 10. Unlike a stored setting, a remote one leaves
// tuning open: judging it needs an earlier snapshot to compare with, so the first one ends in a
// warning.
TEST_F(LiveTune, TheServicesSettingIsClampedAndJudgedFromTheSecondSnapshotOn) {
    Start(R"("qualitySetting":12)");
    EXPECT_EQ(applied, std::vector<int>{10});
    EXPECT_EQ(tune->Source(), LiveTuneSource::Remote);
    EXPECT_FALSE(tune->IsTuningCompleted);
    Snapshot(60);
    EXPECT_TRUE(
        Logged(LogChannel::Warning,
               "Config applied but previous snapshot is NOT available. Wait for next capture."));
    EXPECT_FALSE(tune->IsTuningCompleted);
}

TEST_F(LiveTune, AMalformedServiceSettingFallsBackToTheQuickTune) {
    Start(R"("qualitySetting":"high")", 32);
    EXPECT_TRUE(Logged(LogChannel::Error, "Server returned MALFORMED QualitySetting"));
    EXPECT_EQ(applied, std::vector<int>{6});
}

// The target is 60, so the limit is 45 fps. 50 leaves the setting alone and the initial rate at
// -1; 32 gives 32 * 9 / 60 + 1 = 5.8, hence 6, and 16 gives 3.4, hence 3. The quick tune keeps its
// rate as the initial one only when it acts.
TEST_F(LiveTune, TheQuickTuneActsOnlyBelowThreeQuartersOfTheTarget) {
    const struct {
        float fps;
        std::vector<int> applied;
        int initialFps;
    } cases[] = {{50, {}, -1}, {32, {6}, 32}, {16, {3}, 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fps);
        // Each pass gets its own world, service and configuration, and empty preferences, so that
        // nothing stored by an earlier pass can count as a final setting.
        Engine::World fresh;
        GmTests::FakeService fake;
        fake.Install();
        Configure();
        Preferences::Shared().DeleteAll();
        KorGm facade{KorvexGM::Models::KorGmGameSettings()};
        std::vector<int> seen;
        KorGm::LiveTune()->QualitySettingsApplied.Add([&](int q) { seen.push_back(q); });
        KorGm::Initialize(std::make_shared<KorvexGM::KorGmConfig>(42, SecretKey));
        // The request is answered by its index, so it must have been sent first; these frames let
        // it go out.
        fresh.RunFrames(3);
        fake.Answer(0, 200, GmTests::Accepted(R"("gameSettings":"{\"liveTuneEnabled\":true}")"));
        fresh.RunFor(5, c.fps);
        EXPECT_EQ(seen, c.applied);
        EXPECT_EQ(KorGm::LiveTune()->InitialFps(), c.initialFps);
    }
}

// Start leaves setting 10 and target 60. The order shows in the result: against 60, the same 18
// fps would give 18 * 9 / 60 + 1 = 3.7, so 4 instead of 6.
TEST_F(LiveTune, ASlowSnapshotLowersTheTargetBeforeTheDecision) {
    Start();
    Snapshot(18);
    EXPECT_EQ(tune->TargetFps(), 30);
    // 18 against 30: 18 * 9 / 30 + 1 = 6.4, below the current 10.
    EXPECT_EQ(tune->CurrentQualitySetting(), 6);
    EXPECT_FALSE(tune->IsTuningCompleted);
}

TEST_F(LiveTune, GoingBackToASampledSettingFinalizesTheBestSampleOnce) {
    Start();  // the quick tune samples setting 10 at 60 fps
    // (Rates whose readings are not on a rounding boundary: 1/30 s as a float reads 29.99.)
    Snapshot(32);  // better: 32 * 9 / 60 + 1 = 5.8 rounds to 6
    EXPECT_EQ(tune->CurrentQualitySetting(), 6);
    Snapshot(40);  // better again, but 7 is not lower: one step down
    EXPECT_EQ(tune->CurrentQualitySetting(), 5);
    Snapshot(16);  // too bad: back to the middle, 6, which was sampled: a loop
    EXPECT_TRUE(Logged(LogChannel::Warning, "We are in a loop, choose best sample and continue"));
    EXPECT_TRUE(tune->IsTuningCompleted);
    EXPECT_EQ(tune->CurrentQualitySetting(), 10);
    EXPECT_EQ(Preferences::Shared().GetInt("qualitySetting"), 10);
    // The reading of a 60 fps frame falls just short of 60 and is cut to 59; the same number
    // becomes the screen's target frame rate.
    EXPECT_EQ(completed, (std::vector<Completion>{{10, 59, LiveTuneSource::Runtime}}));
    EXPECT_EQ(Engine::Screen::TargetFrameRate(), 59);
    world.RunFrames(2);
    ASSERT_EQ(service.To("performance").size(), 1u);
    // Fields are checked by position, so a field added or moved ahead of these breaks the test
    // even when the values are right.
    const auto& fields = service.FieldsOf(service.To("performance")[0]);
    EXPECT_EQ(fields[5], (std::pair<std::string, std::string>{"qualitySetting", "10"}));
    // The quick tune measured no need; the first snapshot's rate is the initial one.
    EXPECT_EQ(fields[6], (std::pair<std::string, std::string>{"initialFps", "32"}));
    EXPECT_EQ(fields[7], (std::pair<std::string, std::string>{"finalFps", "59"}));
    EXPECT_EQ(service.sent[service.To("performance")[0]].request.timeoutSeconds, 0);
    Snapshot(60);
    EXPECT_EQ(completed.size(), 1u);
}

// The local switch is stored in the preferences and outweighs the service's liveTuneEnabled: even
// the stored setting 3, which would otherwise be applied at start-up, is left alone.
TEST_F(LiveTune, SwitchedOffLocallyOrNeverInitializedItDoesNothing) {
    Preferences::Shared().SetInt("qualitySetting", 3);
    {
        KorGm facade{KorvexGM::Models::KorGmGameSettings()};
        KorGm::LiveTune()->SetIsLiveTuneEnabled(false);
    }
    // Clears any frame rate set so far, so the -1 below shows that Start set none.
    Engine::Screen::Reset();
    Start();
    EXPECT_TRUE(applied.empty());
    EXPECT_EQ(Engine::Screen::TargetFrameRate(), -1);
    // The fallback -1 differs from the expected 0, so this also proves that the key is stored.
    EXPECT_EQ(Preferences::Shared().GetInt("LiveTuneEnabled", -1), 0);

    // Offline for the whole run: even a stored setting is not applied.
    Engine::World offline;
    GmTests::FakeService fake;
    fake.Install();
    Configure();
    // With the local switch gone, the failed initialization is what keeps the stored setting from
    // being applied.
    Preferences::Shared().DeleteKey("LiveTuneEnabled");
    KorGm facade{KorvexGM::Models::KorGmGameSettings()};
    int seen = 0;
    KorGm::LiveTune()->QualitySettingsApplied.Add([&](int) { ++seen; });
    KorGm::Initialize(std::make_shared<KorvexGM::KorGmConfig>(42, SecretKey));
    offline.RunFrames(3);
    fake.Fail(0);
    offline.RunFor(3, 60);
    EXPECT_EQ(seen, 0);
}

// The rule is fps * 9 / target + 1, rounded and held to 1..10: 45 against 60 gives 7.75, so 8; 90
// gives 14.5, cut to 10. The ratio decides, so 15 against 30 and 30 against 60 both give 5.5 and
// end at 6.
TEST(LiveTuneRules, TheQualitySettingForARate) {
    const struct {
        float fps;
        int target, quality;
    } cases[] = {{60, 60, 10}, {90, 60, 10}, {45, 60, 8}, {30, 60, 6},
                 {20, 60, 4},  {0, 60, 1},   {15, 30, 6}};
    for (const auto& c : cases)
        EXPECT_EQ(KorGmLiveTune::CalculateQualitySetting(c.fps, c.target), c.quality) << c.fps;
}

// The deviation divides by the number of readings: 60, 60, 60, 30 have the mean 52.5 and the
// deviation sqrt(675 / 4) = 12.99, and 30 is dropped. The limit itself is still inside: 40 and 60
// lie exactly one deviation from their mean and both stay.
TEST(FpsSamplerStatistics, OutliersBeyondOneDeviationAreDropped) {
    const auto identity = [](float v) { return static_cast<double>(v); };
    const struct {
        std::vector<float> readings;
        double deviation;
        std::vector<float> kept;
    } cases[] = {
        {{60, 60, 60, 30}, 12.99, {60, 60, 60}},
        {{50, 52, 48, 10, 51}, 16.15, {50, 52, 48, 51}},
        {{40, 60}, 10.0, {40, 60}},
        {{5, 5, 5}, 0.0, {5, 5, 5}},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(KorGmFpsSampler::StandardDeviation(c.readings, identity), c.deviation, 0.005);
        EXPECT_EQ(KorGmFpsSampler::SkipOutliers(c.readings, 1.0, identity), c.kept);
    }
    EXPECT_TRUE(KorGmFpsSampler::SkipOutliers(std::vector<float>{}, 1.0, identity).empty());
}

class FpsSampler : public GmTests::GmTest {};

TEST_F(FpsSampler, SamplesInRealTimeAndSkipsFramesOfNoLength) {
    KorGmFpsSampler sampler;
    std::vector<float> results;
    // A time scale of 0 stops game time, so the sampler can finish only if it counts real time.
    Engine::Time::SetTimeScale(0);
    // Four readings at ten a second take 0.4 s, which fits into the half second run below.
    sampler.TakeSample(4, 10, [&](float a) { results.push_back(a); });
    world.Step(0);  // a frame of no length gives no reading
    world.RunFor(0.5f, 50);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_NEAR(results[0], 50, 0.001);
    EXPECT_EQ(sampler.Snapshots().size(), 4u);
    Engine::Time::SetTimeScale(1);
}

TEST_F(FpsSampler, ASecondSampleWhileOneRunsIsRefusedAndEmptiesTheReadings) {
    KorGmFpsSampler sampler;
    std::vector<std::string> calls;
    sampler.TakeSample(10, 10, [&](float) { calls.push_back("first"); });
    world.RunFor(0.55f, 50);
    EXPECT_GE(sampler.Snapshots().size(), 4u);
    // The refused call's callback is dropped; its one effect on the running sample is to clear the
    // readings gathered so far.
    sampler.TakeSample(3, 30, [&](float) { calls.push_back("second"); });
    EXPECT_TRUE(sampler.Snapshots().empty());
    EXPECT_TRUE(Logged(LogChannel::Error, "Coroutine ALREADY exists!"));
    // The first sample needs ten readings at ten a second. Had its readings been kept, it would
    // have ended by now, 1.15 s after its start; counted from the clearing, it ends during the
    // next run.
    world.RunFor(0.6f, 50);
    EXPECT_TRUE(calls.empty());  // the first sampling starts its count again
    world.RunFor(0.6f, 50);
    EXPECT_EQ(calls, std::vector<std::string>{"first"});
}

}  // namespace
