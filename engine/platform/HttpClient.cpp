#include "engine/platform/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "engine/platform/Guarded.h"

namespace Engine {

namespace {

using Clock = std::chrono::steady_clock;

void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The system's bundle, as libcurl was built to use it; empty when it has none.
const char* SystemCaBundle() {
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    return info != nullptr && info->cainfo != nullptr ? info->cainfo : "";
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
    std::size_t maxResponseBytes = HttpRequest::DefaultMaxResponseBytes;
    bool tooLarge = false;
    // Whether a second attempt is allowed: libcurl tries a request again on its own when a
    // reused connection dies before a reply, even after the request was written.
    bool mayResendUnsent = true;
    int attempts = 0;
    curl_off_t written = 0;  // request bytes handed to the connection, over all attempts
    bool resendRefused = false;
    // The stall watch (0 seconds: none): when a byte last moved, and how many had.
    int stallSeconds = 0;
    bool stalled = false;
    curl_off_t moved = -1;
    Clock::time_point lastMove;
    HttpResponse response;
    HttpClient::Callback callback;
};

std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    if (t.response.body.size() + n > t.maxResponseBytes) {
        t.tooLarge = true;
        return 0;  // ends the transfer
    }
    t.response.body.append(data, n);
    return n;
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

// libcurl calls it about once a second while a transfer is idle, more often while bytes move.
int WatchProgress(void* user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
    auto& t = *static_cast<Transfer*>(user);
    const Clock::time_point now = Clock::now();
    if (downloaded + uploaded != t.moved) {
        t.moved = downloaded + uploaded;
        t.lastMove = now;
        return 0;
    }
    if (now - t.lastMove < std::chrono::seconds(t.stallSeconds)) return 0;
    t.stalled = true;
    return 1;  // ends the transfer
}

// With verbose output on, libcurl reports each part of the request it has written.
int CountWritten(CURL*, curl_infotype type, char*, std::size_t size, void* user) {
    if (type == CURLINFO_HEADER_OUT || type == CURLINFO_DATA_OUT)
        static_cast<Transfer*>(user)->written += static_cast<curl_off_t>(size);
    return 0;
}

// Called before every attempt to send the request, libcurl's own retries included: a second
// attempt goes only when nothing of the request was written before and it may be resent.
int BeforeEachAttempt(void* user, char*, char*, int, int) {
    auto& t = *static_cast<Transfer*>(user);
    if (t.attempts++ == 0 || (t.written == 0 && t.mayResendUnsent)) return CURL_PREREQFUNC_OK;
    t.resendRefused = true;
    return CURL_PREREQFUNC_ABORT;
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
    t.maxResponseBytes = request.maxResponseBytes;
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
    set(CURLOPT_CONNECTTIMEOUT, static_cast<long>(std::max(request.connectTimeoutSeconds, 0)));
    // A Content-Length over the limit ends the transfer before the body is read.
    set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxResponseBytes));
    if (request.timeoutSeconds <= 0 && request.stallSeconds > 0) {
        t.stallSeconds = request.stallSeconds;
        t.lastMove = Clock::now();
        set(CURLOPT_NOPROGRESS, 0L);
        set(CURLOPT_XFERINFOFUNCTION, &WatchProgress);
        set(CURLOPT_XFERINFODATA, static_cast<void*>(&t));
    }
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    // Only a store read from one file is kept parsed between handshakes, so the system's
    // trust comes from its bundle alone rather than bundle and hashed folder.
    set(CURLOPT_CAINFO, caFile.empty() ? SystemCaBundle() : caFile.c_str());
    set(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
    set(CURLOPT_WRITEFUNCTION, &WriteBody);
    set(CURLOPT_WRITEDATA, static_cast<void*>(&t));
    set(CURLOPT_HEADERFUNCTION, &ReadHeader);
    set(CURLOPT_HEADERDATA, static_cast<void*>(&t));
    t.mayResendUnsent = request.mayResendUnsent;
    set(CURLOPT_VERBOSE, 1L);
    set(CURLOPT_DEBUGFUNCTION, &CountWritten);
    set(CURLOPT_DEBUGDATA, static_cast<void*>(&t));
    set(CURLOPT_PREREQFUNCTION, &BeforeEachAttempt);
    set(CURLOPT_PREREQDATA, static_cast<void*>(&t));
    // One that is never resent starts on a connection of its own rather than on a kept-alive
    // one the server may be closing.
    if (!request.mayResendUnsent) set(CURLOPT_FRESH_CONNECT, 1L);
    return rc;
}

void Finish(Transfer& t, CURLcode code) {
    HttpResponse& r = t.response;
    if (t.easy) curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &r.statusCode);
    r.transportCode = static_cast<int>(code);
    if (code == CURLE_OK && r.statusCode >= 400) {
        r.result = HttpResult::ProtocolError;
        r.error =
            !t.statusLine.empty() ? t.statusLine : "HTTP status " + std::to_string(r.statusCode);
        return;
    }
    if (code == CURLE_OK) {
        r.result = HttpResult::Success;
        return;
    }
    r.result = HttpResult::ConnectionError;
    r.statusCode = 0;
    r.body.clear();
    if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        r.transportCode = CURLE_FILESIZE_EXCEEDED;
        r.error = "The reply is larger than its limit of " + std::to_string(t.maxResponseBytes) +
                  " bytes";
    } else if (t.resendRefused) {
        r.error =
            "The connection ended after the request was sent, without a reply; it is not "
            "sent again";
    } else if (t.stalled) {
        r.transportCode = CURLE_OPERATION_TIMEDOUT;
        r.error = "No data moved for " + std::to_string(t.stallSeconds) + " s";
    } else {
        r.error = t.errorBuffer[0] != '\0' ? t.errorBuffer : curl_easy_strerror(code);
    }
}

}  // namespace

