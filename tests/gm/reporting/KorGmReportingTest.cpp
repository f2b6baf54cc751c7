/*
 * Drives the reporters of a GM client against a faked service and checks which requests go out,
 * which form fields they carry and how each reply or failure is treated. A test launches the
 * client, answers its initialization, calls a reporter and runs frames until the request shows up
 * in the fake's list. It then answers that request by its index and runs a few more frames, so
 * that the client handles the reply before the results are checked. Session lengths come from a
 * clock moved by hand, while retry delays pass by running frames.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/platform/AdvertisingIdentifier.h"
#include "engine/platform/Preferences.h"
#include "gm/core/KorGmConfig.h"
#include "gm/core/KorGmControllerBase.h"
#include "tests/gm/reporting/ReportingFixture.h"

namespace {

using Engine::LogChannel;
using GmTests::OkReply;
using KorvexGM::KorGm;
using KorvexGM::KorGmControllerBase;
using KorvexGM::Models::AdFormat;

// Sessions end by an event, not by running frames: the updateSession request is already in the
// fake's list when the pause event returns, so these tests look it up without awaiting it.
class SessionReporting : public GmTests::ReportingTest {
protected:
    // A session of `seconds` that ends with a pause; the resume starts the next one.
    void Session(double seconds) {
        // The clock has to move before the pause is raised, because the pause is the moment at
        // which the elapsed time is measured and reported.
        Elapse(seconds);
        KorGmControllerBase::PauseStateChanged().Raise(true);
        KorGmControllerBase::PauseStateChanged().Raise(false);
    }
};

TEST_F(SessionReporting, ASessionIsMeasuredFromInitializationAndReportedOnPause) {
    Launch();
    Elapse(30);  // before initialization: not counted
    AcceptInitialization();
    // The duration is sent in whole seconds with the fraction cut: 2.5 becomes "2". Had the 30
    // seconds before initialization counted, it would read "32".
    Elapse(2.5);
    KorGmControllerBase::PauseStateChanged().Raise(true);
    const auto sent = service.To("updateSession");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(service.sent[sent[0]].request.timeoutSeconds, 0);
    // The whole field list is compared, so an extra or missing field fails too. With no ad
    // watched, impressionData is still sent, holding an empty list.
    EXPECT_EQ(service.FieldsOf(sent[0]),
              (GmTests::Fields{{"clientApiVersion", "1.1"},
                               {"secretKey", SecretKey},
                               {"gameId", "42"},
                               {"playerId", "1234"},
                               {"duration", "2"},
                               {"impressionData", R"({"impressionDataList":[]})"}}));
}

TEST_F(SessionReporting, AShortSessionIsNotSentAndKeepsItsCounts) {
    LaunchInitialized();
    Reporting().SaveAdWatched(AdFormat::Banner);
    // 0.4 s is below the one-second minimum, so the pause logs an error and sends nothing. The
    // banner count must survive, or the ad watched in this short session would never be reported.
    Session(0.4);
    EXPECT_TRUE(Logged(LogChannel::Error, "Duration can NOT be lower than 1!"));
    EXPECT_TRUE(service.To("updateSession").empty());
    EXPECT_EQ(Reporting().BannerCount(), 1);
    Session(3);
    ASSERT_EQ(service.To("updateSession").size(), 1u);
    // No frame has run and no answer was given since the request was made, so the counts are
    // cleared on sending, not on the service's acceptance.
    EXPECT_EQ(Reporting().BannerCount(), 0);
    EXPECT_TRUE(Reporting().Impressions().empty());
}

TEST_F(SessionReporting, ImpressionsAreKeyedByNetworkAndFormat) {
    LaunchInitialized();
    // Saving by format alone records a view with the network "NaN", no revenue and a count of one.
    // The two Banner calls share one record and give "c":2, and Native is recorded with an empty
    // format name.
    Reporting().SaveAdWatched(AdFormat::Banner);
    Reporting().SaveAdWatched(AdFormat::RewardedVideo);
    Reporting().SaveAdWatched(AdFormat::Banner);
    Reporting().SaveAdWatched(AdFormat::Native);
    KorvexGM::Models::ImpressionData paid;
    paid.AdNetwork = "net";
    paid.AdUnitFormat = "Banner";
    paid.AdGroupType = "g1";
    paid.MopubSdkVersion = "5.0";
    // A full record carries its own count. Saving it twice adds 2 + 2 = 4 views and 0.25 + 0.5 =
    // 0.75 revenue, amounts a float holds exactly, so the expected text needs no rounding. It
    // stays apart from the earlier Banner record because the network differs.
    paid.WatchCount = 2;
    paid.AdRevenue = 0.25f;
    Reporting().SaveAdWatched(paid);
    paid.AdGroupType = "other";  // the first record's fields stay
    paid.AdRevenue = 0.5f;
    Reporting().SaveAdWatched(paid);
    Session(5);
    const auto sent = service.To("updateSession");
    ASSERT_EQ(sent.size(), 1u);
    // The records are expected in the order in which their keys were first seen, with the second
    // Banner view folded into the first entry.
    EXPECT_EQ(Field(sent[0], "impressionData"),
              R"({"impressionDataList":[)"
              R"({"n":"NaN","g":"","f":"Banner","c":2,"r":0.0,"v":""},)"
              R"({"n":"NaN","g":"","f":"Rewarded Video","c":1,"r":0.0,"v":""},)"
              R"({"n":"NaN","g":"","f":"","c":1,"r":0.0,"v":""},)"
              R"({"n":"net","g":"g1","f":"Banner","c":4,"r":0.75,"v":"5.0"}]})");
    EXPECT_FALSE(HasField(sent[0], "bannerWatched"));
}

TEST_F(SessionReporting, LegacyMarketingSendsTheThreeCountersInstead) {
    Launch();
    // The switch comes from the game settings in the initialization reply, so it has to be set
    // there, before any ad is saved.
    AcceptInitialization(true, /*legacyMarketing=*/true);
    Reporting().SaveAdWatched(AdFormat::Banner);
    Reporting().SaveAdWatched(AdFormat::Interstitial);
    Reporting().SaveAdWatched(AdFormat::Interstitial);
    Session(4);
    const auto sent = service.To("updateSession");
    ASSERT_EQ(sent.size(), 1u);
    // A counter that was never raised is still sent, as "0", and the impression list is left out
    // altogether.
    EXPECT_EQ(Field(sent[0], "rewardedWatched"), "0");
    EXPECT_EQ(Field(sent[0], "interstitialWatched"), "2");
    EXPECT_EQ(Field(sent[0], "bannerWatched"), "1");
    EXPECT_FALSE(HasField(sent[0], "impressionData"));
}

