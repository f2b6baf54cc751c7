#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"

using Engine::Event;

namespace {

// The source must be set before OnValueOnce is raised, because that method removes itself through
// the pointer. OnValue does not use it.
struct Listener {
    std::vector<std::string>* log;
    std::string name;
    Event<int>* source = nullptr;
    void OnValue(int v) { log->push_back(name + std::to_string(v)); }
    void OnValueOnce(int v) {
        log->push_back(name + "once" + std::to_string(v));
        source->Remove(this, &Listener::OnValueOnce);
    }
};

// A scene object as the engine destroys it: its life ends before its memory is freed.
struct SceneListener : Engine::Object {
    int calls = 0;
    void OnRaise() { ++calls; }
    void Destroy() { ExpireLife(); }
};

}  // namespace

TEST(Event, MemberListenersAreRemovedByObjectAndMethod) {
    std::vector<std::string> log;
    Event<int> e;
    Listener a{&log, "a"}, b{&log, "b"};
    e.Add(&a, &Listener::OnValue);
    e.Add(&b, &Listener::OnValue);
    e.Add(&a, &Listener::OnValue);  // subscribed twice, like a C# event
    // Takes off one of the two subscriptions of a, and the later one: had the first gone, the log
    // would read b1, a1.
    e.Remove(&a, &Listener::OnValue);
    e.Raise(1);
    EXPECT_EQ((std::vector<std::string>{"a1", "b1"}), log);
    e.Remove(&a, &Listener::OnValueOnce);  // never added: nothing happens
    e.Remove(&a, &Listener::OnValue);
    e.Remove(&b, &Listener::OnValue);
    EXPECT_FALSE(e.HasListeners());
}

TEST(Event, RaiseUsesASnapshotSoListenersMayRemoveThemselves) {
    std::vector<std::string> log;
    Event<int> e;
    Listener once{&log, "x", &e};
    e.Add(&once, &Listener::OnValueOnce);
    // Declared ahead of the lambda that captures it by reference. It receives its real token
    // below, before the first raise.
    Event<int>::Token later = 0;
    e.Add([&](int v) {
        log.push_back("remover" + std::to_string(v));
        e.Remove(later);  // removed during the raise: still called this time
        e.Add([&](int) { log.push_back("added"); });  // added during the raise: not called
    });
    later = e.Add([&](int v) { log.push_back("later" + std::to_string(v)); });
    e.Raise(1);
    EXPECT_EQ((std::vector<std::string>{"xonce1", "remover1", "later1"}), log);
    log.clear();
    // The first raise took off the once listener and the later one, and added a new one, so two
    // remain. The remover now removes a token already gone, which must do no harm, and adds
    // another listener that is not heard yet.
    e.Raise(2);
    EXPECT_EQ((std::vector<std::string>{"remover2", "added"}), log);
}

TEST(Event, TokensRemoveLambdas) {
    int calls = 0;
    Event<> e;
    // The amounts 1 and 10 differ so that the sum tells which listener ran.
    auto t1 = e.Add([&] { calls += 1; });
    e.Add([&] { calls += 10; });
    e.Remove(t1);
    e.Raise();
    EXPECT_EQ(10, calls);
    EXPECT_EQ(1u, e.ListenerCount());
}

TEST(Event, AScopedConnectionRemovesItsListenerWhenItGoes) {
    std::vector<std::string> log;
    Event<int> e;
    Listener a{&log, "a"};
    {
        Engine::ScopedConnection member = e.Connect(&a, &Listener::OnValue);
        Engine::ScopedConnection lambda =
            e.Connect([&](int v) { log.push_back(std::to_string(v)); });
        EXPECT_TRUE(member.Connected());
        e.Raise(1);
    }
    e.Raise(2);
    EXPECT_EQ((std::vector<std::string>{"a1", "1"}), log);
    EXPECT_EQ(0u, e.ListenerCount());
}