HttpRequest::HttpRequest(std::string url, HttpForm form, int timeoutSeconds)
    : url(std::move(url)), form(std::move(form)), timeoutSeconds(timeoutSeconds) {}

HttpResponse::HttpResponse()
    : result(HttpResult::ConnectionError), statusCode(0), transportCode(0) {}

// The transfer thread owns `multi` and the transfers added to it; the two lists under the
// mutex hand transfers over in each direction.
struct HttpClient::State {
    State() : multi(curl_multi_init()) {
        if (multi != nullptr) worker = std::thread([this] { Run(); });
    }
    ~State() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        if (worker.joinable()) {
            curl_multi_wakeup(multi);
            worker.join();
        }
        if (multi != nullptr) curl_multi_cleanup(multi);
    }

    void Hand(std::unique_ptr<Transfer> t) {
        {
            std::lock_guard lock(mutex);
            incoming.push_back(std::move(t));
        }
        curl_multi_wakeup(multi);
    }

    void Report(std::unique_ptr<Transfer> t) {
        std::lock_guard lock(mutex);
        finished.push_back(std::move(t));
    }

    std::vector<std::unique_ptr<Transfer>> TakeFinished() {
        std::lock_guard lock(mutex);
        return std::exchange(finished, {});
    }

    void Run() {
        std::vector<std::unique_ptr<Transfer>> active;
        for (;;) {
            std::vector<std::unique_ptr<Transfer>> added;
            {
                std::lock_guard lock(mutex);
                if (stopping) break;
                added = std::exchange(incoming, {});
            }
            for (auto& t : added) {
                if (curl_multi_add_handle(multi, t->easy) == CURLM_OK) {
                    active.push_back(std::move(t));
                } else {
                    Finish(*t, CURLE_FAILED_INIT);
                    Report(std::move(t));
                }
            }
            int running = 0;
            curl_multi_perform(multi, &running);
            int queued = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
                if (message->msg != CURLMSG_DONE) continue;
                const auto it = std::find_if(active.begin(), active.end(), [&](const auto& t) {
                    return t->easy == message->easy_handle;
                });
                if (it == active.end()) continue;
                if (Resend(**it, message->data.result)) continue;
                Finish(**it, message->data.result);
                curl_multi_remove_handle(multi, (*it)->easy);
                Report(std::move(*it));
                active.erase(it);
            }
            // Wakes for socket activity, libcurl's own timers, a new request or the end.
            curl_multi_poll(multi, nullptr, 0, 500, nullptr);
        }
        for (const auto& t : active)
            curl_multi_remove_handle(multi, t->easy);
    }

    // A kept-alive connection that the server closed just as it was reused can fail before
    // any byte of the request was written; such a request goes once more on a fresh one.
    bool Resend(Transfer& t, CURLcode code) {
        long connects = 1;
        curl_easy_getinfo(t.easy, CURLINFO_NUM_CONNECTS, &connects);
        if (code != CURLE_SEND_ERROR || t.attempts > 1 || t.written != 0 || !t.mayResendUnsent ||
            connects != 0 || !t.statusLine.empty())
            return false;
        t.response.body.clear();
        t.moved = -1;
        t.lastMove = Clock::now();
        curl_multi_remove_handle(multi, t.easy);
        curl_easy_setopt(t.easy, CURLOPT_FRESH_CONNECT, 1L);
        return curl_multi_add_handle(multi, t.easy) == CURLM_OK;
    }

    CURLM* multi;
    std::string caFile;        // read by Send only
    std::size_t inFlight = 0;  // sent, callback not called yet; the polling thread's count
    std::mutex mutex;
    bool stopping = false;
    std::vector<std::unique_ptr<Transfer>> incoming;
    std::vector<std::unique_ptr<Transfer>> finished;
    std::thread worker;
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
    ++_state->inFlight;
    const CURLcode rc = _state->multi ? Configure(*t, request, _state->caFile) : CURLE_FAILED_INIT;
    if (rc == CURLE_OK) {
        _state->Hand(std::move(t));
        return;
    }
    Finish(*t, rc);
    _state->Report(std::move(t));
}

void HttpClient::Poll() {
    const std::vector<std::unique_ptr<Transfer>> finished = _state->TakeFinished();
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
    return static_cast<int>(_state->inFlight);
}

}  // namespace Engine
