/*
 * Turns the browser's report of a finished request into an HttpResponse of the kind the libcurl
 * client gives. It tests for a missing reply first, then for the size limit, and only then reads
 * the HTTP status. The two early returns copy neither status nor body, so a failed transfer
 * carries no partial reply.
 */
#include "engine/platform/FetchResponse.h"

namespace Engine {

namespace {

// The browser's own timer fires a few milliseconds late, never early; a little slack covers
// the clock read on the way back.
constexpr double TimeoutSlackSeconds = 0.05;

}  // namespace

HttpResponse ResponseFromFetch(const FetchOutcome& outcome, const HttpRequest& request) {
    HttpResponse r;
    if (outcome.status <= 0 || outcome.status > 999) {
        r.result = HttpResult::ConnectionError;
        // With a time-out of 10 s, a failure after 9.96 s counts as timed out (10.01 >= 10), one
        // after 9.9 s as a failed connection.
        const bool timedOut =
            request.timeoutSeconds > 0 &&
            outcome.elapsedSeconds + TimeoutSlackSeconds >= request.timeoutSeconds;
        if (timedOut) {
            r.transportCode = FetchTimedOutCode;
            r.error =
                "No reply within the time-out of " + std::to_string(request.timeoutSeconds) + " s";
        } else {
            r.transportCode = FetchNoReplyCode;
            r.error = "No reply from " + request.url +
                      ": the connection failed, or the server's reply does not allow this page "
                      "to read it (CORS)";
        }
        return r;
    }
    // A body of exactly the limit still passes.
    if (outcome.overLimit || outcome.body.size() > request.maxResponseBytes) {
        r.result = HttpResult::ConnectionError;
        r.transportCode = FetchReplyTooLargeCode;
        r.error = "The reply is larger than its limit of " +
                  std::to_string(request.maxResponseBytes) + " bytes";
        return r;
    }
    r.statusCode = outcome.status;
    r.body = outcome.body;
    // An error status keeps the body set above, so the caller can read the server's explanation.
    if (outcome.status >= 400) {
        r.result = HttpResult::ProtocolError;
        r.error = "HTTP " + std::to_string(outcome.status) +
                  (outcome.statusText.empty() ? "" : " " + outcome.statusText);
    } else {
        r.result = HttpResult::Success;
    }
    return r;
}

}  // namespace Engine