TEST(Event, ScopedConnectionsMoveReplaceAndDisconnect) {
    int calls = 0;
    Event<> e;
    Engine::ScopedConnection first = e.Connect([&] { calls += 1; });
    // The listener passes to the new owner, so when first is destroyed it must not take the
    // listener off.
    Engine::ScopedConnection moved = std::move(first);
    EXPECT_FALSE(first.Connected());
    EXPECT_TRUE(moved.Connected());
    moved = e.Connect([&] { calls += 10; });  // the first listener goes
    e.Raise();
    EXPECT_EQ(10, calls);
    moved.Disconnect();
    EXPECT_FALSE(moved.Connected());
    e.Raise();
    EXPECT_EQ(10, calls);

    // A plain connection leaves its listener alone until told; one removed another way
    // reads as disconnected.
    Engine::Connection kept = e.Connect([&] { calls += 100; });
    EXPECT_TRUE(kept.Connected());
    // Removes the listener behind the connection's back, so the Disconnect below has nothing left
    // to do.
    e.Clear();
    EXPECT_FALSE(kept.Connected());
    kept.Disconnect();
}

TEST(Event, ADestroyedSceneObjectIsNotCalledThroughItsConnection) {
    Event<> e;
    SceneListener listener;
    Engine::ScopedConnection c = e.Connect(&listener, &SceneListener::OnRaise);
    e.Raise();
    listener.Destroy();
    e.Raise();
    EXPECT_EQ(1, listener.calls);
}

// The event is on the heap so that it can be destroyed while the connection is still in scope.
TEST(Event, AConnectionMayOutliveItsEvent) {
    auto e = std::make_unique<Event<int>>();
    Engine::ScopedConnection c = e->Connect([](int) {});
    Event<int> copy = *e;  // a copy's listeners are its own
    e.reset();
    EXPECT_FALSE(c.Connected());
    // There is no event left to disconnect from, and the copy must keep its listener.
    c.Disconnect();
    EXPECT_EQ(1u, copy.ListenerCount());
}

TEST(Event, AOneShotFiresOnceEvenWhenRaisedAgainDuringTheRaise) {
    std::vector<std::string> log;
    Event<int> e;
    bool nested = false;
    // An earlier listener raises again: the nested raise fires the one-shot, and the outer
    // raise, whose snapshot still holds it, must not fire it a second time.
    e.Add([&](int v) {
        log.push_back("first" + std::to_string(v));
        if (!std::exchange(nested, true)) e.Raise(v + 10);
    });
    e.AddOnce([&](int v) {
        log.push_back("once" + std::to_string(v));
        e.Raise(v + 100);  // raised from inside itself: already gone
    });
    e.Raise(1);
    EXPECT_EQ((std::vector<std::string>{"first1", "first11", "once11", "first111"}), log);
    EXPECT_EQ(1u, e.ListenerCount());
}

TEST(Event, AOneShotWaitsForItsConditionAndCanBeRemovedBeforeItFires) {
    std::vector<int> fired;
    Event<int> e;
    e.AddOnce([&](int v) { fired.push_back(v); }, [](int v) { return v > 1; });
    auto removed = e.AddOnce([&](int v) { fired.push_back(-v); });
    EXPECT_TRUE(e.Contains(removed));
    e.Remove(removed);
    e.Raise(0);
    e.Raise(1);
    EXPECT_EQ(1u, e.ListenerCount());  // still waiting
    e.Raise(2);
    e.Raise(3);
    EXPECT_EQ((std::vector<int>{2}), fired);
    EXPECT_FALSE(e.HasListeners());
}

TEST(Event, ACopiedOneShotFiresOnceInEachEvent) {
    int calls = 0;
    Event<> e;
    e.AddOnce([&] { ++calls; });
    Event<> copy = e;
    e.Raise();
    e.Raise();
    copy.Raise();
    EXPECT_EQ(2, calls);
    EXPECT_FALSE(copy.HasListeners());
}
