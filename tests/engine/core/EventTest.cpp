#include <gtest/gtest.h>

#include "engine/core/Event.h"

using Engine::Event;

namespace {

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

}  // namespace

TEST(Event, MemberListenersAreRemovedByObjectAndMethod) {
    std::vector<std::string> log;
    Event<int> e;
    Listener a{&log, "a"}, b{&log, "b"};
    e.Add(&a, &Listener::OnValue);
    e.Add(&b, &Listener::OnValue);
    e.Add(&a, &Listener::OnValue);  // subscribed twice, like a C# event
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
    e.Raise(2);
    EXPECT_EQ((std::vector<std::string>{"remover2", "added"}), log);
}

TEST(Event, TokensRemoveLambdas) {
    int calls = 0;
    Event<> e;
    auto t1 = e.Add([&] { calls += 1; });
    e.Add([&] { calls += 10; });
    e.Remove(t1);
    e.Raise();
    EXPECT_EQ(10, calls);
    EXPECT_EQ(1u, e.ListenerCount());
}