class OneOffReports : public GmTests::ReportingTest {};

TEST_F(OneOffReports, PaymentsAnswerTheirCallbackOnceWhateverHappens) {
    std::vector<std::string> results;
    auto record = [&](const std::string& name) {
        // The name is captured by copy because the returned callback outlives the call to record,
        // whose parameter is only a reference. The results vector lives as long as the test, so a
        // reference to it is enough.
        return [&results, name](bool approved, const Engine::Value& reply) {
            results.push_back(name + (approved ? " approved" : " refused") +
                              (reply.IsMap() ? " with reply" : ""));
        };
    };
    Launch();
    // Before initialization: answered once the client is initialized.
    Reporting().Payment(false, "", true, std::nullopt, std::nullopt, record("empty"));
    EXPECT_TRUE(results.empty());
    AcceptInitialization();
    // An empty receipt is refused without a request and without a reply. The later count of three
    // payment requests confirms that this one never reached the service.
    EXPECT_EQ(results, std::vector<std::string>{"empty refused"});

    const std::string receipt = "RECEIPT-0123456789-abcdefghijklmnopqrstuvwxyz";
    Reporting().Payment(true, receipt, false, 4.99, "EUR", record("first"));
    // The payment is marked as in progress within the call itself, before a frame has run, so a
    // second call in the same frame is already turned away.
    EXPECT_TRUE(Reporting().IsPaymentInProgress());
    Reporting().Payment(false, "second-receipt-xyz", true, std::nullopt, std::nullopt,
                        record("second"));
    EXPECT_EQ(results.back(), "second refused");  // one is in flight: refused, not dropped
    const std::size_t i = Await("payment");
    const auto& request = service.sent[i].request;
    EXPECT_EQ(request.timeoutSeconds, 0);
    EXPECT_GT(request.stallSeconds, 0);     // a stalled connection still ends
    EXPECT_FALSE(request.mayResendUnsent);  // the web layer never sends it twice
    EXPECT_EQ(service.FieldsOf(i), (GmTests::Fields{{"clientApiVersion", "1.1"},
                                                    {"secretKey", SecretKey},
                                                    {"gameId", "42"},
                                                    {"playerId", "1234"},
                                                    {"isSubscription", "1"},
                                                    {"receipt", receipt},
                                                    {"price", "4.99"},
                                                    {"currency", "EUR"},
                                                    {"userInitiated", "0"}}));
    // The HTTP status alone does not approve a payment: a 200 whose return code is 3 is refused,
    // yet the callback still gets the parsed reply. The finished request also frees the slot for
    // the next payment.
    service.Answer(i, 200, R"({"ServerReturnCode":3})");
    Run(2);
    EXPECT_EQ(results.back(), "first refused with reply");
    EXPECT_FALSE(Reporting().IsPaymentInProgress());

    Reporting().Payment(false, receipt, true, std::nullopt, std::nullopt, record("third"));
    const std::size_t third = Await("payment", 2);
    // Price and currency given as nullopt leave their fields out of the form instead of sending
    // them empty.
    EXPECT_FALSE(HasField(third, "price"));
    EXPECT_FALSE(HasField(third, "currency"));
    service.Answer(third, 200, R"({"ServerReturnCode":0,"valid":true})");
    Run(2);
    Reporting().Payment(false, receipt, true, std::nullopt, std::nullopt, record("fourth"));
    service.Fail(Await("payment", 3));
    Run(2);
    // Fifteen seconds is longer than the 10 s after which the push token is retried, so a retry on
    // that delay would show up here as a fourth request.
    RunSeconds(15);  // a failed payment is not retried
    EXPECT_EQ(service.To("payment").size(), 3u);
    // "second" comes ahead of "first" because it was refused on the spot, while "first" had to
    // wait for the service. Each name appears once, and "fourth" has no reply because its request
    // failed.
    EXPECT_EQ(results, (std::vector<std::string>{"empty refused", "second refused",
                                                 "first refused with reply",
                                                 "third approved with reply", "fourth refused"}));
    // The receipt is only ever shown shortened.
    for (const auto& line : log.Lines())
        EXPECT_EQ(line.text.find(receipt), std::string::npos) << line.text;
    // The log shows the first six characters and the full length: 8 for "RECEIPT-", 10 digits, a
    // dash and 26 letters make 45.
    EXPECT_TRUE(Logged(LogChannel::Warning, "Receipt: RECEIP...(45 characters)"));
}

