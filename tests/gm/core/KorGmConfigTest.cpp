/*
 * Checks what a KorGmConfig keeps in the shared preferences and what it works out from the clock,
 * the platform and the application version. The tests build configurations directly, without a
 * controller or a request, so one configuration can learn of another just through the preference
 * store. Clock, platform, version and advertising answer are process-wide overrides, which the
 * fixture's destructor puts back for the next test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/platform/Preferences.h"
#include "engine/platform/UtcClock.h"
#include "gm/core/KorGmConfig.h"
#include "tests/gm/core/GmFixture.h"

namespace {

using Engine::DateTime;
using Engine::DateTimeKind;
using Engine::Preferences;
using KorvexGM::KorGmConfig;

class GmConfig : public GmTests::GmTest {};

TEST_F(GmConfig, TheFirstRunIsRememberedAndTheAgeCountsCalendarDays) {
    Engine::UtcClock::Set(DateTime(2026, 12, 22, 23, 30, 0, DateTimeKind::Utc));
    {
        KorGmConfig first(42, "key");
        EXPECT_TRUE(first.IsFirstSession);
        EXPECT_EQ(Preferences::Shared().GetInt("gmIsFirstTime", -1), 0);
        EXPECT_EQ(Preferences::Shared().GetString("gmInitialLaunchTime"), "22 December 2026");
        EXPECT_EQ(first.UserAge(), 0);
    }
    // One hour later, but on the next calendar day.
    Engine::UtcClock::Set(DateTime(2026, 12, 23, 0, 30, 0, DateTimeKind::Utc));
    // A second configuration on the same store stands for the next run: it finds the flag and the
    // date that the first one wrote.
    KorGmConfig second(42, "key");
    EXPECT_FALSE(second.IsFirstSession);
    EXPECT_EQ(second.UserAge(), 1);

    // The age is worked out from the stored text at each call, so the object that just returned 1
    // falls back to 0 once the text is no date.
    Preferences::Shared().SetString("gmInitialLaunchTime", "not a date");
    EXPECT_EQ(second.UserAge(), 0);
}

TEST_F(GmConfig, TheDeviceIdStaysAsStoredByTheFirstRun) {
    Preferences::Shared().SetString("gmDeviceId", "device-from-an-earlier-run");
    KorGmConfig config(42, "key");
    EXPECT_EQ(config.DeviceId, "device-from-an-earlier-run");

    Preferences::Shared().DeleteKey("gmDeviceId");
    KorGmConfig fresh(42, "key");
    EXPECT_FALSE(fresh.DeviceId.empty());
    EXPECT_EQ(Preferences::Shared().GetString("gmDeviceId"), fresh.DeviceId);
}

TEST_F(GmConfig, FixedFactsAndTheClientVersion) {
    KorGmConfig config(42, "key");
    EXPECT_EQ(config.Environment(), 3);
    EXPECT_EQ(KorGmConfig::GetNonEmptyRefSource(), "NotIntegrated");
    EXPECT_EQ(config.PlatformId(), 0);
    // The same object follows the override, so the platform is read at each call and not kept from
    // construction.
    Engine::Application::SetPlatformOverride(Engine::RuntimePlatform::Android);
    EXPECT_EQ(config.PlatformId(), 2);
    Engine::Application::SetPlatformOverride(Engine::RuntimePlatform::IPhonePlayer);
    EXPECT_EQ(config.PlatformId(), 1);

    Engine::Application::SetVersion("2.5");
    EXPECT_EQ(config.ClientVersion(), 2.5f);
    // The version is read as a decimal number, so 1.10 equals 1.1 and ranks below 1.2.
    Engine::Application::SetVersion("1.10");
    EXPECT_EQ(config.ClientVersion(), 1.1f);
    // Two dots do not form a number. The result is NaN, which compares false with every minimum.
    Engine::Application::SetVersion("2.0.1");
    EXPECT_TRUE(std::isnan(config.ClientVersion()));
}

TEST_F(GmConfig, FlagsReadTrueOnlyForOne) {
    KorGmConfig config(42, "key");
    EXPECT_FALSE(config.IsPushTokenSent());
    // A stored 2 must read as false: the flag is compared with 1, not with "anything but zero".
    Preferences::Shared().SetInt("gmIsPushTokenSent", 2);
    EXPECT_FALSE(config.IsPushTokenSent());
    config.SetIsPushTokenSent(true);
    EXPECT_EQ(Preferences::Shared().GetInt("gmIsPushTokenSent"), 1);
    EXPECT_TRUE(config.IsPushTokenSent());
    EXPECT_EQ(config.PushToken(), std::nullopt);
    config.SetPushToken("token");
    EXPECT_EQ(config.PushToken(), "token");
}

TEST_F(GmConfig, TheAdvertisingIdAnswerArrivesOnALaterFrame) {
    const struct {
        const char* what;
        std::optional<std::string> answer;  // absent: the platform's own answer (no id)
        const char* stored;                 // the id stored afterwards; nullptr: none
        int events;
    } cases[] = {
        {"no id on this platform", std::nullopt, nullptr, 0},
        {"all zeros", std::string(KorGmConfig::AllZeroAdvertisingId), nullptr, 0},
        {"a usable id", std::string("ad-1234"), "ad-1234", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Preferences::Shared().DeleteAll();
        Engine::AdvertisingIdentifier::SetAnswerOverride(
            c.answer ? std::optional<Engine::AdvertisingIdentifier::Answer>({*c.answer, true, ""})
                     : std::nullopt);
        int events = 0;
        const auto token = KorGmConfig::AdvertisingIdReceived().Add([&] { ++events; });
        KorGmConfig config(42, "key");
        EXPECT_FALSE(config.IsAdvertisingIdReceived);
        Frames(1);
        EXPECT_TRUE(config.IsAdvertisingIdReceived);
        EXPECT_EQ(config.AdvertisingId(),
                  c.stored ? std::optional<std::string>(c.stored) : std::nullopt);
        EXPECT_EQ(events, c.events);
        // The event is static and the listener refers to this round's counter, so it has to go
        // before the counter does.
        KorGmConfig::AdvertisingIdReceived().Remove(token);
    }
    // A platform that never answers leaves the flag down; an earlier id stays stored.
    Engine::AdvertisingIdentifier::SetNeverAnswers(true);
    KorGmConfig waiting(42, "key");
    Frames(3);
    EXPECT_FALSE(waiting.IsAdvertisingIdReceived);
    // This id was stored by the last row of the table; nothing has emptied the store since.
    EXPECT_EQ(waiting.AdvertisingId(), "ad-1234");
}

}  // namespace
