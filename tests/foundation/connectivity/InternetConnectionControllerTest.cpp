/*
 * Checks a connection monitor that polls the network state, raises events on changes and runs
 * actions waiting for a connection. Each test sets a pretended network state, initializes the
 * monitor and runs the world for a stretch of simulated time, then compares the recorded events,
 * the actions that ran or the reported state. The monitor is reached through static calls, so the
 * fixture undoes its subscriptions and its network override after each test. Run times are chosen
 * around the poll interval of one second.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/Application.h"
#include "foundation/connectivity/InternetConnectionController.h"
#include "foundation/routines/CoroutineController.h"
#include "tests/support/EngineTest.h"

using Engine::Application;
using Engine::NetworkReachability;
using KorvexUtils::InternetConnectionController;

namespace {

constexpr float kFrame = 0.02f;

// Plays the platform's reachability and records the monitor's events in order.
class Connectivity : public TestSupport::EngineTest {
protected:
    // Each test starts offline unless it sets another state before Initialize. Subscribing here,
    // ahead of Initialize, is needed to catch events raised inside that call.
    void SetUp() override {
        Network(NetworkReachability::NotReachable);
        _status = InternetConnectionController::StatusChanged.Add(
            [this](bool connected) { events.push_back(std::string("status ") + Flag(connected)); });
        // The flag tells whether there was a connection before the change, so going from offline
        // to online records false.
        _source = InternetConnectionController::ConnectionSourceChanged.Add(
            [this](bool before) { events.push_back(std::string("source ") + Flag(before)); });
    }
    void TearDown() override {
        // The handlers capture this fixture, while the events are static and outlive it. A handler
        // left behind would write into a destroyed object.
        InternetConnectionController::StatusChanged.Remove(_status);
        InternetConnectionController::ConnectionSourceChanged.Remove(_source);
        // Clears the override, so the pretended state does not leak into later tests.
        Application::SetReachabilityOverride(std::nullopt);
    }

    static void Network(NetworkReachability reachability) {
        Application::SetReachabilityOverride(reachability);
    }
    static const char* Flag(bool value) { return value ? "true" : "false"; }
    // 1 / kFrame is 50 frames per second.
    void Seconds(float seconds) { world.RunFor(seconds, 1 / kFrame); }

    std::vector<std::string> events;

private:
    uint64_t _status = 0, _source = 0;
};

}  // namespace

TEST_F(Connectivity, OfflineStartRaisesNothingAndRunsTheActionOnceTheNetworkComes) {
    InternetConnectionController::Initialize();
    EXPECT_FALSE(InternetConnectionController::HasConnection());
    int runs = 0;
    InternetConnectionController::DoAfterConnectionAvailable([&] { ++runs; });
    Seconds(3);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(0, runs);

    Network(NetworkReachability::ReachableViaLocalAreaNetwork);
    // One poll interval plus one frame, so a poll is sure to fall within the run.
    Seconds(1.02f);
    EXPECT_EQ(1, runs);
    EXPECT_TRUE(InternetConnectionController::HasConnection());
    // The source event comes before the status event.
    EXPECT_EQ((std::vector<std::string>{"source false", "status true"}), events);

    // Once connected, a later action runs at once; the first one does not run again.
    InternetConnectionController::DoAfterConnectionAvailable([&] { runs += 10; });
    // 1 + 10 gives 11; a second run of the first action would give 12.
    EXPECT_EQ(11, runs);
}

TEST_F(Connectivity, ChangesOfReachabilityRaiseTheirEvents) {
    struct Case {
        const char* name;
        NetworkReachability from, to;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"local network to carrier",
         NetworkReachability::ReachableViaLocalAreaNetwork,
         NetworkReachability::ReachableViaCarrierDataNetwork,
         {"source true"}},
        {"losing the network",
         NetworkReachability::ReachableViaCarrierDataNetwork,
         NetworkReachability::NotReachable,
         {"source true", "status false"}},
        {"finding the network",
         NetworkReachability::NotReachable,
         NetworkReachability::ReachableViaCarrierDataNetwork,
         {"source false", "status true"}},
        {"no change",
         NetworkReachability::ReachableViaLocalAreaNetwork,
         NetworkReachability::ReachableViaLocalAreaNetwork,
         {}},
    };
    for (const Case& c : cases) {
        // Each case has its own world and calls Initialize again, so its polling starts in that
        // world.
        Engine::World w;
        Network(c.from);
        InternetConnectionController::Initialize();
        w.RunFor(0.5f, 1 / kFrame);
        // Drops what the start itself raised, such as the events for a network that was already
        // there, so only the change below is compared.
        events.clear();

        Network(c.to);
        w.RunFor(1.02f, 1 / kFrame);
        EXPECT_EQ(c.events, events) << c.name;
        EXPECT_EQ(c.to != NetworkReachability::NotReachable,
                  InternetConnectionController::HasConnection())
            << c.name;
    }
}

TEST_F(Connectivity, ReachableAtStartIsAppliedInsideInitialize) {
    Network(NetworkReachability::ReachableViaCarrierDataNetwork);
    InternetConnectionController::Initialize();
    // No frame has run yet, so both events must come from within Initialize and not from a later
    // poll.
    EXPECT_EQ((std::vector<std::string>{"source false", "status true"}), events);
    EXPECT_TRUE(InternetConnectionController::HasConnection());
}

TEST_F(Connectivity, PollFollowsTheNetworkWithinASecond) {
    InternetConnectionController::Initialize();
    Seconds(0.5f);
    Network(NetworkReachability::ReachableViaLocalAreaNetwork);
    // The first poll after Initialize was at frame 1; the next is one second later.
    Seconds(0.5f);
    // One second has passed in all, which is 50 frames, and the next poll has not come yet. The
    // two extra frames below reach it.
    EXPECT_FALSE(InternetConnectionController::HasConnection());
    Seconds(0.04f);
    EXPECT_TRUE(InternetConnectionController::HasConnection());
}

TEST_F(Connectivity, QueuedActionsRunInOrderOnTheSameChange) {
    InternetConnectionController::Initialize();
    std::vector<int> ran;
    // The counter is captured by value because the actions run after the loop has ended.
    for (int i = 1; i <= 3; ++i)
        InternetConnectionController::DoAfterConnectionAvailable([&ran, i] { ran.push_back(i); });
    Network(NetworkReachability::ReachableViaCarrierDataNetwork);
    Seconds(1.1f);
    EXPECT_EQ((std::vector<int>{1, 2, 3}), ran);

    // Each ran once: a later reconnection does not run them again.
    Network(NetworkReachability::NotReachable);
    Seconds(1.1f);
    Network(NetworkReachability::ReachableViaCarrierDataNetwork);
    Seconds(1.1f);
    EXPECT_EQ((std::vector<int>{1, 2, 3}), ran);
}

TEST_F(Connectivity, SecondInitializeStartsNoSecondPoll) {
    // The debug flag is static, so it is switched on just for the two calls and off again before
    // the checks.
    KorvexLog::KorLog::IsDebugModeOn = true;
    InternetConnectionController::Initialize();
    InternetConnectionController::Initialize();
    KorvexLog::KorLog::IsDebugModeOn = false;
    EXPECT_TRUE(log.Texts(Engine::LogChannel::Error).empty());
    // The poll is looked up by name, so this string has to match the one the monitor starts it
    // under.
    EXPECT_TRUE(KorvexCoroutine::CoroutineController::IsCoroutineRunning(
        "InternetConnectionControllerCheckInternetConnectionRoutine"));
}
