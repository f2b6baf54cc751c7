#include "engine/platform/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

namespace Engine {

namespace {

void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
    Transfer(std::string body, HttpClient::Callback callback)
        : body(std::move(body)), callback(std::move(callback)) {}
    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
    }
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string body;  // libcurl reads it in place while the transfer runs
    char errorBuffer[CURL_ERROR_SIZE] = {};
    std::string statusLine;
    HttpResponse response;
    HttpClient::Callback callback;
};

std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<Transfer*>(user)->response.body.append(data, size * count);
    return size * count;
}

std::size_t ReadHeader(char* data, std::size_t size, std::size_t count, void* user) {
    std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.remove_suffix(1);
        static_cast<Transfer*>(user)->statusLine = line;
    }
    return size * count;
}

CURLcode Configure(Transfer& t, const HttpRequest& request, const std::string& caFile) {
    t.easy = curl_easy_init();
    if (t.easy == nullptr) return CURLE_FAILED_INIT;
    for (const char* header :
         {"Content-Type: application/x-www-form-urlencoded", "Expect:", "Transfer-Encoding:"}) {
        curl_slist* grown = curl_slist_append(t.headers, header);
        if (grown == nullptr) return CURLE_OUT_OF_MEMORY;
        t.headers = grown;
    }
    CURLcode rc = CURLE_OK;
    const auto set = [&](CURLoption option, auto value) {
        if (rc == CURLE_OK) rc = curl_easy_setopt(t.easy, option, value);
    };
    set(CURLOPT_ERRORBUFFER, t.errorBuffer);
    set(CURLOPT_URL, request.url.c_str());
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_POST, 1L);
    set(CURLOPT_POSTFIELDS, t.body.c_str());
    set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.body.size()));
    set(CURLOPT_HTTPHEADER, t.headers);
    set(CURLOPT_TIMEOUT, static_cast<long>(std::max(request.timeoutSeconds, 0)));
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.empty()) set(CURLOPT_CAINFO, caFile.c_str());
    set(CURLOPT_WRITEFUNCTION, &WriteBody);
    set(CURLOPT_WRITEDATA, static_cast<void*>(&t));
    set(CURLOPT_HEADERFUNCTION, &ReadHeader);
    set(CURLOPT_HEADERDATA, static_cast<void*>(&t));
    return rc;
}

void Finish(Transfer& t, CURLcode code) {
    HttpResponse& r = t.response;
    if (t.easy) curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &r.statusCode);
    r.transportCode = static_cast<int>(code);
    if (code != CURLE_OK) {
        r.result = HttpResult::ConnectionError;
        r.error = t.errorBuffer[0] != '\0' ? t.errorBuffer : curl_easy_strerror(code);
    } else if (r.statusCode >= 400) {
        r.result = HttpResult::ProtocolError;
        r.error =
            !t.statusLine.empty() ? t.statusLine : "HTTP status " + std::to_string(r.statusCode);
    } else {
        r.result = HttpResult::Success;
    }
}

}  // namespace

HttpRequest::HttpRequest(std::string url, HttpForm form, int timeoutSeconds)
    : url(std::move(url)), form(std::move(form)), timeoutSeconds(timeoutSeconds) {}

HttpResponse::HttpResponse()
    : result(HttpResult::ConnectionError), statusCode(0), transportCode(0) {}

struct HttpClient::State {
    State() : multi(curl_multi_init()) {}
    ~State() {
        for (const auto& t : active)
            curl_multi_remove_handle(multi, t->easy);
        active.clear();
        curl_multi_cleanup(multi);
    }

    CURLM* multi;
    std::string caFile;
    std::vector<std::unique_ptr<Transfer>> active;  // added to `multi`
    std::vector<std::unique_ptr<Transfer>> failed;  // never started; reported at the next Poll
    std::size_t delivering = 0;                     // finished, callback not called yet
};

HttpClient::HttpClient() : _alive(std::make_shared<bool>(true)) {
    InitCurlOnce();
    _state = std::make_unique<State>();
}

HttpClient::~HttpClient() {
    *_alive = false;
}

void HttpClient::SetCaFile(std::string path) {
    _state->caFile = std::move(path);
}

void HttpClient::Send(HttpRequest request, Callback onComplete) {
    auto t = std::make_unique<Transfer>(request.form.Encode(), std::move(onComplete));
    CURLcode rc = _state->multi ? Configure(*t, request, _state->caFile) : CURLE_FAILED_INIT;
    if (rc == CURLE_OK && curl_multi_add_handle(_state->multi, t->easy) == CURLM_OK) {
        _state->active.push_back(std::move(t));
        return;
    }
    Finish(*t, rc == CURLE_OK ? CURLE_FAILED_INIT : rc);
    _state->failed.push_back(std::move(t));
}

void HttpClient::Poll() {
    std::vector<std::unique_ptr<Transfer>> finished = std::move(_state->failed);
    _state->failed.clear();
    if (!_state->active.empty()) {
        int running = 0;
        curl_multi_perform(_state->multi, &running);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(_state->multi, &queued)) {
            if (message->msg != CURLMSG_DONE) continue;
            auto& active = _state->active;
            const auto it = std::find_if(active.begin(), active.end(), [&](const auto& t) {
                return t->easy == message->easy_handle;
            });
            if (it == active.end()) continue;
            Finish(**it, message->data.result);
            curl_multi_remove_handle(_state->multi, (*it)->easy);
            finished.push_back(std::move(*it));
            active.erase(it);
        }
    }
    // A callback may destroy this client; `alive` tells the loop to stop touching it.
    const std::shared_ptr<bool> alive = _alive;
    _state->delivering += finished.size();
    for (const auto& t : finished) {
        if (!*alive) return;
        --_state->delivering;
        if (t->callback) t->callback(t->response);
    }
}

int HttpClient::InFlight() const {
    return static_cast<int>(_state->active.size() + _state->failed.size() + _state->delivering);
}

namespace {
HttpClient* g_shared = nullptr;
}  // namespace

HttpClient& HttpClient::Shared() {
    static HttpClient client;
    g_shared = &client;
    return client;
}

void HttpClient::PollShared() {
    if (g_shared) g_shared->Poll();
}

}  // namespace Engine