TEST_F(OneOffReports, ThePushTokenIsRetriedUntilAcceptedAndANewOneIsSentAgain) {
    LaunchInitialized();
    const std::string token = "push-token-0123456789abcdef";
    Reporting().UpdatePushToken(token, "signal-1");
    const std::size_t first = Await("updatePlayerPushAttributes");
    EXPECT_EQ(service.sent[first].request.timeoutSeconds, 10);
    EXPECT_EQ(Field(first, "pushToken"), token);
    EXPECT_FALSE(HasField(first, "oneSignalId"));
    // The body reports success, but the status 500 decides: the update counts as failed and a
    // retry is scheduled.
    service.Answer(first, 500, OkReply);
    Run(2);
    EXPECT_TRUE(Logged(LogChannel::Error, "Push Attributes Update FAILED!\nresponseCode: 500"));
    // Two frames plus 9.5 s stay just under the 10 s delay, so the retry must not be out yet. The
    // next wait runs up to 5 s more and catches it.
    RunSeconds(9.5f);
    EXPECT_EQ(service.To("updatePlayerPushAttributes").size(), 1u);
    const std::size_t retry = Await("updatePlayerPushAttributes", 2);
    service.Answer(retry, 200, OkReply);
    Run(2);
    EXPECT_TRUE(KorGm::Config()->IsPushTokenSent());
    EXPECT_EQ(KorGm::Config()->PushToken(), token);

    // A token that was accepted is remembered with the config, so the same one is turned down
    // without a request. A different token still goes out, even though one is already marked as
    // sent.
    Reporting().UpdatePushToken(token);
    Run(3);
    EXPECT_TRUE(Logged(LogChannel::Error, "PushToken is ALREADY updated!"));
    EXPECT_EQ(service.To("updatePlayerPushAttributes").size(), 2u);

    Reporting().UpdatePushToken("a-new-token-after-reinstall");
    const std::size_t renewed = Await("updatePlayerPushAttributes", 3);
    EXPECT_EQ(Field(renewed, "pushToken"), "a-new-token-after-reinstall");
    for (const auto& line : log.Lines())
        EXPECT_EQ(line.text.find(token), std::string::npos) << line.text;
}

