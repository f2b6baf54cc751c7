// The reporter's one-off reports: payments, the push token, the advertising id and the A/B-test
// assignment.
#include <utility>

#include "foundation/routines/CoroutineController.h"
#include "foundation/routines/RoutineKind.h"
#include "gm/core/KorGm.h"
#include "gm/core/KorGmConfig.h"
#include "gm/core/KorGmControllerBase.h"
#include "gm/core/KorGmHelper.h"
#include "gm/core/KorGmIDFAController.h"
#include "gm/core/KorGmWebRequest.h"
#include "gm/reporting/KorGmReporting.h"
#include "gm/reporting/ReportReply.h"

namespace KorvexGM {

namespace {

using KorvexCoroutine::CoroutineController;

// The service gets flags as "1" or "0"; TrueFalse is for the log only.
const char* OneZero(bool value) {
    return value ? "1" : "0";
}

const char* TrueFalse(bool value) {
    return value ? "True" : "False";
}

// The player's id is read when the form is built, so each report checks Initialized before calling
// this.
Engine::HttpForm PlayerRequest() {
    Engine::HttpForm form = KorGm::CreateRequest();
    form.AddField("playerId", std::to_string(KorGm::PlayerId()));
    return form;
}

// The reports' kinds: at most one report of a kind is in flight.
constexpr const char* kPayment = "Payment";
constexpr const char* kPushToken = "PushToken";
constexpr const char* kAbTest = "AbTestAttributes";
constexpr const char* kAdvertisingId = "AdvertisingId";

}  // namespace

// Payment

void KorGmReporting::Payment(bool isSubscription, std::string receipt, bool userInitiated,
                             std::optional<double> price, std::optional<std::string> currency,
                             PaymentCallback callback) {
    // Everything waits for initialization, including the answer for an empty receipt. The
    // arguments are moved into the closure because the caller's copies are gone by the time it
    // runs; the reporter itself is held only by pointer and must still exist then.
    KorGm::DoAfterInitialized([this, isSubscription, receipt = std::move(receipt), userInitiated,
                               price, currency = std::move(currency),
                               callback = std::move(callback)] {
        // Checked before StartReport, so an empty receipt is answered at once even while another
        // payment is in flight.
        if (receipt.empty()) {
            Log.Error("Receipt is EMPTY!");
            if (callback) callback(false, Engine::Value());
            return;
        }
        Log.Debug("Payment is started");
        _paymentRoutineKey = ReportKey(kPayment);
        // The captures live in the closure object and not in the coroutine frame, so the closure
        // must stay alive across every suspension. They are copies, which leaves the callback here
        // usable below when the start is refused.
        const bool started = StartReport(
            kPayment, KorvexCoroutine::Capturing([=, this]() -> Engine::Routine {
                if (!Initialized(kPayment)) {
                    if (callback) callback(false, Engine::Value());
                    co_return;
                }
                // An absent price gives an empty text for the log, and its form field is left out
                // further down.
                const std::string priceText = price ? KorGmHelper::FormatDouble(*price) : "";
                // The receipt is a credential of the purchase: the log shows only its start.
                Log.Debug(std::string("Payment:\nIsSubscription: ") + TrueFalse(isSubscription) +
                          "\nPrice: " + priceText + "\nCurrency: " + currency.value_or("") +
                          "\nIsNewPayment: " + TrueFalse(userInitiated) +
                          "\nReceipt: " + ReportReply::Shorten(receipt));
                Engine::HttpForm form = PlayerRequest();
                form.AddField("isSubscription", OneZero(isSubscription));
                form.AddField("receipt", receipt);
                // Price and currency are optional independently of each other; an absent one is
                // omitted rather than sent empty.
                if (price) form.AddField("price", priceText);
                if (currency) form.AddField("currency", *currency);
                form.AddField("userInitiated", OneZero(userInitiated));
                // No time-out of its own: the web client's stall limit ends a connection that stops
                // moving, so one stalled payment cannot hold back the next ones for ever.
                const auto request = KorGmWebRequest::PostOnce(
                    KorGm::KorGmTrackerUrl() + "/payment", std::move(form), 0);
                Log.Debug("Sending PAYMENT request");
                // The routine is suspended here until the request completes; the response code and
                // text are read only after that.
                co_yield request->Completion();
                // Any code but 200 counts as a refusal, and the callback gets a null reply because
                // the body is not parsed.
                if (request->ResponseCode() != 200) {
                    Log.Error("Payment REJECTED! responseCode: " +
                              std::to_string(request->ResponseCode()) +
                              " errorCode: " + request->Text());
                    if (callback) callback(false, Engine::Value());
                    co_return;
                }
                Engine::Value reply;
                // A 200 alone does not approve a payment: the body must also report success. When
                // it does not, the callback gets false together with the reply, so the caller can
                // still look into it.
                if (KorGmHelper::GetServerResult(request->Text(), reply)) {
                    // The callback runs before this routine has ended, so a payment started
                    // directly from it may find this one still in flight.
                    if (callback) callback(true, reply);
                    Log.Info("Payment APPROVED!");
                } else if (callback) {
                    callback(false, reply);
                }
            }));
        // A payment refused because another one is in flight is reported as not approved.
        if (!started && callback) callback(false, Engine::Value());
    });
}

bool KorGmReporting::IsPaymentInProgress() const {
    // The key is empty until the first payment with a receipt is started, and it is kept after
    // that payment ends, so the controller's answer decides from then on.
    return !_paymentRoutineKey.empty() &&
           CoroutineController::IsCoroutineRunning(_paymentRoutineKey);
}

// Push token

void KorGmReporting::UpdatePushToken(std::string pushToken,
                                     std::optional<std::string> oneSignalId) {
    Log.Debug(
        "Token: " + ReportReply::Shorten(pushToken) + ", OneSignalId: " + oneSignalId.value_or(""),
        "UpdatePushToken");
    // Recorded at once, before any wait for initialization, so that pending retries of an older
    // token can see they were replaced. It must also come before the move below, which leaves
    // pushToken without its value.
    _latestPushToken = pushToken;
    KorGm::DoAfterInitialized([this, pushToken = std::move(pushToken),
                               oneSignalId = std::move(oneSignalId)] {
        // With token A in flight, a call with token B is refused here and B is tried again 10 s
        // later. Should A fail in the meantime, its own retry finds B as the latest token and
        // gives up, so the two do not alternate.
        const bool started = StartReport(
            kPushToken, KorvexCoroutine::Capturing([=, this]() -> Engine::Routine {
                // An empty token ends the routine without scheduling a retry, since trying again
                // could not change the outcome.
                if (pushToken.empty()) {
                    Log.Error("Push token can NOT be empty");
                    co_return;
                }
                // Without a config there is no record of a sent token, so the token is sent.
                KorGmConfig* config = KorGm::Config();
                // Only the token the service accepted counts as sent; a new one is sent again.
                if (config && config->IsPushTokenSent() && config->PushToken() == pushToken) {
                    Log.Error("PushToken is ALREADY updated!", kPushToken);
                    co_return;
                }
                if (!Initialized(kPushToken)) co_return;
                Engine::HttpForm form = PlayerRequest();
                form.AddField("pushToken", pushToken);
                const auto request =
                    KorGmWebRequest::Post(KorGm::KorGmTrackerUrl() + "/updatePlayerPushAttributes",
                                          std::move(form), TimeoutSeconds);
                Log.Debug("Token: " + ReportReply::Shorten(pushToken), kPushToken);
                co_yield request->Completion();
                Engine::Value reply;
                if (ReportReply::IsAccepted(*request, reply)) {
                    Log.Debug("Push Token is updated successfully");
                    // The config is fetched again after the wait instead of reusing the pointer
                    // from before it. Token and flag are stored together because the check above
                    // needs both to skip a repeat.
                    if (KorGmConfig* accepted = KorGm::Config()) {
                        accepted->SetPushToken(pushToken);
                        accepted->SetIsPushTokenSent(true);
                    }
                    co_return;
                }
                Log.Error("Push Attributes Update FAILED!\nresponseCode: " +
                          std::to_string(request->ResponseCode()) + "\nerror: " + request->Error() +
                          "\ntext: " + request->Text());
                // Reached for a reply that was not accepted as well as for a failed request. The
                // retry goes through UpdatePushToken again, so every check is repeated, and the
                // number of attempts has no limit.
                CoroutineController::DoAfterGivenTime(
                    _retryInterval,
                    [this, pushToken, oneSignalId] { RetryPushToken(pushToken, oneSignalId); });
            }));
        if (started) return;
        // Another token is in flight; this one is tried again after it.
        CoroutineController::DoAfterGivenTime(_retryInterval, [this, pushToken, oneSignalId] {
            RetryPushToken(pushToken, oneSignalId);
        });
    });
}

void KorGmReporting::RetryPushToken(const std::string& pushToken,
                                    const std::optional<std::string>& oneSignalId) {
    // A replaced token sent late would overwrite the newer one on the service.
    if (pushToken != _latestPushToken) {
        Log.Debug("Token: " + ReportReply::Shorten(pushToken) + " was replaced; not retried",
                  "UpdatePushToken");
        return;
    }
    // The routine that scheduled this retry has normally ended by now; if another one is in
    // flight, UpdatePushToken schedules a further attempt.
    UpdatePushToken(pushToken, oneSignalId);
}

// A/B-test attributes

void KorGmReporting::UpdateAbTestAttributes(int32_t abTestId, int32_t abTestGroup,
                                            AbTestCallback callback) {
    // Unlike payments and push tokens, this does not wait for initialization: a call made too
    // early is answered with false and is not repeated, so the caller has to try again. The
    // callback is answered once on each path: not initialized, request completed, or refused
    // because another report is in flight.
    const bool started =
        StartReport(kAbTest, KorvexCoroutine::Capturing([=, this]() -> Engine::Routine {
                        if (!Initialized(kAbTest)) {
                            if (callback) callback(false);
                            co_return;
                        }
                        Engine::HttpForm form = PlayerRequest();
                        form.AddField("abTestId", std::to_string(abTestId));
                        form.AddField("abTestGroup", std::to_string(abTestGroup));
                        const auto request = KorGmWebRequest::Post(
                            KorGm::KorGmTrackerUrl() + "/updatePlayerAbTestAttributes",
                            std::move(form), TimeoutSeconds);
                        Log.Debug("Sending updatePlayerAbTestAttributes request");
                        co_yield request->Completion();
                        Engine::Value reply;
                        // The request's outcome and the reply's content are judged together, and
                        // that single result is what the callback receives.
                        const bool accepted = ReportReply::IsAccepted(*request, reply);
                        if (accepted) {
                            Log.Debug("AB Test Attributes is updated successfully");
                        } else {
                            Log.Error("AB Test update FAILED!");
                        }
                        if (callback) callback(accepted);
                    }));
    if (!started && callback) callback(false);
}

// Advertising id

void KorGmReporting::OnAdvertisingIdReceived() {
    // Waits for initialization before reading the config. A missing config is treated like a later
    // session, and nothing is sent.
    KorGmControllerBase::DoAfterInitialized([this] {
        const KorGmConfig* config = KorGm::Config();
        if (config && config->IsFirstSession) {
            UpdatePlayerAdvertisingId();
        } else {
            Log.Debug("Not First Session, Skip Advertiser Id Update");
        }
    });
}

void KorGmReporting::OnAuthorizationStatusChanged(Models::IDFAAuthorizationStatus status) {
    // Disconnecting first means only the first change is acted on, whatever the status turns out
    // to be.
    _authorizationStatusChanged.Disconnect();
    if (status == Models::IDFAAuthorizationStatus::Authorized) UpdatePlayerAdvertisingId();
}

void KorGmReporting::UpdatePlayerAdvertisingId() {
    // A call made while this report is in flight is dropped, as the result of StartReport is not
    // used and there is no callback to answer.
    StartReport(kAdvertisingId, KorvexCoroutine::Capturing([this]() -> Engine::Routine {
                    const KorGmConfig* config = KorGm::Config();
                    const std::optional<std::string> id =
                        config ? config->AdvertisingId() : std::optional<std::string>();
                    // Ends without a retry when there is no usable id; a later call has to start
                    // the report again. A missing config gives no id and also ends here, which is
                    // why config is used without a check below.
                    if (!id || id->empty() || *id == KorGmConfig::AllZeroAdvertisingId) co_return;
                    if (!Initialized(kAdvertisingId)) {
                        // The report queues itself for initialization and ends, so this routine
                        // does not occupy its kind while waiting.
                        KorGm::DoAfterInitialized([this] { UpdatePlayerAdvertisingId(); });
                        co_return;
                    }
                    // Only the flag is consulted, not the id it was set for; once it is set, no
                    // further id is sent.
                    if (config->IsAdvertisingIdUpdated()) {
                        Log.Info("Advertising Id is ALREADY Sent!");
                        co_return;
                    }
                    Engine::HttpForm form = PlayerRequest();
                    form.AddField("advertiserId", *id);
                    const auto request = KorGmWebRequest::Post(
                        KorGm::KorGmTrackerUrl() + "/updatePlayerAdvertiserId", std::move(form),
                        TimeoutSeconds);
                    Log.Debug("Sending updatePlayerAdvertiserId request");
                    co_yield request->Completion();
                    Engine::Value reply;
                    if (ReportReply::IsAccepted(*request, reply)) {
                        Log.Debug("Player Advertising Id is updated successfully");
                        // Set only after acceptance, so a failed attempt leaves the flag clear and
                        // the retry passes the check above.
                        if (KorGmConfig* accepted = KorGm::Config())
                            accepted->SetIsAdvertisingIdUpdated(true);
                        co_return;
                    }
                    Log.Error("Player Advertising Id could NOT be updated! Retrying...");
                    // The retry starts from the beginning and reads the id afresh, so it sends
                    // whatever id the config holds in 10 s. It repeats until the service accepts
                    // or one of the checks above ends it.
                    CoroutineController::DoAfterGivenTime(_retryInterval,
                                                          [this] { UpdatePlayerAdvertisingId(); });
                }));
}

}  // namespace KorvexGM
