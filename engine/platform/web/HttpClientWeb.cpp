// HttpClient in the browser: each request is a fetch of the browser's. Its report arrives
// from the browser's event loop and waits in the client's inbox until Poll hands it out, so
// callbacks run where they do on the desktop. The browser verifies TLS peers against its own
// trust store; the connect and stall limits are the browser's own, the size limit is the
// client's, applied while the reply loads. Like the desktop client it never sends a request
// a second time; whether the browser's own network stack resends one whose kept-alive
// connection died before the reply is the browser's choice, which a page cannot change.
#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/platform/FetchResponse.h"
#include "engine/platform/Guarded.h"
#include "engine/platform/HttpClient.h"

namespace Engine {

namespace {

struct Transfer;

// The client's transfers: those the browser is fetching, and the finished ones waiting for
// Poll.
struct Inbox {
    std::unordered_set<Transfer*> fetching;
    std::vector<std::unique_ptr<Transfer>> finished;
};

struct Transfer {
    HttpRequest request;
    std::string body;  // the browser reads it when the request starts
    HttpClient::Callback callback;
    Inbox* inbox = nullptr;
    double startMs = 0;
    HttpResponse response;
    emscripten_fetch_t* fetch = nullptr;  // while the browser is fetching
};

bool HasHttpScheme(const std::string& url) {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

// Whether the browser can parse the URL; a fetch of one it cannot would throw from Send.
EM_JS(bool, IsParsableUrl, (const char* url), {
    try {
        new URL(UTF8ToString(url));
        return true;
    } catch (e) {
        return false;
    }
});

void Deliver(std::unique_ptr<Transfer> t) {
    t->inbox->fetching.erase(t.get());
    t->fetch = nullptr;
    t->inbox->finished.push_back(std::move(t));
}

void OnFetchDone(emscripten_fetch_t* fetch) {
    // Null once a report has taken the transfer: the progress report below, or this one
    // when closing a fetch that had not finished reports it a second time.
    if (fetch->userData == nullptr) return;
    std::unique_ptr<Transfer> t(static_cast<Transfer*>(fetch->userData));
    fetch->userData = nullptr;
    FetchOutcome outcome;
    outcome.status = fetch->status;
    outcome.statusText = fetch->statusText;
    if (fetch->data != nullptr && fetch->numBytes > 0)
        outcome.body.assign(fetch->data, static_cast<std::size_t>(fetch->numBytes));
    outcome.elapsedSeconds = (emscripten_get_now() - t->startMs) / 1000.0;
    emscripten_fetch_close(fetch);
    t->response = ResponseFromFetch(outcome, t->request);
    Deliver(std::move(t));
}

// Ends the browser's request. Its abort reports nothing to the fetch, which can then be closed.
EM_JS(void, AbortRequest, (unsigned int id), {
    const xhr = Fetch.xhrs[id - 1];
    if (xhr) xhr.abort();
});

// The browser reads the whole reply before its end report, which then copies it into the
// heap; a reply over its limit is stopped here instead, as soon as its announced or loaded
// length passes it, so that it never reaches the heap (which does not shrink again).
void OnFetchProgress(emscripten_fetch_t* fetch) {
    auto* transfer = static_cast<Transfer*>(fetch->userData);
    if (transfer == nullptr) return;
    const std::uint64_t limit = transfer->request.maxResponseBytes;
    if (fetch->totalBytes <= limit && fetch->dataOffset <= limit) return;
    std::unique_ptr<Transfer> t(transfer);
    fetch->userData = nullptr;
    FetchOutcome outcome;
    outcome.status = fetch->status;
    outcome.statusText = fetch->statusText;
    outcome.elapsedSeconds = (emscripten_get_now() - t->startMs) / 1000.0;
    outcome.overLimit = true;
    AbortRequest(fetch->id);
    emscripten_fetch_close(fetch);
    t->response = ResponseFromFetch(outcome, t->request);
    Deliver(std::move(t));
}

}  // namespace

HttpRequest::HttpRequest(std::string url, HttpForm form, int timeoutSeconds)
    : url(std::move(url)), form(std::move(form)), timeoutSeconds(timeoutSeconds) {}

HttpResponse::HttpResponse()
    : result(HttpResult::ConnectionError), statusCode(0), transportCode(0) {}

struct HttpClient::State {
    Inbox inbox;
    int inFlight = 0;
};

HttpClient::HttpClient()
    : _state(std::make_unique<State>()), _alive(std::make_shared<bool>(true)) {}

// Requests in flight are aborted: the browser reports nothing of them afterwards, so their
// callbacks are never called and their fetches can be closed at once.
HttpClient::~HttpClient() {
    *_alive = false;
    for (Transfer* t : _state->inbox.fetching) {
        emscripten_fetch_t* fetch = t->fetch;
        delete t;
        fetch->userData = nullptr;
        AbortRequest(fetch->id);
        emscripten_fetch_close(fetch);
    }
}

void HttpClient::SetCaFile(std::string) {}

void HttpClient::Send(HttpRequest request, Callback onComplete) {
    auto t = std::make_unique<Transfer>(Transfer{std::move(request),
                                                 {},
                                                 std::move(onComplete),
                                                 &_state->inbox,
                                                 emscripten_get_now(),
                                                 {},
                                                 nullptr});
    ++_state->inFlight;
    if (!HasHttpScheme(t->request.url)) {
        t->response.error = "Not an http or https URL: " + t->request.url;
        Deliver(std::move(t));
        return;
    }
    if (!IsParsableUrl(t->request.url.c_str())) {
        t->response.error = "Not a valid URL: " + t->request.url;
        Deliver(std::move(t));
        return;
    }
    t->body = t->request.form.Encode();

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "POST");
    // REPLACE: straight to the network, never from the fetch cache in IndexedDB.
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY | EMSCRIPTEN_FETCH_REPLACE;
    static const char* const headers[] = {"Content-Type", HttpForm::ContentType, nullptr};
    attr.requestHeaders = headers;
    attr.requestData = t->body.data();
    attr.requestDataSize = t->body.size();
    attr.timeoutMSecs = t->request.timeoutSeconds > 0
                            ? static_cast<unsigned long>(t->request.timeoutSeconds) * 1000
                            : 0;
    attr.onsuccess = OnFetchDone;
    attr.onerror = OnFetchDone;
    attr.onprogress = OnFetchProgress;
    attr.userData = t.get();
    const std::string url = t->request.url;
    Transfer* sent = t.release();  // owned by the fetch until its report
    _state->inbox.fetching.insert(sent);
    emscripten_fetch_t* fetch = emscripten_fetch(&attr, url.c_str());
    // A report made during the call has taken the transfer already.
    if (!_state->inbox.fetching.contains(sent)) return;
    if (fetch == nullptr) {
        std::unique_ptr<Transfer> back(sent);
        back->response.error = "The browser refused to start a request to " + url;
        Deliver(std::move(back));
        return;
    }
    sent->fetch = fetch;
}

void HttpClient::Poll() {
    std::vector<std::unique_ptr<Transfer>> finished = std::move(_state->inbox.finished);
    _state->inbox.finished.clear();
    // A callback may destroy this client; `alive` tells the loop to stop touching it.
    const std::shared_ptr<bool> alive = _alive;
    for (const auto& t : finished) {
        if (!*alive) return;
        --_state->inFlight;
        // The reply's handler is game code run from the frame: what it throws stops there.
        if (t->callback) Guarded([&] { t->callback(t->response); }, "A web reply's callback");
    }
}

int HttpClient::InFlight() const {
    return _state->inFlight;
}

}  // namespace Engine
