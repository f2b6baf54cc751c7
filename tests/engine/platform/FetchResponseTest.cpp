/*
 * Checks how ResponseFromFetch turns a browser's report of a finished exchange into an
 * HttpResponse. One table gives the status, body and elapsed time together with the request's
 * time-out, and a single loop compares every field of the result.
 */
#include <gtest/gtest.h>

#include "engine/platform/FetchResponse.h"

using namespace Engine;

namespace {

// The limit of 8 bytes lets a nine-character body exceed it. A time-out of 0 means that there is
// none.
HttpRequest Request(int timeoutSeconds) {
    HttpRequest request("https://gm.example/api", {}, timeoutSeconds);
    request.maxResponseBytes = 8;
    return request;
}

}  // namespace

// The browser reports a time-out, a refusal and a reply the page may not read alike; only
// the time the exchange took tells a time-out.
TEST(FetchResponse, ReadsTheBrowsersReport) {
    struct Case {
        FetchOutcome outcome;
        int timeoutSeconds;
        HttpResult result;
        long statusCode;
        int transportCode;
        std::string body;
        // Compared as a prefix; an empty one means that no error text is expected.
        std::string errorStart;
    };
    // The transport codes follow libcurl: 28 for a time-out, 7 for no connection and 63 for a
    // reply over its limit. With a time-out of 5 s, a status of 0 after 4.99 s still counts as
    // timed out, but after 3 s it does not. Without a time-out, even 100 s is a failed connection.
    const Case cases[] = {
        {{200, "OK", "{}", 0.2}, 5, HttpResult::Success, 200, 0, "{}", ""},
        {{204, "", "", 0.2}, 0, HttpResult::Success, 204, 0, "", ""},
        {{503, "Service Unavailable", "busy", 0.2},
         5,
         HttpResult::ProtocolError,
         503,
         0,
         "busy",
         "HTTP 503 Service Unavailable"},
        {{404, "", "gone", 0.2}, 5, HttpResult::ProtocolError, 404, 0, "gone", "HTTP 404"},
        {{0, "", "", 5.007}, 5, HttpResult::ConnectionError, 0, 28, "", "No reply within"},
        {{0, "", "", 4.99}, 5, HttpResult::ConnectionError, 0, 28, "", "No reply within"},
        {{0, "", "", 0.01}, 5, HttpResult::ConnectionError, 0, 7, "", "No reply from"},
        {{0, "", "", 3.0}, 5, HttpResult::ConnectionError, 0, 7, "", "No reply from"},
        {{0, "", "", 100.0}, 0, HttpResult::ConnectionError, 0, 7, "", "No reply from"},
        // A request closed before its end reports an unsigned -1.
        {{65535, "aborted", "", 0.1}, 5, HttpResult::ConnectionError, 0, 7, "", "No reply"},
        {{200, "OK", "123456789", 0.2},
         5,
         HttpResult::ConnectionError,
         0,
         63,
         "",
         "The reply is larger than its limit of 8 bytes"},
        // Stopped while loading, before the body was kept.
        {{200, "OK", "", 0.1, true},
         5,
         HttpResult::ConnectionError,
         0,
         63,
         "",
         "The reply is larger than its limit of 8 bytes"},
    };
    for (const auto& c : cases) {
        const HttpResponse r = ResponseFromFetch(c.outcome, Request(c.timeoutSeconds));
        SCOPED_TRACE(std::to_string(c.outcome.status) + " after " +
                     std::to_string(c.outcome.elapsedSeconds) + " s");
        EXPECT_EQ(r.result, c.result);
        EXPECT_EQ(r.statusCode, c.statusCode);
        EXPECT_EQ(r.transportCode, c.transportCode);
        EXPECT_EQ(r.body, c.body);
        // Searching backwards from position 0 can match only at the start. An empty prefix matches
        // any text, so the next check is what catches an unexpected error.
        EXPECT_EQ(r.error.rfind(c.errorStart, 0), 0u) << r.error;
        EXPECT_EQ(r.error.empty(), c.errorStart.empty()) << r.error;
    }
}
