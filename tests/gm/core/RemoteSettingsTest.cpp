/*
 * Feeds replies, failures and cached text to the remote settings and checks what the getters, the
 * variables, the events and the preferences then hold. Settings come from the service when its
 * reply carries a JSON object, otherwise from the text an earlier run stored, and failing both,
 * callers keep their defaults. A fixture records the events in one list, which also fixes their
 * order: received comes before initialized. Cached text must be in place before initialization,
 * since that is when it is read.
 */
#include <gtest/gtest.h>

#include "engine/platform/Preferences.h"
#include "gm/core/KorGm.h"
#include "gm/core/RemoteSettings/KorGmRemoteSettings.h"
#include "gm/core/RemoteSettings/RemoteVariable.h"
#include "tests/gm/core/GmFixture.h"

namespace {

using Engine::LogChannel;
using Engine::Preferences;
using KorvexGM::KorGm;
using KorvexGM::RemoteSettings::KorGmRemoteSettings;
using KorvexGM::RemoteSettings::RemoteBool;
using KorvexGM::RemoteSettings::RemoteFloat;
using KorvexGM::RemoteSettings::RemoteInt;
using KorvexGM::RemoteSettings::RemoteString;

class RemoteSettingsTest : public GmTests::GmTest {
protected:
    RemoteSettingsTest() {
        Configure();
        // Subscribing in the constructor comes ahead of any Initialize call, so no event of the
        // start is missed.
        KorGm::RemoteSettings().RemoteSettingsReceived.Add([this](bool ok) {
            events.push_back(std::string("received ") + (ok ? "true" : "false"));
        });
        KorGm::RemoteSettings().Initialized.Add([this](bool ok) {
            events.push_back(std::string("initialized ") + (ok ? "true" : "false"));
        });
    }

    void Start() {
        KorGm facade{KorvexGM::Models::KorGmGameSettings()};
        KorGm::Initialize(std::make_shared<KorvexGM::KorGmConfig>(42, SecretKey));
    }
    // Initializes with a reply that carries `settings` as the "settings" member's JSON text.
    void Receive(const std::string& settingsMember) {
        Start();
        // The text is pasted behind the member name unchanged, so a test can use either accepted
        // form: a JSON object, or a string that contains one with its quotes escaped.
        service.Answer(AwaitRequest("initialize"), 200,
                       GmTests::Accepted(R"("settings":)" + settingsMember));
        Frames(6);
    }
    // Fails the first request only. The retry comes about ten seconds later, so a test that wants
    // it has to let that time pass.
    void FailOnce() {
        Start();
        service.Fail(AwaitRequest("initialize"));
        Frames(6);
    }

