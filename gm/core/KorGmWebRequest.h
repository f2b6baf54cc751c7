#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/platform/HttpClient.h"
#include "engine/routines/Routine.h"

namespace KorvexGM {

// One form POST to the GM service, awaited by a routine:
//
//     auto request = KorGmWebRequest::Post(url, std::move(form), 10);
//     co_yield request->Completion();
//     if (request->ResponseCode() == 200) ...
//
// The completion writes into this object, which the routine and the transport share, so a
// routine stopped while its request is in flight leaves nothing dangling.
class KorGmWebRequest : public std::enable_shared_from_this<KorGmWebRequest> {
public:
    // How requests leave the client; tests put a fake in (for the current world only).
    using Transport = std::function<void(Engine::HttpRequest, Engine::HttpClient::Callback)>;

    // Sends at once with the GM transport settings: POST, a Content-Length, no
    // Expect: 100-continue, the time-out in whole seconds (0: none).
    static std::shared_ptr<KorGmWebRequest> Post(std::string url, Engine::HttpForm form,
                                                 int timeoutSeconds);
    // The same for a request that must never reach the service twice (a payment): it is not
    // resent even when its connection failed before any byte of it left.
    static std::shared_ptr<KorGmWebRequest> PostOnce(std::string url, Engine::HttpForm form,
                                                     int timeoutSeconds);

    // A wait that ends in the first frame after the request completed.
    Engine::Wait Completion() const;
    bool IsDone() const { return _done; }
    // The HTTP status of a complete reply; 0 when none arrived (refused, time-out, TLS).
    long ResponseCode() const { return _response.statusCode; }
    // The transport's error text; empty on success.
    const std::string& Error() const { return _response.error; }
    const std::string& Text() const { return _response.body; }
    const Engine::HttpRequest& Request() const { return _request; }

    static void SetTransport(Transport transport);

private:
    explicit KorGmWebRequest(Engine::HttpRequest request) : _request(std::move(request)) {}
    static std::shared_ptr<KorGmWebRequest> Send(Engine::HttpRequest request);

    Engine::HttpRequest _request;
    Engine::HttpResponse _response;
    bool _done = false;
};

}  // namespace KorvexGM
