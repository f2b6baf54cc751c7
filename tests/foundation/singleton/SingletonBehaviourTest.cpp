/*
 * Checks the life of a scene singleton. Director counts its OnAwake calls, so the tests can tell
 * one initialisation from two, whether it is triggered by Director::Instance() or by the component
 * waking. Reader calls Instance() from its own Awake to force the early case. The tests also cover
 * a missing, a duplicate and a destroyed instance.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/singleton/SingletonBehaviour.h"
#include "tests/support/EngineTest.h"

namespace SingletonTest {

// A scene singleton that counts its one-time initialisations.
class Director : public KorvexUtils::SingletonBehaviour<Director> {
public:
    int awakenings = 0;

protected:
    void OnAwake() override { ++awakenings; }
};

// A component that reads Director::Instance() when it wakes.
class Reader : public Engine::Component {
public:
    Director* seen = nullptr;
    void Awake() override { seen = Director::Instance(); }
};

}  // namespace SingletonTest

using SingletonTest::Director;
using SingletonTest::Reader;

namespace {

constexpr const char* kMissing =
    "An instance of SingletonTest::Director is needed in the scene, but there is none.";

class Singleton : public TestSupport::EngineTest {
protected:
    std::vector<std::string> Errors() const { return log.Texts(Engine::LogChannel::Error); }
};

}  // namespace

TEST_F(Singleton, InstanceReachedBeforeItWakesInitialisesOnce) {
    // Both components wake when the object becomes active: the reader first.
    Engine::GameObject& object = scene().CreateGameObject("root");
    // Adding a component to an active object wakes it at once, so the object is switched off until
    // both are in place. Otherwise Reader would wake before a Director exists and get null.
    object.SetActive(false);
    Reader& reader = object.AddComponent<Reader>();
    Director& director = object.AddComponent<Director>();
    object.SetActive(true);

    EXPECT_EQ(&director, reader.seen);
    EXPECT_EQ(1, director.awakenings);
    EXPECT_EQ(&director, Director::Instance());
    EXPECT_EQ(1, director.awakenings);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(Singleton, InstanceThatWakesByItselfInitialisesOnce) {
    Director& director = scene().CreateGameObject("d").AddComponent<Director>();
    EXPECT_EQ(1, director.awakenings);
    EXPECT_EQ(&director, Director::Instance());
    EXPECT_EQ(1, director.awakenings);
}

// A failed lookup is not remembered as reported: two reads give two messages.
TEST_F(Singleton, WithoutOneInTheSceneEveryReadIsAnError) {
    EXPECT_EQ(nullptr, Director::Instance());
    EXPECT_EQ(nullptr, Director::Instance());
    EXPECT_EQ((std::vector<std::string>{kMissing, kMissing}), Errors());
}

TEST_F(Singleton, SecondOneDestroysItsOwnObject) {
    Director& first = scene().CreateGameObject("first").AddComponent<Director>();
    Engine::GameObject& second = scene().CreateGameObject("second");
    // The duplicate wakes inside AddComponent, while first is already in place, and marks its own
    // object for destruction without running OnAwake. The object leaves the scene at the next
    // step.
    Director& duplicate = second.AddComponent<Director>();
    EXPECT_EQ(0, duplicate.awakenings);
    EXPECT_TRUE(second.IsDestroying());
    world.Step(0.02f);

    EXPECT_EQ(nullptr, scene().Find("second"));
    EXPECT_EQ(&first, Director::Instance());
    EXPECT_EQ(1, first.awakenings);
}

TEST_F(Singleton, DestroyedInstanceIsFoundAnew) {
    Engine::GameObject& old = scene().CreateGameObject("old");
    old.AddComponent<Director>();
    scene().Destroy(old);
    world.Step(0.02f);
    EXPECT_EQ(nullptr, Director::Instance());
    EXPECT_EQ(std::vector<std::string>{kMissing}, Errors());

    // A replacement added while inactive is found on the next read, and initialised then.
    Engine::GameObject& fresh = scene().CreateGameObject("fresh");
    fresh.SetActive(false);
    Director& replacement = fresh.AddComponent<Director>();
    // An inactive object is not found. The error list was compared before this read, so it does
    // not matter here whether the miss is logged.
    EXPECT_EQ(nullptr, Director::Instance());
    fresh.SetActive(true);
    EXPECT_EQ(&replacement, Director::Instance());
    EXPECT_EQ(1, replacement.awakenings);
}