    std::vector<std::string> events;
};

// The variables exist before the reply and are updated in place. `enabled` finds its key and
// raises ValueUpdated once; `interval` does not, so it keeps 3, stays marked as not updated and
// causes an error in the log.
TEST_F(RemoteSettingsTest, ReceivedSettingsUpdateTheVariablesThatHaveTheirKey) {
    RemoteBool enabled("idfaAuthorizationEnabled", true);
    RemoteInt interval("idfaAuthorizationInterval", 3);
    RemoteString constant("", "fixed");
    int updates = 0;
    enabled.ValueUpdated.Add([&] { ++updates; });
    Receive(R"("{\"idfaAuthorizationEnabled\":false,\"other\":1}")");
    EXPECT_FALSE(enabled.Value);
    EXPECT_TRUE(enabled.IsUpdated);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(interval.Value, 3);
    EXPECT_FALSE(interval.IsUpdated);
    EXPECT_TRUE(Logged(LogChannel::Error,
                       "Key: 'idfaAuthorizationInterval' does not exist in VelRemoteSettings."));
    EXPECT_EQ(constant.Value, "fixed");
    EXPECT_EQ(events, (std::vector<std::string>{"received true", "initialized true"}));
    // The cache holds the object's plain text, without the escapes it had inside the reply.
    EXPECT_EQ(Preferences::Shared().GetString("settings"),
              R"({"idfaAuthorizationEnabled":false,"other":1})");
    // A variable made afterwards takes the settings at once.
    RemoteInt other("other", 0);
    EXPECT_EQ(other.Value, 1);
    EXPECT_EQ(other.ToString(), "1");
}

// The getters convert from text, so "12" in quotes reads as the number 12. The default is for an
// absent key; a scalar of the wrong kind gives the type's zero instead, as with GetInt("word", 9),
// which is 0. Callers can't count on their default when the service sends a badly typed value.
TEST_F(RemoteSettingsTest, TheGettersReadTheTextFormOfEachValue) {
    Receive(R"({"i":"12","f":2.5,"b":"TRUE","s":7,"half":2.5,"word":"True","o":{"x":1},)"
            R"("a":[1,"2","x",3.6],"bad":["x"],"notList":5})");
    KorGmRemoteSettings& s = KorGm::RemoteSettings();
    EXPECT_EQ(s.GetInt("i", 9), 12);
    EXPECT_EQ(s.GetInt("half", 9), 0);  // "2.5" is no integer: 0, not the default
    EXPECT_EQ(s.GetInt("word", 9), 0);
    EXPECT_EQ(s.GetInt("absent", 9), 9);
    EXPECT_EQ(s.GetFloat("f", 1), 2.5f);
    EXPECT_EQ(s.GetFloat("word", 1), 0.0f);
    EXPECT_TRUE(s.GetBool("b", false));
    // The text 12 is not a true value, so the result is false although the default is true.
    EXPECT_FALSE(s.GetBool("i", true));
    EXPECT_EQ(s.GetString("s", "d"), "7");
    EXPECT_EQ(s.GetString("o", "d"), R"({"x":1})");
    // Elements are converted one by one: "2" becomes 2, "x" is left out and 3.6 is rounded to 4,
    // unlike GetInt, which gave 0 for 2.5.
    EXPECT_EQ(s.GetArray<int>("a", {9}), (std::vector<int>{1, 2, 4}));
    // When no element can be used, the default list is returned, not an empty one. A value that is
    // no list has the same result and logs an error as well.
    EXPECT_EQ(s.GetArray<int>("bad", {9}), (std::vector<int>{9}));
    EXPECT_EQ(s.GetArray<int>("notList", {9}), (std::vector<int>{9}));
    EXPECT_TRUE(Logged(LogChannel::Error, "Incoming object is NOT list!!!!"));
    // The object itself: a change to it is a change to the settings in use.
    auto object = s.GetObject("o", {});
    object->emplace_back("y", 2);
    EXPECT_EQ(s.GetString("o", ""), R"({"x":1,"y":2})");
    // The value under "i" is a text, not an object, so here the default does come back.
    EXPECT_EQ(*s.GetObject("i", {{"d", 1}}), (Engine::Value::Map{{"d", 1}}));
    // Variables follow the getters: 2.5 in an int variable gives 0, not its initial 5.
    RemoteInt half("half", 5);
    RemoteFloat number("f", 0);
    EXPECT_EQ(half.Value, 0);
    EXPECT_EQ(number.ToString(), "2.5");
}

// With no cache and a failed request both events carry false, but they still come, so code that
// waits for them can go on with the defaults.
TEST_F(RemoteSettingsTest, AFirstRunOfflineKeepsTheDefaultsAndStillStarts) {
    RemoteBool flag("idfaAuthenticationOnInitialize", true);
    FailOnce();
    EXPECT_EQ(events, (std::vector<std::string>{"received false", "initialized false"}));
    EXPECT_TRUE(flag.Value);
    EXPECT_FALSE(KorGm::RemoteSettings().HasKey("idfaAuthenticationOnInitialize"));
    EXPECT_TRUE(Logged(LogChannel::Error, "VelRemoteSettings did NOT received!"));
}

TEST_F(RemoteSettingsTest, AnOfflineRunUsesTheCacheOfTheLastOnlineRun) {
    Preferences::Shared().SetString("settings", R"({"idfaAuthorizationInterval":8})");
    RemoteInt interval("idfaAuthorizationInterval", 3);
    // The flag in the events tells whether settings were found, not whether the service answered:
    // the request fails, yet both events carry true because of the cache.
    FailOnce();
    EXPECT_EQ(interval.Value, 8);
    EXPECT_EQ(events, (std::vector<std::string>{"received true", "initialized true"}));
    // The service's settings arriving later are taken too.
    Seconds(10.1f);
    // The wait of 10.1 s lets the retry go out, so this answers the second request. Its 9 then
    // replaces the cached 8 in the existing variable.
    service.Answer(AwaitRequest("initialize", 2), 200,
                   GmTests::Accepted(R"("settings":{"idfaAuthorizationInterval":9})"));
    Frames(3);
    EXPECT_EQ(interval.Value, 9);
}

TEST_F(RemoteSettingsTest, OnlyJsonObjectsAreTakenStoredOrReported) {
    const char* cache = R"({"idfaAuthorizationInterval":8})";
    // storedAfter equals storedBefore in every row: unusable input neither overwrites nor deletes
    // what is stored. A list in the reply leaves the cache in use and reports true, while broken
    // JSON without a cache reports false. The corrupt cache stays stored but counts as no
    // settings.
    const struct {
        const char* what;
        const char* storedBefore;  // nullptr: no cache
        const char* member;        // the reply's "settings"; nullptr: none; "" : offline
        const char* storedAfter;
        const char* firstEvent;
    } cases[] = {
        {"a reply whose settings are a list", cache, R"("[1,2]")", cache, "received true"},
        {"a reply whose settings are not JSON", nullptr, R"("{oops")", nullptr, "received false"},
        {"a reply without settings", cache, nullptr, cache, "received true"},
        {"a corrupt cache, offline", "[not an object", "", "[not an object", "received false"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Engine::World fresh;
        GmTests::FakeService fake;
        fake.Install();
        Configure();
        if (c.storedBefore) {
            Preferences::Shared().SetString("settings", c.storedBefore);
        } else {
            // The rows share the preferences, so a row without a cache has to remove the one left
            // by the row before it.
            Preferences::Shared().DeleteKey("settings");
        }
        std::vector<bool> received;
        KorGm::RemoteSettings().RemoteSettingsReceived.Add(
            [&](bool ok) { received.push_back(ok); });
        KorGm facade{KorvexGM::Models::KorGmGameSettings()};
        KorGm::Initialize(std::make_shared<KorvexGM::KorGmConfig>(42, SecretKey));
        fresh.RunFrames(3);
        ASSERT_EQ(fake.sent.size(), 1u);
        // The null check must come first, because building a std::string from a null pointer is
        // undefined.
        if (c.member != nullptr && std::string(c.member).empty()) {
            fake.Fail(0);
        } else {
            fake.Answer(
                0, 200,
                GmTests::Accepted(c.member ? std::string(R"("settings":)") + c.member : ""));
        }
        fresh.RunFrames(3);
        ASSERT_FALSE(received.empty());
        // Just the first event is compared, since more than one may have arrived by now.
        EXPECT_EQ(received[0], std::string(c.firstEvent) == "received true");
        EXPECT_EQ(Preferences::Shared().HasKey("settings"), c.storedAfter != nullptr);
        if (c.storedAfter) {
            EXPECT_EQ(Preferences::Shared().GetString("settings"), c.storedAfter);
        }
    }
}

}  // namespace
