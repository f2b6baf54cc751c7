/*
 * Checks how the GM client initializes: what it sends, which replies it accepts, and how it waits,
 * retries and refuses repeated starts. Start sets up the facade and begins an attempt, frames
 * carry it to the fake transport, and the test answers by request index before running more frames
 * to let the reply take effect. The KorGm state is static, so it is read through the class after
 * the facade object is gone. Time matters throughout: retries and waits are measured by running
 * the world for just under and just over the expected delay.
 */
#include <gtest/gtest.h>

#include "engine/platform/Preferences.h"
#include "engine/platform/UtcClock.h"
#include "foundation/connectivity/InternetConnectionController.h"
#include "gm/core/KorGm.h"
#include "gm/core/RemoteSettings/KorGmRemoteSettings.h"
#include "tests/gm/core/GmFixture.h"

namespace {

using Engine::LogChannel;
using KorvexGM::KorGm;
using KorvexGM::Models::InitializationStatus;

class GmInitialization : public GmTests::GmTest {
protected:
    GmInitialization() {
        // Configuring and subscribing before any test calls Start means the list also holds the
        // first status of the first attempt.
        Configure();
        statusToken =
            KorGm::StatusChanged().Add([this](InitializationStatus s) { statuses.push_back(s); });
    }

    // The controller's path: the facade, its configuration, then initialization.
    void Start(int gameId = 42) {
        // The facade object ends with this function, but the settings it brought stay readable
        // through KorGm::GameSettings(). Tests that adjust those settings do so after Start.
        KorGm facade(KorvexGM::Models::KorGmGameSettings("store-id", true, false, false));
        KorGm::Initialize(std::make_shared<KorvexGM::KorGmConfig>(gameId, SecretKey));
    }

