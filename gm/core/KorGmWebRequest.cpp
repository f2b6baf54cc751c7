/*
 * Sends a form request and lets a routine wait for the reply. Post and PostOnce differ only in
 * whether an unsent request may be resent. Both end in Send, which passes a completion callback to
 * the current world's transport or, when none is set, to the shared HTTP client. That callback
 * fills in the response that Completion waits for.
 */
#include "gm/core/KorGmWebRequest.h"

#include <utility>

#include "engine/core/World.h"

namespace KorvexGM {

namespace {

struct TransportState final : Engine::System {
    explicit TransportState(Engine::World&) {}
    KorGmWebRequest::Transport transport;
};

}  // namespace

std::shared_ptr<KorGmWebRequest> KorGmWebRequest::Post(std::string url, Engine::HttpForm form,
                                                       int timeoutSeconds) {
    return Send(Engine::HttpRequest(std::move(url), std::move(form), timeoutSeconds));
}

std::shared_ptr<KorGmWebRequest> KorGmWebRequest::PostOnce(std::string url, Engine::HttpForm form,
                                                           int timeoutSeconds) {
    Engine::HttpRequest request(std::move(url), std::move(form), timeoutSeconds);
    request.mayResendUnsent = false;
    return Send(std::move(request));
}

std::shared_ptr<KorGmWebRequest> KorGmWebRequest::Send(Engine::HttpRequest sent) {
    // The constructor is private, so std::make_shared could not reach it.
    std::shared_ptr<KorGmWebRequest> request(new KorGmWebRequest(std::move(sent)));
    // The callback owns a reference, so the reply has somewhere to land even after the caller has
    // dropped its pointer.
    auto onComplete = [request](const Engine::HttpResponse& response) {
        // The response goes in before the flag, so whoever sees _done set finds it complete.
        request->_response = response;
        request->_done = true;
    };
    const auto& transport = Engine::World::Current().GetSystem<TransportState>().transport;
    if (transport) {
        transport(request->_request, std::move(onComplete));
    } else {
        Engine::HttpClient::Shared().Send(request->_request, std::move(onComplete));
    }
    return request;
}

Engine::Wait KorGmWebRequest::Completion() const {
    // The wait holds the request too, so it never reads freed memory.
    return Engine::Wait::Until([request = shared_from_this()] { return request->_done; });
}

void KorGmWebRequest::SetTransport(Transport transport) {
    Engine::World::Current().GetSystem<TransportState>().transport = std::move(transport);
}

}  // namespace KorvexGM
