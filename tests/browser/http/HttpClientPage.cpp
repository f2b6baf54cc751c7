// A page that runs the browser's HttpClient against the loopback servers of
// HttpClientWeb.test.mjs. Its arguments are the page's origin, another origin and a URL where
// nothing listens. Every case sends one request at the start; the page's frames poll the
// client, and once every callback has run (and a few frames more, to catch a second call),
// what each callback got is published as JSON in Module.httpResults for the test to check.
#include <emscripten/emscripten.h>
#include <emscripten/heap.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/platform/HttpClient.h"
#include "engine/platform/Log.h"

namespace {

using Engine::HttpClient;
using Engine::HttpForm;
using Engine::HttpRequest;
using Engine::HttpResponse;
using Engine::HttpResult;

EM_JS(void, PublishResults, (const char* json), { Module.httpResults = UTF8ToString(json); });
// The cases whose callback has not run yet, for the test to name when it gives up.
EM_JS(void, PublishWaiting, (const char* names), { Module.httpWaitingFor = UTF8ToString(names); });

struct Case {
    std::string name;
    std::string url;
    int timeoutSeconds = 5;
    std::size_t maxResponseBytes = HttpRequest::DefaultMaxResponseBytes;
    bool throwsInCallback = false;
};

struct Outcome {
    int calls = 0;
    bool calledInsidePoll = false;
    double elapsedMs = 0;
    HttpResponse response;
};

struct Run {
    HttpClient client;
    std::vector<Case> cases;
    std::vector<Outcome> outcomes;
    std::vector<double> sentAt;
    bool polling = false;
    int inFlightAfterSend = 0;
    std::unique_ptr<HttpClient> orphan;
    bool orphanCalled = false;
    int framesAfterLastReply = 0;
    Engine::LogCapture log;
};

std::unique_ptr<Run> g_run;

std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (const unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

const char* ResultName(HttpResult result) {
    switch (result) {
        case HttpResult::Success:
            return "Success";
        case HttpResult::ConnectionError:
            return "ConnectionError";
        case HttpResult::ProtocolError:
            return "ProtocolError";
    }
    return "?";
}

std::string ResultsJson(const Run& run) {
    std::string json = "{\"inFlightAfterSend\":" + std::to_string(run.inFlightAfterSend) +
                       ",\"inFlightAtEnd\":" + std::to_string(run.client.InFlight()) +
                       ",\"orphanCalled\":" + (run.orphanCalled ? "true" : "false") +
                       ",\"heapBytes\":" + std::to_string(emscripten_get_heap_size()) +
                       ",\"exceptionsLogged\":[";
    bool first = true;
    for (const std::string& text : run.log.Texts(Engine::LogChannel::Exception)) {
        json += (first ? "" : ",") + Quoted(text);
        first = false;
    }
    json += "],\"cases\":{";
    for (std::size_t i = 0; i < run.cases.size(); ++i) {
        const Outcome& o = run.outcomes[i];
        const HttpResponse& r = o.response;
        json += (i == 0 ? "" : ",") + Quoted(run.cases[i].name) + ":{" +
                "\"calls\":" + std::to_string(o.calls) +
                ",\"calledInsidePoll\":" + (o.calledInsidePoll ? "true" : "false") +
                ",\"elapsedMs\":" + std::to_string(static_cast<long>(o.elapsedMs)) +
                ",\"result\":" + Quoted(ResultName(r.result)) +
                ",\"statusCode\":" + std::to_string(r.statusCode) +
                ",\"transportCode\":" + std::to_string(r.transportCode) +
                ",\"error\":" + Quoted(r.error) + ",\"body\":" + Quoted(r.body) + "}";
    }
    return json + "}}";
}

void Frame() {
    Run& run = *g_run;
    run.polling = true;
    run.client.Poll();
    run.polling = false;
    if (run.orphan) {
        run.orphan->Poll();
        if (run.outcomes[0].calls > 0) run.orphan.reset();
    }
    std::string waiting;
    for (std::size_t i = 0; i < run.cases.size(); ++i)
        if (run.outcomes[i].calls == 0)
            waiting += (waiting.empty() ? "" : ", ") + run.cases[i].name;
    PublishWaiting(waiting.c_str());
    if (!waiting.empty()) return;
    if (++run.framesAfterLastReply < 10) return;
    emscripten_cancel_main_loop();
    PublishResults(ResultsJson(run).c_str());
}

HttpForm EchoForm() {
    HttpForm form;
    form.AddField("name", "zwölf & co");
    form.AddField("empty", "");
    form.AddField("sum", "a+b=c");
    return form;
}

void Send(Run& run, std::size_t index) {
    const Case& c = run.cases[index];
    HttpRequest request(c.url, EchoForm(), c.timeoutSeconds);
    request.maxResponseBytes = c.maxResponseBytes;
    run.sentAt[index] = emscripten_get_now();
    run.client.Send(std::move(request), [&run, index](const HttpResponse& response) {
        Outcome& o = run.outcomes[index];
        ++o.calls;
        o.calledInsidePoll = run.polling;
        o.elapsedMs = emscripten_get_now() - run.sentAt[index];
        o.response = response;
        if (run.cases[index].throwsInCallback)
            throw std::runtime_error("thrown by the callback of " + run.cases[index].name);
    });
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: http_client_page <origin> <other origin> <refused url>\n");
        return 2;
    }
    const std::string origin = argv[1];
    const std::string other = argv[2];
    const std::string refused = argv[3];

    g_run = std::make_unique<Run>();
    Run& run = *g_run;
    run.cases = {
        {"form", origin + "/echo-after-orphan"},
        {"unavailable", origin + "/unavailable"},
        {"slowReply", origin + "/slow?ms=4000", 1},
        {"slowBody", origin + "/slow-body?ms=4000", 1},
        {"slowWithoutTimeOut", origin + "/slow?ms=1500", 0},
        {"refused", refused},
        {"otherOrigin", other + "/echo"},
        {"otherOriginAllowed", other + "/allowed-echo"},
        {"overLimit", origin + "/bytes?n=4097", 5, 4096},
        {"atLimit", origin + "/bytes?n=4096", 5, 4096},
        {"farOverLimit", origin + "/bytes?n=33554432", 10, 4096},
        {"farOverLimitUnannounced", origin + "/chunks?n=32", 10, 4096},
        {"notHttp", "ftp://127.0.0.1/file"},
        {"badUrl", "http://[127.0.0.1/echo"},
        {"throwingCallback", origin + "/echo", 5, HttpRequest::DefaultMaxResponseBytes, true},
    };
    run.outcomes.resize(run.cases.size());
    run.sentAt.resize(run.cases.size());
    // A client destroyed with a request in flight cancels it. The request goes first (the
    // browser opens only six connections to one origin); the server holds it, and answers the
    // first case only once it has it. The client is destroyed when that answer is back: its
    // callback must never run, and the server must see it leave.
    run.orphan = std::make_unique<HttpClient>();
    run.orphan->Send(HttpRequest(origin + "/orphan", EchoForm(), 5),
                     [&run](const HttpResponse&) { run.orphanCalled = true; });
    for (std::size_t i = 0; i < run.cases.size(); ++i)
        Send(run, i);
    run.inFlightAfterSend = run.client.InFlight();

    emscripten_set_main_loop(Frame, 0, false);
    return 0;
}
