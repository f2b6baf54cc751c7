#include <gtest/gtest.h>

#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/effects/EffectsTypes.h"
#include "engine/effects/ParticleSystem.h"
#include "tests/support/EngineTest.h"

using namespace Engine;

namespace {

class Particles : public TestSupport::EngineTest {
protected:
    // An emitter of 10 particles a second, each living 2 seconds, not yet playing.
    ParticleSystem& MakeEmitter(const std::string& name, Transform* parent = nullptr) {
        auto& p = scene().CreateGameObject(name, parent).AddComponent<ParticleSystem>();
        p.Stop(false, ParticleSystemStopBehavior::StopEmittingAndClear);
        p.main.startLifetime = 2;
        p.emission.rateOverTime = 10;
        return p;
    }
};

}  // namespace

TEST_F(Particles, PlayingEmitsAtTheRateAndParticlesDieAfterTheirLifetime) {
    auto& p = MakeEmitter("Confetti");
    p.main.startLifetime = 1.95f;  // off the 0.1 s grid of births
    EXPECT_FALSE(p.isPlaying());
    p.Play();
    EXPECT_TRUE(p.isPlaying());
    world.RunFor(1);
    EXPECT_EQ(10, p.particleCount());
    world.RunFor(2);
    EXPECT_EQ(20, p.particleCount());  // those born after 1.05 s
    EXPECT_NEAR(3, p.time(), 1e-3);
}

TEST_F(Particles, StoppingLetsTheParticlesDieAndClearingRemovesThem) {
    auto& p = MakeEmitter("Confetti");
    p.Play();
    world.RunFor(1);
    p.Stop();
    EXPECT_FALSE(p.isEmitting());
    EXPECT_TRUE(p.isPlaying());
    world.RunFor(1);
    EXPECT_EQ(10, p.particleCount());
    world.RunFor(1.1f);
    EXPECT_EQ(0, p.particleCount());
    EXPECT_TRUE(p.isStopped());

    p.Play();
    world.RunFor(1);
    p.Clear();
    EXPECT_EQ(0, p.particleCount());
    EXPECT_TRUE(p.isPlaying());  // still emitting
    p.Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_TRUE(p.isStopped());
}

TEST_F(Particles, BurstsFireAtTheirTimeInEveryCycle) {
    auto& p = MakeEmitter("Burst");
    p.emission.rateOverTime = 0;
    p.emission.bursts = {{0, 30}, {0.5f, 5}};
    p.main.duration = 1;
    p.main.startLifetime = 10;
    p.Play();
    world.Step(1 / 60.f);
    EXPECT_EQ(30, p.particleCount());
    world.RunFor(0.5f);
    EXPECT_EQ(35, p.particleCount());
    world.RunFor(0.5f);  // the second cycle begins
    EXPECT_EQ(65, p.particleCount());

    // Stop, clear, play: a fresh cycle with its first burst.
    p.Stop();
    p.Clear();
    p.Play();
    world.Step(1 / 60.f);
    EXPECT_EQ(30, p.particleCount());
}

TEST_F(Particles, AOneShotEmitterStopsEmittingAfterItsDuration) {
    auto& p = MakeEmitter("Puff");
    p.main.loop = false;
    p.main.duration = 1;
    p.Play();
    world.RunFor(1.5f);
    EXPECT_FALSE(p.isEmitting());
    EXPECT_EQ(10, p.particleCount());
    world.RunFor(2);
    EXPECT_FALSE(p.isPlaying());
}

TEST_F(Particles, TheCountIsCappedAndTheClockCanBeReal) {
    auto& capped = MakeEmitter("Capped");
    capped.main.maxParticles = 4;
    capped.Play();
    auto& real = MakeEmitter("Real");
    real.main.useUnscaledTime = true;
    real.Play();
    Time::SetTimeScale(0);
    world.RunFor(1);
    EXPECT_EQ(0, capped.particleCount());
    EXPECT_EQ(10, real.particleCount());
    Time::SetTimeScale(1);
    world.RunFor(1);
    EXPECT_EQ(4, capped.particleCount());
}

TEST_F(Particles, PlayStopAndClearReachTheEmittersBelow) {
    auto& parent = MakeEmitter("Confetti");
    auto& child = MakeEmitter("Sparks", &parent.transform());
    parent.Play();
    EXPECT_TRUE(child.isPlaying());
    world.RunFor(1);
    parent.Stop(false);
    EXPECT_TRUE(child.isEmitting());
    parent.Clear();
    EXPECT_EQ(0, child.particleCount());
    parent.Stop();
    EXPECT_FALSE(child.isEmitting());
}

TEST_F(Particles, PlayOnAwakeStartsWhenTheObjectIsShownAndHidingClears) {
    RegisterEffectsTypes();
    Template t;
    std::string error;
    ASSERT_TRUE(Resources::Parse(R"({"name": "Fx", "active": false, "components": [
        {"type": "ParticleSystem", "playOnAwake": true, "rateOverTime": 20, "duration": 2,
         "bursts": [{"time": 0, "count": 3}]}]})",
                                 "Fx.json", t, error))
        << error;
    GameObject* fx = scene().Instantiate(t);
    ASSERT_NE(nullptr, fx);
    auto* p = fx->GetComponent<ParticleSystem>();
    EXPECT_FALSE(p->isPlaying());
    fx->SetActive(true);
    world.RunFor(0.5f);
    EXPECT_EQ(13, p->particleCount());
    fx->SetActive(false);
    EXPECT_EQ(0, p->particleCount());
    EXPECT_FALSE(p->isPlaying());

    ASSERT_TRUE(Resources::Parse(R"({"name": "Fx", "components": [
        {"type": "ParticleSystem", "bursts": [{"time": 0, "size": 3}]}]})",
                                 "Bad.json", t, error));
    EXPECT_FALSE(Scene::Check(t, error));
    EXPECT_EQ(
        "Bad.json: object 'Fx': component 'ParticleSystem': setting 'bursts': item 0: "
        "size: unknown burst field 'size'",
        error);
}