    std::vector<InitializationStatus> statuses;
    uint64_t statusToken = 0;
};

// The fields are compared as a vector of pairs, so a missing, additional or reordered field fails
// the test as much as a wrong value.
TEST_F(GmInitialization, TheRequestCarriesTheDeviceFieldsInOrder) {
    Engine::Application::SetVersion("1.5");
    Engine::Preferences::Shared().SetString("gmAdvertisingId", "ad-42");
    Start();
    const std::size_t i = AwaitRequest("initialize");
    const auto& request = service.sent[i].request;
    EXPECT_EQ(request.url, std::string(Url) + "/initialize");
    EXPECT_EQ(request.timeoutSeconds, 5);
    // Device id, language, model and system differ between machines, so the expected values are
    // taken from the live configuration instead of being written out.
    const KorvexGM::KorGmConfig& config = *KorGm::Config();
    EXPECT_EQ(service.FieldsOf(i), (GmTests::Fields{{"clientApiVersion", "1.1"},
                                                    {"secretKey", SecretKey},
                                                    {"gameId", "42"},
                                                    {"platform", "0"},
                                                    {"environment", "3"},
                                                    {"deviceId", config.DeviceId},
                                                    {"userAge", "0"},
                                                    {"lang", config.Language},
                                                    {"deviceModel", config.DeviceModel},
                                                    {"deviceOs", config.DeviceOs},
                                                    {"clientVersion", "1.5"},
                                                    {"advertiserId", "ad-42"},
                                                    {"refSource", "NotIntegrated"},
                                                    {"adjustId", "NotIntegrated"}}));
    // The request is still unanswered, so no further status may have been reported.
    EXPECT_EQ(statuses, std::vector<InitializationStatus>{InitializationStatus::Initializing});
    // The key goes to the service only.
    for (const auto& line : log.Lines())
        EXPECT_EQ(line.text.find(SecretKey), std::string::npos) << line.text;
}

TEST_F(GmInitialization, ASuccessfulReplySetsIdentityGameSettingsAndServerTime) {
    // Setting the clock makes the logged server time predictable: 12:00:00 on the device less one
    // minute is 11:59:00.
    Engine::UtcClock::Set(Engine::DateTime(2026, 12, 24, 12, 0, 0, Engine::DateTimeKind::Utc));
    Engine::Preferences::Shared().SetString("gmAdvertisingId", "ad-42");
    Start();
    // Set after Start so that the client holds a value the reply could overwrite. The reply
    // carries 0, which must leave 1.2 in place.
    KorGm::GameSettings().minClientVersion = 1.2f;
    std::vector<std::string> order;
    // The listener pins the order of completion: the player id and the initialized flag are set
    // first, then listeners run, and only afterwards does the status become Initialized. Code that
    // runs in a listener must therefore test the flag and not the status.
    KorGm::DoAfterInitialized([&](const KorGm::Parameters& p, const auto& settings) {
        order.push_back("listener " + std::to_string(p.Find("playerId")->AsInt()) + " " +
                        settings.appStoreId.value_or("?"));
        EXPECT_TRUE(KorGm::IsInitialized());
        EXPECT_NE(KorGm::Status(), InitializationStatus::Initialized);
    });
    const std::size_t i = AwaitRequest("initialize");
    // The server's clock runs one minute behind the device's.
    const int64_t serverMs =
        (Engine::DateTime::UtcNow().AddMinutes(-1) - Engine::DateTime::UnixEpoch()).Ticks() /
        Engine::TimeSpan::TicksPerMillisecond;
    // This reply mixes top-level members with gameSettings, a string that holds JSON of its own.
    // It leaves out appStoreId, so the store id given in Start has to survive.
    service.Answer(
        i, 200,
        GmTests::Accepted(
            R"("abTestId":7,"abTestGroup":2.5,"serverTime":)" + std::to_string(serverMs) +
            R"(,"gameSettings":"{\"minClientVersion\":0,\"trackProgress\":true,\"adjustGiftEvent\":\"gift\"}")"));
    Frames(2);
    EXPECT_EQ(KorGm::PlayerId(), 1234);
    EXPECT_EQ(KorGm::Status(), InitializationStatus::Initialized);
    EXPECT_EQ(KorGm::Config()->AbTestId, 7);
    EXPECT_EQ(KorGm::Config()->AbTestGroup, 2);  // 2.5 rounds to even
    EXPECT_TRUE(KorGm::Config()->IsAdvertisingIdUpdated());
    // The copy rule: a minimum of 0 and an absent store id keep what was there.
    EXPECT_EQ(KorGm::GameSettings().minClientVersion, 1.2f);
    EXPECT_EQ(KorGm::GameSettings().appStoreId, "store-id");
    EXPECT_TRUE(KorGm::GameSettings().trackProgress);
    EXPECT_EQ(KorGm::GameSettings().adjustGiftEvent, "gift");
    EXPECT_FALSE(KorGm::GameSettings().legacyMarketingEnabled);  // always copied
    EXPECT_EQ(order, std::vector<std::string>{"listener 1234 store-id"});
    // The difference is device time minus server time, so a server that runs behind gives a
    // positive 60.
    EXPECT_DOUBLE_EQ((Engine::DateTime::UtcNow() - KorGm::ServerTimeNow()).TotalSeconds(), 60);
    EXPECT_TRUE(Logged(LogChannel::Info,
                       "Server Time is set to 12/24/2026 11:59:00 Time Difference is 60"));
    EXPECT_TRUE(Logged(LogChannel::Warning, "Initialization completed! PlayerId: 1234"));
    // Afterwards the action runs at once, and a second start is refused.
    int later = 0;
    KorGm::DoAfterInitialized([&] { ++later; });
    EXPECT_EQ(later, 1);
    // A refused start logs an error and leaves the finished initialization as it is.
    KorGm::Initialize(std::make_shared<KorvexGM::KorGmConfig>(42, SecretKey));
    EXPECT_TRUE(Logged(LogChannel::Error, "[KorGm] [Initialize]: Already initialized!"));
}

// The reply has abTestGroup but no abTestId. The two are used as a pair, so the group stays 0 even
// though 2 was sent.
TEST_F(GmInitialization, WithoutServerTimeOrAbTestTheDefaultsStay) {
    Engine::UtcClock::Set(Engine::DateTime(2026, 12, 24, 12, 0, 0, Engine::DateTimeKind::Utc));
    Start();
    service.Answer(AwaitRequest("initialize"), 200, GmTests::Accepted(R"("abTestGroup":2)"));
    Frames(2);
    ASSERT_TRUE(KorGm::IsInitialized());
    EXPECT_EQ(KorGm::Config()->AbTestId, 0);
    EXPECT_EQ(KorGm::Config()->AbTestGroup, 0);
    EXPECT_EQ(KorGm::ServerTimeNow(), Engine::DateTime::UtcNow());
}

// Each of these replies fails the attempt before anything changes, and is retried.
TEST_F(GmInitialization, AReplyThatCannotBeUsedWholeIsAFailedAttempt) {
    // The cases cover the checks in turn. Status 500 fails although its body would be acceptable,
    // and "[5]" is valid JSON but has no return code, which is reported as -1. A player id must be
    // a positive number in range, so 0, -3 and 1e40 are refused like a missing, null or text
    // value.
    const struct {
        long status;
        const char* body;
        const char* why;  // part of the error, or nullptr for the generic one only
    } cases[] = {
        {500, R"({"ServerReturnCode":0,"playerId":5})", nullptr},
        {200, R"({"ServerReturnCode":-1})", "Server Error! ServerReturnCode: -1"},
        {200, "{\"ServerReturnCode\":0,\"playerId\":5", "Response CAN NOT be parsed"},
        {200, "[5]", "Server Error! ServerReturnCode: -1"},
        {200, R"({"ServerReturnCode":0})", "MALFORMED playerId"},
        {200, R"({"ServerReturnCode":0,"playerId":null})", "MALFORMED playerId"},
        {200, R"({"ServerReturnCode":0,"playerId":0})", "MALFORMED playerId"},
        {200, R"({"ServerReturnCode":0,"playerId":-3})", "MALFORMED playerId"},
        {200, R"({"ServerReturnCode":0,"playerId":1e40})", "MALFORMED playerId"},
        {200, R"({"ServerReturnCode":0,"playerId":"x"})", "MALFORMED playerId"},
    };
    Start();
    // Counts requests from 1, because AwaitRequest takes the number wanted and the fake keeps the
    // earlier ones. The ten cases use attempts 1 to 10, and the good reply at the end answers the
    // eleventh.
    std::size_t attempt = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        // Clearing per case lets the count below be exactly one failure for each attempt.
        log.Clear();
        const std::size_t i = AwaitRequest("initialize", ++attempt);
        // The first attempt allows the service 5 s, every retry in this loop 10 s.
        EXPECT_EQ(service.sent[i].request.timeoutSeconds, attempt == 1 ? 5 : 10);
        service.Answer(i, c.status, c.body);
        Frames(2);
        EXPECT_FALSE(KorGm::IsInitialized());
        EXPECT_EQ(KorGm::Config()->AbTestId, 0);
        EXPECT_EQ(KorGm::Status(), InitializationStatus::Failed);
        EXPECT_EQ(CountLogged(LogChannel::Error,
                              "Initialization FAILED!\nresponseCode: " + std::to_string(c.status)),
                  1);
        if (c.why) {
            EXPECT_TRUE(Logged(LogChannel::Error, c.why));
        }
        // The next attempt starts 10 s of real time later, not before.
        Seconds(9.5f);
        EXPECT_EQ(service.To("initialize").size(), attempt);
        Seconds(0.6f);
    }
    // And a good reply still initializes after all of that.
    service.Answer(AwaitRequest("initialize", ++attempt), 200, GmTests::Accepted());
    Frames(2);
    EXPECT_TRUE(KorGm::IsInitialized());
}

// One malformed optional member is left out with a warning naming it; the attempt succeeds
// and the rest of the reply is used.
struct MalformedMember {
    // Text spliced into an otherwise accepted reply, without a leading or trailing comma because
    // Accepted adds the one in front.
    std::string members;
    // The name the warning must give, with a dotted path when the fault lies inside gameSettings.
    std::string skipped;
    // Which parts of the reply must still take effect. The A/B id and group share one flag, since
    // a fault in either drops both.
    bool abTestUsed, timeUsed, settingsUsed;
    // GoogleTest finds this by argument-dependent lookup and prints the members text for a failing
    // case.
    friend void PrintTo(const MalformedMember& m, std::ostream* out) { *out << m.members; }
};

// Deriving from both classes keeps Start and the fake service available while GetParam supplies
// the case.
class GmInitializationWithAMalformedMember : public GmInitialization,
                                             public testing::WithParamInterface<MalformedMember> {};

TEST_P(GmInitializationWithAMalformedMember, IsLeftOutAndTheRestUsed) {
    const MalformedMember& c = GetParam();
    Engine::UtcClock::Set(Engine::DateTime(2026, 12, 24, 12, 0, 0, Engine::DateTimeKind::Utc));
    Start();
    // A malformed switch keeps what the client had, not the reply's default.
    KorGm::GameSettings().trackProgress = true;
    service.Answer(AwaitRequest("initialize"), 200, GmTests::Accepted(c.members));
    Frames(2);
    ASSERT_TRUE(KorGm::IsInitialized());
    EXPECT_EQ(KorGm::Status(), InitializationStatus::Initialized);
    EXPECT_EQ(KorGm::PlayerId(), 1234);
    EXPECT_EQ(CountLogged(LogChannel::Warning,
                          "Initialization reply has a MALFORMED " + c.skipped + ", left out"),
              1);
    // A used pair shows as 7 and 2. A dropped one shows as 0 and 0, even when only one half was
    // malformed.
    EXPECT_EQ(KorGm::Config()->AbTestId, c.abTestUsed ? 7 : 0);
    EXPECT_EQ(KorGm::Config()->AbTestGroup, c.abTestUsed ? 2 : 0);
    // With serverTime left out, the server clock equals the device clock and the difference is 0.
    EXPECT_DOUBLE_EQ((Engine::DateTime::UtcNow() - KorGm::ServerTimeNow()).TotalSeconds(),
                     c.timeUsed ? 60 : 0);
    // If gameSettings as a whole is unreadable, the gift event stays unset. If only trackProgress
    // inside it is malformed, "gift" is still taken over.
    EXPECT_EQ(KorGm::GameSettings().adjustGiftEvent,
              c.settingsUsed ? std::optional<std::string>("gift") : std::nullopt);
    // True in every case: the reply either sends true or its value is left out, and then the true
    // set above remains.
    EXPECT_TRUE(KorGm::GameSettings().trackProgress);
    EXPECT_FALSE(Logged(LogChannel::Error, "Initialization FAILED!"));
}

const std::string AbTest = R"("abTestId":7,"abTestGroup":2)";
// In milliseconds since the Unix epoch this is 2026-12-24 11:59:00 UTC. It is tied to the 12:00:00
// clock set in the test, so changing one means changing the other.
const std::string Time = R"("serverTime":1798113540000)";  // one minute behind the device
const std::string Settings =
    R"("gameSettings":"{\"trackProgress\":true,\"adjustGiftEvent\":\"gift\"}")";

// Each case spoils one member and keeps the others valid. A null gameSettings counts as malformed,
// not as absent, so it must produce the warning. The last case differs from the rest: the fault is
// one level down, and all three parts are still used.
INSTANTIATE_TEST_SUITE_P(
    Members, GmInitializationWithAMalformedMember,
    testing::Values(
        MalformedMember{AbTest + R"(,"serverTime":"x",)" + Settings, "serverTime", true, false,
                        true},
        MalformedMember{AbTest + "," + Time + R"(,"gameSettings":"not json")", "gameSettings", true,
                        true, false},
        MalformedMember{AbTest + "," + Time + R"(,"gameSettings":null)", "gameSettings", true, true,
                        false},
        MalformedMember{R"("abTestId":"x","abTestGroup":2,)" + Time + "," + Settings, "abTestId",
                        false, true, true},
        MalformedMember{R"("abTestId":7,"abTestGroup":[],)" + Time + "," + Settings, "abTestGroup",
                        false, true, true},
        MalformedMember{
            AbTest + "," + Time +
                R"(,"gameSettings":"{\"trackProgress\":\"yes\",\"adjustGiftEvent\":\"gift\"}")",
            "gameSettings.trackProgress", true, true, true}));

TEST_F(GmInitialization, FailuresShowTheStatusSequenceAndRetryWithoutLimit) {
    Start();
    // The commas make all three calls the body of the loop: fail the request, run two frames so
    // the failure registers, then run 10.1 s to pass the retry delay.
    for (int attempt = 1; attempt <= 3; ++attempt)
        service.Fail(AwaitRequest("initialize", static_cast<std::size_t>(attempt))), Frames(2),
            Seconds(10.1f);
    service.Answer(AwaitRequest("initialize", 4), 200, GmTests::Accepted());
    Frames(2);
    using S = InitializationStatus;
    // The first attempt goes from Initializing straight to Failed. Every retry also reports
    // RetryingToSolveConnectionProblems after Initializing, and the fourth attempt ends in
    // Initialized, which gives 2 + 3 + 3 + 3 = 11 entries.
    EXPECT_EQ(statuses,
              (std::vector<S>{S::Initializing, S::Failed, S::Initializing,
                              S::RetryingToSolveConnectionProblems, S::Failed, S::Initializing,
                              S::RetryingToSolveConnectionProblems, S::Failed, S::Initializing,
                              S::RetryingToSolveConnectionProblems, S::Initialized}));
    // A transport failure has no HTTP status, so the logged response code is 0 and the text after
    // the error is empty.
    EXPECT_EQ(CountLogged(LogChannel::Error,
                          "Initialization FAILED!\nresponseCode: 0\nerror: "
                          "Timeout was reached\ntext: "),
              3);
}

TEST_F(GmInitialization, OfflineTheAttemptWaitsForTheNetwork) {
    Configure(42, "https://gm.example.test");
    // The override comes before the connection controller is initialized, so the controller finds
    // no network from the beginning.
    Engine::Application::SetReachabilityOverride(Engine::NetworkReachability::NotReachable);
    KorvexUtils::InternetConnectionController::Initialize();
    Start();
    Seconds(3);
    // Three seconds offline leave a single status. The attempt is held back before Initializing,
    // so it neither fails nor counts as a retry.
    EXPECT_EQ(statuses,
              std::vector<InitializationStatus>{InitializationStatus::WaitingToConnectInternet});
    EXPECT_TRUE(service.sent.empty());
    Engine::Application::SetReachabilityOverride(
        Engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    const std::size_t i = AwaitRequest("initialize");
    EXPECT_EQ(service.sent[i].request.url, "https://gm.example.test/initialize");
    EXPECT_EQ(statuses.back(), InitializationStatus::Initializing);
}

TEST_F(GmInitialization, WithoutAGameIdOrAnAllowedUrlNothingIsSentAndTheSettingsStartOffline) {
    // Each case breaks one precondition of sending. Plain http is refused for another host,
    // although the fixture's own loopback address uses it.
    const struct {
        const char* what;
        int gameId;
        const char* url;
        const char* error;
    } cases[] = {
        {"game id 0", 0, Url, "Please change default gameId to a valid value!"},
        {"plain http to another host", 42, "http://gm.example.test",
         "GM service URL is not configured!"},
        {"no URL", 42, "", "GM service URL is not configured!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new world and a silent fake for each case, so a request sent by this case would show
        // up in quiet.
        Engine::World fresh;
        GmTests::FakeService quiet;
        quiet.Install();
        KorGm::Configure({c.url, c.gameId, SecretKey, ""});
        bool started = false;
        // Registered before Start because the remote settings have to begin even though the
        // attempt is refused. The status stays NotStarted while this action still runs.
        KorGm::RemoteSettings().DoAfterInitialized([&] { started = true; });
        Start(c.gameId);
        fresh.RunFor(1, 60);
        EXPECT_TRUE(quiet.sent.empty());
        EXPECT_TRUE(Logged(LogChannel::Error, c.error));
        EXPECT_EQ(KorGm::Status(), InitializationStatus::NotStarted);
        EXPECT_TRUE(started);
    }
}

}  // namespace

namespace {

// Three ids on three platforms make nine calls. The two non-empty ids open six pages, and the
// empty id is refused three times. The call after reset() adds the fourth warning.
TEST_F(GmInitialization, TheStorePageOfThePlatformWithItsIdEncoded) {
    std::vector<std::string> opened;
    // The opener records the address instead of launching anything, and returning true reports the
    // page as opened.
    Engine::Application::SetUrlOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    Start();
    for (const char* id : {"com.example.game", "x&y=z/ w", ""}) {
        KorGm::GameSettings().appStoreId = id;
        for (auto platform :
             {Engine::RuntimePlatform::Android, Engine::RuntimePlatform::IPhonePlayer,
              Engine::RuntimePlatform::LinuxPlayer}) {
            Engine::Application::SetPlatformOverride(platform);
            KorGm::OpenStorePage();
        }
    }
    KorGm::GameSettings().appStoreId.reset();
    KorGm::OpenStorePage();
    // The opener holds a reference to the local list, so it has to be removed before the function
    // returns.
    Engine::Application::SetUrlOpener({});
    // LinuxPlayer gets the same address as IPhonePlayer. The id "x&y=z/ w" becomes
    // x%26y%3Dz%2F%20w; left raw, its & would end the id parameter and begin another.
    EXPECT_EQ(opened, (std::vector<std::string>{
                          "https://play.google.com/store/apps/details?id=com.example.game",
                          "https://apps.apple.com/app/idcom.example.game",
                          "https://apps.apple.com/app/idcom.example.game",
                          "https://play.google.com/store/apps/details?id=x%26y%3Dz%2F%20w",
                          "https://apps.apple.com/app/idx%26y%3Dz%2F%20w",
                          "https://apps.apple.com/app/idx%26y%3Dz%2F%20w"}));
    // The empty id and the missing one: refused with a warning each time.
    EXPECT_EQ(CountLogged(LogChannel::Warning, "No store page to open"), 4);
}

}  // namespace

namespace {

TEST_F(GmInitialization, ASecondStartWhileAnAttemptRunsIsRefused) {
    Start();
    // This second start comes before any frame has run, so it meets an attempt that has not sent
    // its request yet.
    KorGm::Initialize(std::make_shared<KorvexGM::KorGmConfig>(42, SecretKey));
    Frames(5);
    EXPECT_EQ(service.To("initialize").size(), 1u);
    EXPECT_TRUE(Logged(LogChannel::Error, "Coroutine ALREADY exists!"));
}

TEST_F(GmInitialization, OnIosTheRequestWaitsUpToFiveSecondsForTheAdvertisingId) {
    Engine::Application::SetPlatformOverride(Engine::RuntimePlatform::IPhonePlayer);
    // With no answer ever coming, only the time limit can end the wait.
    Engine::AdvertisingIdentifier::SetNeverAnswers(true);
    Start();
    // 4.8 s lie just inside the five-second limit and the next 0.4 s reach 5.2 s, so the request
    // must go out between the two checks.
    Seconds(4.8f);
    EXPECT_TRUE(service.sent.empty());
    Seconds(0.4f);
    ASSERT_EQ(service.To("initialize").size(), 1u);
    // Platform is the fourth field of the form, so this index depends on the field order checked
    // in the first test.
    EXPECT_EQ(service.FieldsOf(0)[3], (std::pair<std::string, std::string>{"platform", "1"}));

    // An answer ends the wait at once, and its id goes with the request.
    Engine::World fresh;
    GmTests::FakeService fake;
    fake.Install();
    Configure();
    // Removing stored preferences leaves the answer below as the source of the id found in the
    // request.
    Engine::Preferences::Shared().DeleteAll();
    // Lifts the never-answering state set above, and comes before the override so that the new
    // answer stays in force.
    Engine::AdvertisingIdentifier::Reset();
    Engine::AdvertisingIdentifier::SetAnswerOverride(
        Engine::AdvertisingIdentifier::Answer{"ad-ios", true, ""});
    KorGm facade(KorvexGM::Models::KorGmGameSettings("", true, false, false));
    KorGm::Initialize(std::make_shared<KorvexGM::KorGmConfig>(42, SecretKey));
    // Four frames must be enough, which shows that the answer ended the wait instead of the
    // five-second limit.
    fresh.RunFrames(4);
    ASSERT_EQ(fake.To("initialize").size(), 1u);
    bool sentId = false;
    for (const auto& [name, value] : fake.FieldsOf(0))
        sentId |= name == "advertiserId" && value == "ad-ios";
    EXPECT_TRUE(sentId);
}

}  // namespace

namespace {

TEST_F(GmInitialization, ASecondInitializeDuringAnAttemptStartsNoSecondOne) {
    Start();
    // Here the request is already out and unanswered when the second start arrives, a later point
    // than in the test that starts twice before the first frame.
    const std::size_t first = AwaitRequest("initialize");
    KorGm::Initialize(std::make_shared<KorvexGM::KorGmConfig>(42, SecretKey));
    Frames(3);
    EXPECT_EQ(service.To("initialize").size(), 1u);
    EXPECT_TRUE(Logged(LogChannel::Error, "Coroutine ALREADY exists!"));
    // The refused start must not have disturbed the first attempt: its own request can still be
    // answered and completes initialization.
    service.Answer(first, 200, GmTests::Accepted());
    Frames(2);
    ASSERT_TRUE(KorGm::IsInitialized());
    // After success a different check refuses the start, with its own message and again without a
    // request.
    KorGm::Initialize(std::make_shared<KorvexGM::KorGmConfig>(42, SecretKey));
    Frames(3);
    EXPECT_EQ(service.To("initialize").size(), 1u);
    EXPECT_EQ(CountLogged(LogChannel::Error, "Already initialized!"), 1);
}

}  // namespace
