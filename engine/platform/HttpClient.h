#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "engine/platform/HttpForm.h"

namespace Engine {

// A form POST. The body goes out with a Content-Length (never chunked) and without the
// Expect: 100-continue handshake.
struct HttpRequest {
    static constexpr std::size_t DefaultMaxResponseBytes = std::size_t{1} << 20;

    HttpRequest(std::string url, HttpForm form, int timeoutSeconds = 0);

    std::string url;  // http:// or https:// only
    HttpForm form;
    // For the whole exchange. 0 sets none: the exchange lasts as long as the peer lives,
    // which the two limits below decide.
    int timeoutSeconds;
    // Connecting, TLS handshake included; 0 leaves libcurl's own (300 s).
    int connectTimeoutSeconds = 30;
    // Without a time-out: ends the exchange once no byte has moved either way for this
    // long, so a slow peer that keeps sending is waited for however long it takes.
    int stallSeconds = 60;
    // A longer reply body ends the exchange as an error instead of being read on.
    std::size_t maxResponseBytes = DefaultMaxResponseBytes;
    // A request goes once more on a fresh connection only when its connection failed before
    // any byte of it was written; false never sends it twice (a payment).
    bool mayResendUnsent = true;
};

enum class HttpResult {
    Success,          // a response with a status below 400 arrived
    ConnectionError,  // no complete response: refused, time-out, stall, TLS failure, bad
                      // URL, a reply over its size limit
    ProtocolError,    // a response with status 400 or above arrived
};

struct HttpResponse {
    HttpResponse();

    HttpResult result;
    long statusCode;    // 0 unless a complete response arrived
    int transportCode;  // libcurl's result code (28 for a stall, 63 for a reply over its
                        // limit); 0 when the exchange completed
    std::string error;  // empty on success; the status line ("HTTP/1.1 500 Internal
                        // Server Error") on a protocol error; a description otherwise
    std::string body;   // empty unless a complete response arrived

    bool IsSuccess() const { return result == HttpResult::Success; }
};

// Sends requests without blocking and hands each response to its callback on the thread
// that calls Poll(), once per frame. The transfers themselves (connecting, TLS handshakes,
// reading) run on a thread of the client's own, so a frame pays only for handing requests
// over and collecting what finished. TLS peers are verified (certificate and host name)
// against the system's trust store, parsed once per client, or the CA file set here.
//
// Callbacks may send further requests or destroy the client; destroying it cancels what is
// in flight, and the callbacks of cancelled requests are never called.
class HttpClient {
public:
    using Callback = std::function<void(const HttpResponse&)>;

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // A PEM bundle to trust instead of the system's; empty goes back to the system's.
    // Applies to requests sent afterwards.
    void SetCaFile(std::string path);

    void Send(HttpRequest request, Callback onComplete);

    // Advances every transfer and calls the callbacks of those that finished. Never waits.
    void Poll();

    // Requests sent whose callbacks have not been called yet.
    int InFlight() const;

    // The client the game uses; the frame loop polls it.
    static HttpClient& Shared();
    // Polls the shared client if anything has used it yet.
    static void PollShared();

private:
    struct State;
    std::unique_ptr<State> _state;
    std::shared_ptr<bool> _alive;
};

}  // namespace Engine
