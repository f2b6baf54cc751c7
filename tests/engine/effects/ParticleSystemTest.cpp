/*
 * Runs particle emitters through simulated time and checks how many particles live, where they are
 * and how they look. MakeEmitter gives a stopped, empty emitter with a known rate and lifetime; a
 * test then changes its settings, calls Play and advances the fixture's world, which is what makes
 * particles be born, move and die. Expected counts are births up to that moment less those whose
 * lifetime has run out. One test instead builds its emitter from a JSON template, to cover
 * starting on show and the checking of settings.
 */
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
        // Brings the emitter to a known state, stopped and empty, whatever it did when added. The
        // false leaves emitters on child objects alone.
        p.Stop(false, ParticleSystemStopBehavior::StopEmittingAndClear);
        p.main.startLifetime = 2;
        p.emission.rateOverTime = 10;
        return p;
    }
};

}  // namespace

TEST_F(Particles, PlayingEmitsAtTheRateAndParticlesDieAfterTheirLifetime) {
    auto& p = MakeEmitter("Confetti");
    // At 3 s the living are those born from 1.1 s to 3.0 s, which makes 20. With a lifetime of
    // exactly 2 s the particle born at 1.0 s would die right at the check, and rounding would
    // decide the count.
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
    // Emitting and playing are separate states: after a plain Stop the system counts as playing
    // until its last particle is gone.
    EXPECT_FALSE(p.isEmitting());
    EXPECT_TRUE(p.isPlaying());
    // At 2 s the oldest particle is about 1.9 s old, so all 10 remain. The last one, born at 1 s,
    // dies at 3 s, just before the next check at 3.1 s.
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
    // With no steady rate and a lifetime longer than the test, the count is simply the sum of the
    // bursts fired so far.
    p.emission.rateOverTime = 0;
    p.emission.bursts = {{0, 30}, {0.5f, 5}};
    p.main.duration = 1;
    p.main.startLifetime = 10;
    p.Play();
    // This small step also carries the later checks just past the burst times: they fall at about
    // 0.517 s and 1.017 s, giving 30 + 5 and then another 30.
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
    // Emission ends at 1 s with 10 births. At 1.5 s none has reached its 2 s, and by 3.5 s all are
    // dead, which ends playing too.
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
    // Scaled time now stands still, so only the emitter on unscaled time gets its 10 particles.
    Time::SetTimeScale(0);
    world.RunFor(1);
    EXPECT_EQ(0, capped.particleCount());
    EXPECT_EQ(10, real.particleCount());
    Time::SetTimeScale(1);
    // A second at 10 per second would give 10 particles, but the cap holds the count at 4.
    world.RunFor(1);
    EXPECT_EQ(4, capped.particleCount());
}

TEST_F(Particles, PlayStopAndClearReachTheEmittersBelow) {
    auto& parent = MakeEmitter("Confetti");
    auto& child = MakeEmitter("Sparks", &parent.transform());
    parent.Play();
    EXPECT_TRUE(child.isPlaying());
    world.RunFor(1);
    // The false limits the stop to the parent. Without an argument Play, Stop and Clear also act
    // on the child, as the other calls here show.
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
    // Half a second at 20 per second gives 10, plus the burst of 3 at time 0.
    EXPECT_EQ(13, p->particleCount());
    fx->SetActive(false);
    EXPECT_EQ(0, p->particleCount());
    EXPECT_FALSE(p->isPlaying());

    // Parsing accepts the unknown field; it is Scene::Check that rejects it, with a message
    // leading from the file down to the burst item.
    ASSERT_TRUE(Resources::Parse(R"({"name": "Fx", "components": [
        {"type": "ParticleSystem", "bursts": [{"time": 0, "size": 3}]}]})",
                                 "Bad.json", t, error));
    EXPECT_FALSE(Scene::Check(t, error));
    EXPECT_EQ(
        "Bad.json: object 'Fx': component 'ParticleSystem': setting 'bursts': item 0: "
        "size: unknown burst field 'size'",
        error);
}