// A token the device has replaced is not retried: its retry would overwrite the newer token
// on the service, and pushes would go to a token that no longer exists.
TEST_F(OneOffReports, ARetryOfAReplacedPushTokenIsDropped) {
    LaunchInitialized();
    Reporting().UpdatePushToken("old-token-0123456789");
    service.Answer(Await("updatePlayerPushAttributes"), 500, OkReply);  // retry in 10 s
    Run(2);
    Reporting().UpdatePushToken("new-token-0123456789");
    // Waiting for the second request and checking its token shows that the new token went out, not
    // a retry of the old one. The frames run from here on also pass the time at which that retry
    // was due.
    const std::size_t renewed = Await("updatePlayerPushAttributes", 2);
    EXPECT_EQ(Field(renewed, "pushToken"), "new-token-0123456789");
    service.Answer(renewed, 200, OkReply);
    Run(2);
    // One in flight when a newer one comes, and failing after it: the newer one goes out alone.
    Reporting().UpdatePushToken("third-token-0123456789");
    const std::size_t third = Await("updatePlayerPushAttributes", 3);
    Reporting().UpdatePushToken("fourth-token-0123456789");
    service.Answer(third, 500, OkReply);
    RunSeconds(10.5f);
    const std::size_t fourth = Await("updatePlayerPushAttributes", 4);
    EXPECT_EQ(Field(fourth, "pushToken"), "fourth-token-0123456789");
    service.Answer(fourth, 200, OkReply);
    // Long enough for more than two retry delays. The total of four requests, one for each token,
    // then proves that neither failed token was sent again.
    RunSeconds(25);
    EXPECT_EQ(service.To("updatePlayerPushAttributes").size(), 4u);
    EXPECT_EQ(KorGm::Config()->PushToken(), "fourth-token-0123456789");
}

