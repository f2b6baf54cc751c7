#pragma once

// How the browser build's HttpClient reads what the browser reports of a finished request;
// separate so that the rules are tested in every build.

#include <string>

#include "engine/platform/HttpClient.h"

namespace Engine {

// What the browser tells of a finished request. A time-out, a refused connection and a
// reply the page may not read (no CORS header for its origin) all come as status 0, with no
// reason given.
struct FetchOutcome {
    int status = 0;  // 0 when no reply was read
    std::string statusText;
    std::string body;
    double elapsedSeconds = 0;  // from sending to this report
    bool overLimit = false;     // stopped while loading: the reply passed the request's limit
};

// libcurl's numbers for the failures it is told apart by, so that callers read them alike.
constexpr int FetchTimedOutCode = 28;       // CURLE_OPERATION_TIMEDOUT
constexpr int FetchNoReplyCode = 7;         // CURLE_COULDNT_CONNECT
constexpr int FetchReplyTooLargeCode = 63;  // CURLE_FILESIZE_EXCEEDED

// Status 400 and above: a protocol error with the body; below: success. Status 0 is a
// time-out when the request had one and at least that long has passed, else a connection
// failure. A body over the request's limit is a connection error.
HttpResponse ResponseFromFetch(const FetchOutcome& outcome, const HttpRequest& request);

}  // namespace Engine