TEST_F(Particles, ParticlesLeaveTheShapeAtTheirSpeedThenFallSlowShrinkAndFade) {
    auto& p = MakeEmitter("Spark");
    p.transform().SetPosition({1, 2, 3});
    p.main.startSpeed = 4;
    p.main.startSize = 2;
    p.main.startColors = {Color::red(), Color::blue()};
    p.main.gravityModifier = 1;
    p.shape.shapeType = ParticleSystemShapeType::Sphere;
    p.shape.radius = 0.5f;
    p.overLifetime.shrink = true;
    p.overLifetime.fade = true;
    p.emission.rateOverTime = 0;
    p.emission.bursts = {{0, 40}};
    p.Play();
    // Long enough to fire the burst at time 0, yet at 4 units/s a particle could travel only
    // 0.0004, and gravity could add only about 0.001 to its speed, so the start values can be read
    // within the tolerances.
    world.Step(1e-4f);  // born, not yet moved
    ASSERT_EQ(40, p.particleCount());
    int reds = 0;
    for (const Particle& q : p.particles()) {
        EXPECT_LE(Vector3::Distance(q.position, {1, 2, 3}), 0.5f + 1e-3f);
        EXPECT_NEAR(4, q.velocity.magnitude(), 1e-3f);
        EXPECT_TRUE(q.color == Color::red() || q.color == Color::blue());
        reds += q.color == Color::red() ? 1 : 0;
    }
    // The colours are drawn at random, so the bounds are wide and only rule out a draw that nearly
    // always picks the same one.
    EXPECT_GT(reds, 5);
    EXPECT_LT(reds, 35) << "both colours are drawn";

    // A copy, because the system's own particles change as the world runs.
    std::vector<Particle> born(p.particles().begin(), p.particles().end());
    world.RunFor(1);  // half of their 2 s
    // None has died or been added, so index i still means the same particle in both lists.
    ASSERT_EQ(40, p.particleCount());
    for (size_t i = 0; i < born.size(); ++i) {
        const Particle& q = p.particles()[i];
        // Under gravity alone: x and z keep their speed, y loses 9.81 m/s each second.
        EXPECT_NEAR(born[i].velocity.x, q.velocity.x, 1e-3f);
        EXPECT_NEAR(born[i].velocity.y - 9.81f, q.velocity.y, 0.05f);
        EXPECT_NEAR(born[i].position.x + born[i].velocity.x, q.position.x, 0.05f);
        EXPECT_NEAR(1, p.CurrentSize(q), 0.02f) << "half its size at half its life";
        EXPECT_NEAR(0.5f, p.CurrentColor(q).a, 0.02f);
    }
}

// Fading from a share of the life on: whole until then, then down to nothing at the end.
TEST_F(Particles, AFadeCanWaitForItsShareOfTheLife) {
    auto& p = MakeEmitter("Confetti");
    p.main.startLifetime = 2;
    p.overLifetime.fade = true;
    p.overLifetime.fadeFrom = 0.5f;
    p.emission.rateOverTime = 0;
    p.emission.bursts = {{0, 1}};
    p.Play();
    world.Step(1e-4f);
    ASSERT_EQ(1, p.particleCount());
    for (auto [at, alpha] : {std::pair{0.5f, 1.0f}, {0.99f, 1.0f}, {1.5f, 0.5f}, {1.9f, 0.1f}}) {
        // The times in the table are absolute while RunFor takes a span. Fading starts at 0.5 of 2
        // s, that is at 1 s, so at 1.5 s half of the remaining second is left and alpha is 0.5.
        world.RunFor(at - static_cast<float>(world.time().time));
        ASSERT_EQ(1, p.particleCount());
        EXPECT_NEAR(alpha, p.CurrentColor(p.particles()[0]).a, 0.03f) << "at " << at << " s";
    }
}

TEST_F(Particles, AConeSendsParticlesAlongTheEmittersForwardAxisWithinItsAngle) {
    auto& p = MakeEmitter("Fountain");
    p.transform().SetEulerAngles({-90, 0, 0});  // forward turned to point up
    p.shape.shapeType = ParticleSystemShapeType::Cone;
    p.shape.angle = 20;
    p.emission.rateOverTime = 0;
    p.emission.bursts = {{0, 50}};
    p.Play();
    world.Step(1e-4f);
    // The angle is measured from the axis to the side, so the whole cone opens 40 degrees; the
    // extra 0.01 allows for rounding.
    for (const Particle& q : p.particles())
        EXPECT_LE(Vector3::Angle(Vector3::up(), q.velocity), 20.01f);
}