TEST_F(OneOffReports, TheAdvertisingIdIsSentOnTheFirstLaunchUntilTheServiceAcceptsIt) {
    Engine::AdvertisingIdentifier::SetAnswerOverride(
        Engine::AdvertisingIdentifier::Answer{"ad-id-1", true, ""});
    // The answer is prepared but held back, so the initialization has to go out without the id
    // instead of waiting for it.
    Engine::AdvertisingIdentifier::SetNeverAnswers(true);
    AddController();
    AcceptInitialization();
    EXPECT_FALSE(HasField(service.To("initialize")[0], "advertiserId"));
    // The id arrives after the initialization, so the reporter sends it.
    Engine::AdvertisingIdentifier::SetNeverAnswers(false);
    const std::size_t first = Await("updatePlayerAdvertiserId");
    EXPECT_EQ(Field(first, "advertiserId"), "ad-id-1");
    // A 200 whose envelope refuses it is not an acceptance.
    service.Answer(first, 200, R"({"ServerReturnCode":-1})");
    Run(2);
    EXPECT_FALSE(KorGm::Config()->IsAdvertisingIdUpdated());
    EXPECT_TRUE(
        Logged(LogChannel::Error, "Player Advertising Id could NOT be updated! Retrying..."));
    // Together with the two frames above, this passes the 10 s retry delay, so the second request
    // is due.
    RunSeconds(10.5f);
    const std::size_t retry = Await("updatePlayerAdvertiserId", 2);
    service.Answer(retry, 200, OkReply);
    Run(2);
    EXPECT_TRUE(KorGm::Config()->IsAdvertisingIdUpdated());
    // Once the service has accepted the id, asking again only logs a message, and the request
    // count stays at two.
    Reporting().UpdatePlayerAdvertisingId();
    Run(3);
    EXPECT_TRUE(Logged(LogChannel::Info, "Advertising Id is ALREADY Sent!"));
    EXPECT_EQ(service.To("updatePlayerAdvertiserId").size(), 2u);
}

TEST_F(OneOffReports, AnAllZeroAdvertisingIdIsNeverSent) {
    Engine::AdvertisingIdentifier::SetAnswerOverride(Engine::AdvertisingIdentifier::Answer{
        KorvexGM::KorGmConfig::AllZeroAdvertisingId, false, ""});
    AddController();
    AcceptInitialization();
    // The update is also asked for directly, so the check covers an explicit call as well as the
    // launch, and the second of frames gives any request time to go out.
    Reporting().UpdatePlayerAdvertisingId();
    RunSeconds(1);
    EXPECT_TRUE(service.To("updatePlayerAdvertiserId").empty());
}

TEST_F(OneOffReports, AbTestReportsAnswerTheirCallbackWithTheEnvelopesVerdict) {
    std::vector<std::string> results;
    auto record = [&](const std::string& name) {
        return [&results, name](bool ok) { results.push_back(name + (ok ? " ok" : " failed")); };
    };
    Launch();
    // Before initialization the report fails outright. It is not held back until the client is
    // initialized, as a payment's answer is.
    Reporting().UpdateAbTestAttributes(7, 2, record("early"));
    Run(2);
    EXPECT_EQ(results, std::vector<std::string>{"early failed"});
    AcceptInitialization();

    Reporting().UpdateAbTestAttributes(7, 2, record("first"));
    // Only one report may be in flight, so the second fails at once, before the first has been
    // answered.
    Reporting().UpdateAbTestAttributes(7, 3, record("second"));
    EXPECT_EQ(results.back(), "second failed");
    const std::size_t i = Await("updatePlayerAbTestAttributes");
    EXPECT_EQ(service.sent[i].request.timeoutSeconds, 10);
    EXPECT_EQ(Field(i, "abTestId"), "7");
    EXPECT_EQ(Field(i, "abTestGroup"), "2");
    // As with payments, a 200 with return code 3 is a failure. It still ends the report, so the
    // third one can be sent.
    service.Answer(i, 200, R"({"ServerReturnCode":3})");
    Run(2);
    Reporting().UpdateAbTestAttributes(7, 2, record("third"));
    service.Answer(Await("updatePlayerAbTestAttributes", 2), 200, OkReply);
    Run(2);
    EXPECT_EQ(results, (std::vector<std::string>{"early failed", "second failed", "first failed",
                                                 "third ok"}));
    // Only "first" and "third" reached the service; "early" and "second" were answered without a
    // request.
    EXPECT_EQ(service.To("updatePlayerAbTestAttributes").size(), 2u);
}

}  // namespace
