/*
 * Serves the GM service, the dashboard and static files over libmicrohttpd, keeping slow work off
 * the event-loop threads. A request passes through Callbacks::Answer several times: once to make
 * its Request, then for its body, then to be routed. Files and plain refusals are answered on the
 * event loop, while service, health and dashboard API calls go through Dispatch, which suspends
 * the connection, fills Request::reply on a worker and resumes, so that Answer runs again and
 * sends the reply. Completed then logs and frees the Request. Connected keeps the connection
 * counts that decide whether a connection gets 503. Start must build the limits and the pool
 * before the daemon, and Stop takes them down in a fixed order.
 */
#include "services/gm-server/HttpServer.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <thread>

#include "services/gm-server/ListenSocket.h"

namespace GmServer {

namespace {

using Clock = std::chrono::steady_clock;

// Kept as text because it goes straight into a header value.
constexpr const char* RetryAfterSeconds = "1";
// Descriptors kept for the process's own files (store, log, certificates) and listeners.
constexpr std::size_t ReservedDescriptors = 64;

// One connection's bookkeeping, from its accept to its close.
struct Connection {
    // Kept from the accept on, so that Close gets the same key that Open was given.
    std::string address;
    // Decided once, at the accept; a connection marked here stays marked even if others close
    // before its request comes.
    bool beyondCap = false;
};

// One request, from its first header to the answer sent.
struct Request {
    // Two clocks on purpose: this one gives the time written in the access log, while the steady
    // one below measures the duration and cannot jump when the system time is set.
    AccessLog::Clock::time_point arrived = AccessLog::Clock::now();
    Clock::time_point started = Clock::now();
    // The path is as sent, with its %-escapes, and is also what the access log shows.
    std::string method, path;
    // Grows chunk by chunk in Answer and never beyond maxBodyBytes.
    std::string body;
    // Once set it stays set, so a later chunk that would fit again does not undo the 413.
    bool tooLarge = false;
    bool busy = false;           // the queue was full: answer 503
    std::optional<Reply> reply;  // the service's answer, made by a worker
    int status = 0;              // what was answered (0: nothing)
    // The body length given to Queue, without headers; for a HEAD request it is still the length a
    // GET would have.
    std::size_t bytes = 0;
};

// The peer's numeric address without its port, or "?" when libmicrohttpd gives none. With
// `loopback` given, it is set on every path, and to false when the address is unknown.
std::string PeerAddress(MHD_Connection* connection, bool* loopback = nullptr) {
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    if (loopback != nullptr) *loopback = false;
    if (info == nullptr || info->client_addr == nullptr) return "?";
    const sockaddr* address = info->client_addr;
    char text[INET6_ADDRSTRLEN] = "?";
    if (address->sa_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(address);
        if (loopback != nullptr) *loopback = (ntohl(in->sin_addr.s_addr) >> 24) == 127;
        inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
    } else if (address->sa_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(address);
        if (loopback != nullptr) *loopback = IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr);
        inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
    }
    return text;
}

// The body is copied into the response (MHD_RESPMEM_MUST_COPY), because callers pass local strings
// that are gone before libmicrohttpd has sent them. Gives null when no response could be made;
// Queue accepts that.
MHD_Response* FromText(const std::string& body, const char* contentType) {
    MHD_Response* response = MHD_create_response_from_buffer(
        body.size(), const_cast<char*>(body.data()), MHD_RESPMEM_MUST_COPY);
    if (response != nullptr) MHD_add_response_header(response, "Content-Type", contentType);
    return response;
}

// The message goes in as it is, with no JSON escaping, so it must hold no quotes, backslashes or
// control characters. The callers here pass fixed text, at most with a number in it.
std::string ErrorJson(const std::string& message) {
    return "{\"ServerReturnCode\":-1,\"error\":\"" + message + "\"}";
}

// The service keeps "/gm", "/admin/", "/healthz" and "/dashboard"; with a web root every
// other path is a file's.
bool IsServicePath(std::string_view path) {
    // The slash in each prefix matters: "/gm/x" is the service's, but "/gmx" and a bare "/admin"
    // are looked up as files when there is a web root.
    return path == "/gm" || path.starts_with("/gm/") || path.starts_with("/admin/") ||
           path == "/healthz" || path == "/dashboard" || path.starts_with("/dashboard/");
}

// An absent header and an empty one both give "". Code that must tell them apart, as AdminRefusal
// does, asks libmicrohttpd directly.
std::string Header(MHD_Connection* connection, const char* name) {
    const char* value = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, name);
    return value ? value : "";
}

// The query string as it came ("a=1&b=x%20y"): the arguments are kept %-escaped (see
// KeepEscapes), so joining them again gives back what was sent.
std::string QueryOf(MHD_Connection* connection) {
    std::string query;
    // The callback runs once per argument, and MHD_YES asks for the next one. A null value means
    // the argument had no "=", so "a" stays "a" while "a=" keeps its sign.
    MHD_get_connection_values(
        connection, MHD_GET_ARGUMENT_KIND,
        [](void* out, MHD_ValueKind, const char* key, const char* value) {
            auto& text = *static_cast<std::string*>(out);
            if (!text.empty()) text += '&';
            text += key;
            if (value != nullptr) text += std::string("=") + value;
            return MHD_YES;
        },
        &query);
    return query;
}

// What the dashboard's API reads of a request, copied for the worker that answers it.
struct DashboardCall {
    std::string method, path, query, body, cookie, authorization, origin, host, csrf, type;
    bool loopback = false;

    // Runs on a worker, after the event loop has filled the fields. It is const because the lambda
    // that Dispatch receives is not mutable, so its captured call is const too.
    Reply Answer(DashboardApi& api) const {
        // The values are matched by position and nearly all are strings, so a swapped pair would
        // still compile; keep this order in step with DashboardRequest.
        DashboardRequest request{method, path, query, body, cookie,  authorization,
                                 origin, host, csrf,  type, loopback};
        DashboardReply answer = api.Handle(request);
        Reply reply{answer.status, std::move(answer.body)};
        reply.headers = std::move(answer.headers);
        // Keeps browsers and proxies from storing answers that depend on who is signed in and on
        // the store's current state.
        reply.headers.emplace_back("Cache-Control", "no-store");
        return reply;
    }
};

// The admin endpoints change what every client is answered, so a page in a browser on this
// machine must not reach them: a cross-site request can neither carry a custom header
// without the preflight this server never grants, nor hide its page's Origin.
const char* AdminRefusal(MHD_Connection* connection) {
    // Only the header's presence counts, so an empty Origin is refused as well, and X-Gm-Admin may
    // have any value.
    if (MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Origin") != nullptr)
        return "the admin endpoints refuse requests from a browser page (Origin)";
    if (MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "X-Gm-Admin") == nullptr)
        return "the admin endpoints need the header X-Gm-Admin";
    return nullptr;
}

// Leaves the path as it came, %-escapes and all: the file paths are checked as sent, and
// only the service's paths are unescaped (below).
size_t KeepEscapes(void*, MHD_Connection*, char* text) {
    // libmicrohttpd takes the returned number as the text's new length, so an untouched text must
    // report its full length.
    return std::strlen(text);
}

}  // namespace

// The functions given to libmicrohttpd and their helpers. Being nested in HttpServer, they can
// reach its private members through the server pointer passed as `cls`.
struct HttpServer::Callbacks {
    // The common way out for every answer that has a response: it adds the shared headers and
    // notes status and size for the access log. It takes over the response, so callers must not
    // use it afterwards. A null response gives MHD_NO, which closes the connection, and leaves the
    // status at 0.
    static MHD_Result Queue(HttpServer& server, MHD_Connection* connection, Request& request,
                            int status, MHD_Response* response, std::size_t bytes) {
        if (response == nullptr) return MHD_NO;
        // While the process drains, no connection is kept for another request.
        if (server._stopping) MHD_add_response_header(response, "Connection", "close");
        // Tells a test which of the processes on a shared port took an admin request.
        if (request.path.starts_with("/admin/"))
            MHD_add_response_header(response, "X-Gm-Process", std::to_string(getpid()).c_str());
        request.status = status;
        request.bytes = bytes;
        // Queueing takes a reference of its own, so ours is dropped below whether or not it
        // worked; without that each answer would leak its response.
        const MHD_Result queued =
            MHD_queue_response(connection, static_cast<unsigned>(status), response);
        MHD_destroy_response(response);
        return queued;
    }

    static MHD_Result Send(HttpServer& server, MHD_Connection* connection, Request& request,
                           int status, const std::string& body) {
        return Queue(server, connection, request, status, FromText(body, "application/json"),
                     body.size());
    }

    static MHD_Result SendReply(HttpServer& server, MHD_Connection* connection, Request& request,
                                const Reply& reply) {
        MHD_Response* response = FromText(reply.body, "application/json");
        if (response != nullptr) {
            // Added on top of the JSON content type that FromText has set, so a reply's headers
            // should not bring another Content-Type.
            for (const auto& [name, value] : reply.headers)
                MHD_add_response_header(response, name.c_str(), value.c_str());
        }
        return Queue(server, connection, request, reply.status, response, reply.body.size());
    }

    // 503 with Retry-After, and the connection closed after it so that it frees its slot.
    static MHD_Result Busy(HttpServer& server, MHD_Connection* connection, Request& request,
                           const std::string& why) {
        const std::string body = ErrorJson("the service is busy (" + why + "); retry later");
        MHD_Response* response = FromText(body, "application/json");
        if (response != nullptr) {
            MHD_add_response_header(response, "Retry-After", RetryAfterSeconds);
            MHD_add_response_header(response, "Connection", "close");
        }
        return Queue(server, connection, request, 503, response, body.size());
    }

    static MHD_Result SendFile(HttpServer& server, MHD_Connection* connection, Request& request,
                               const StaticFiles& files, std::string_view path) {
        if (request.method != "GET" && request.method != "HEAD") {
            const std::string body = "only GET and HEAD requests are served here\n";
            MHD_Response* response = FromText(body, "text/plain; charset=utf-8");
            if (response != nullptr) MHD_add_response_header(response, "Allow", "GET, HEAD");
            return Queue(server, connection, request, 405, response, body.size());
        }
        // The views point into libmicrohttpd's memory for this request, which lasts while the
        // request is being handled; nothing is copied.
        auto header = [connection](const char* name) {
            const char* value = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, name);
            return std::string_view(value != nullptr ? value : "");
        };
        StaticFile file = files.Find(path, {header("Accept-Encoding"), header("If-None-Match"),
                                            header("If-Modified-Since")});
        if (file.status == 301) {
            MHD_Response* response = FromText("moved\n", "text/plain; charset=utf-8");
            if (response != nullptr)
                MHD_add_response_header(response, "Location", file.location.c_str());
            // 6 is the length of "moved\n"; change both together.
            return Queue(server, connection, request, 301, response, 6);
        }
        if (file.status != 200 && file.status != 304) {
            const std::string body = file.status == 400 ? "not a plain file path\n" : "not found\n";
            return Queue(server, connection, request, file.status,
                         FromText(body, "text/plain; charset=utf-8"), body.size());
        }
        // libmicrohttpd reads the file as it sends it (and owns the descriptor from here on);
        // a 304 has no body.
        MHD_Response* response =
            file.status == 304 ? MHD_create_response_from_buffer(0, nullptr, MHD_RESPMEM_PERSISTENT)
                               : MHD_create_response_from_fd64(file.size, file.Fd());
        // On this path the descriptor still belongs to `file`. It is released only once a response
        // exists, because from then on libmicrohttpd closes it, and two owners would close it
        // twice.
        if (response == nullptr) return MHD_NO;
        file.ReleaseFd();
        for (const auto& [name, value] : file.Headers())
            MHD_add_response_header(response, name.c_str(), value.c_str());
        return Queue(server, connection, request, file.status, response, file.size);
    }

    // Hands the request to a worker; the connection sleeps until its answer is made.
    static MHD_Result Dispatch(HttpServer& server, MHD_Connection* connection, Request& request,
                               std::function<Reply()> work) {
        // Must come before the job is submitted: a fast worker could otherwise resume a connection
        // that is not suspended yet. While it is suspended the event loop leaves the request
        // alone, and Completed, which deletes it, does not run, so the job may hold it by
        // reference and write the reply without a lock.
        MHD_suspend_connection(connection);
        const bool queued = server._pool->TrySubmit([&server, connection, &request, work] {
            request.reply = work();
            // Read before any resume, because once the connection is resumed the event loop may
            // send the reply and delete the request.
            const auto delay = request.reply->delay;
            // A delayed reply is already made and waits on a timer instead of holding a worker.
            // When the server is stopping the delay is skipped, so it cannot eat into the drain
            // time.
            if (delay.count() > 0 && !server._stopping) {
                server._pool->At(Clock::now() + delay,
                                 [connection] { MHD_resume_connection(connection); });
            } else {
                MHD_resume_connection(connection);
            }
        });
        // The job was not taken, so nobody else will resume the connection. The 503 is not sent
        // from here: the flag makes Answer send it on its next call.
        if (!queued) {
            request.busy = true;
            MHD_resume_connection(connection);
        }
        return MHD_YES;
    }

    // The dashboard's API on a worker (it reads the store); its page's files at once.
    static MHD_Result Dashboard(HttpServer& server, MHD_Connection* connection, Request& request,
                                std::string_view path) {
        constexpr std::string_view Api = "/dashboard/api/";
        if (server._options.dashboard == nullptr)
            return Send(server, connection, request, 404, ErrorJson("no dashboard here"));
        // "/dashboard/api/x" goes to the API, "/dashboard/app.js" to the files as "/app.js", and
        // "/dashboard/" to the files as "/".
        if (!path.starts_with(Api)) {
            // The redirect adds the final slash, without which a browser would resolve the page's
            // relative links against "/" instead of "/dashboard/".
            if (path == "/dashboard") {
                MHD_Response* response = FromText("moved\n", "text/plain; charset=utf-8");
                if (response != nullptr)
                    MHD_add_response_header(response, "Location", "/dashboard/");
                return Queue(server, connection, request, 301, response, 6);
            }
            // Start opens these files whenever a dashboard is set and fails otherwise, so they
            // exist here.
            return SendFile(server, connection, request, *server._dashboardFiles,
                            path.substr(std::string_view("/dashboard").size()));
        }
        // Everything is gathered on the event loop, before the connection is suspended, so the
        // worker needs neither the connection nor `path`.
        DashboardCall call;
        call.method = request.method;
        call.path = path.substr(Api.size());
        // Unescapes in place and returns the shorter length, so the string must be cut to it:
        // "a%20b" has 5 characters and becomes "a b" with 3.
        call.path.resize(MHD_http_unescape(call.path.data()));
        call.query = QueryOf(connection);
        call.body = request.body;
        call.cookie = Header(connection, "Cookie");
        call.authorization = Header(connection, "Authorization");
        call.origin = Header(connection, "Origin");
        call.host = Header(connection, "Host");
        call.csrf = Header(connection, "X-Dashboard-CSRF");
        call.type = Header(connection, "Content-Type");
        PeerAddress(connection, &call.loopback);
        return Dispatch(server, connection, request, [&server, call = std::move(call)] {
            return call.Answer(*server._options.dashboard);
        });
    }

    // Runs on a worker like any other store access, so a full queue also makes the health check
    // answer 503. The cause goes to standard error only; the client gets a fixed text.
    static Reply Health(HttpServer& server) {
        std::string error;
        if (!server._options.health || server._options.health(error))
            return Reply{200, "{\"status\":\"ok\"}"};
        std::fprintf(stderr, "gm-server: /healthz: the store does not answer: %s\n", error.c_str());
        return Reply{503, "{\"status\":\"the store does not answer\"}"};
    }

    // Called by libmicrohttpd repeatedly for one request, with `state` carrying the Request
    // between calls: first with the headers only, then once per body chunk, then with no data
    // left. After a Dispatch that last call comes again, so the tests for a finished result must
    // stay ahead of the routing.
    static MHD_Result Answer(void* cls, MHD_Connection* connection, const char* url,
                             const char* method, const char*, const char* uploadData,
                             size_t* uploadSize, void** state) {
        auto& server = *static_cast<HttpServer*>(cls);
        if (*state == nullptr) {
            auto* request = new Request();
            request->method = method;
            request->path = url;
            *state = request;
            // Paired with the decrement in Completed, which runs for every request that got its
            // state here.
            ++server._inFlight;
            const MHD_ConnectionInfo* info =
                MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
            const auto* open =
                info ? static_cast<const Connection*>(info->socket_context) : nullptr;
            // Refused before the body is read, so a connection beyond the cap costs neither memory
            // for a body nor a worker.
            if (open != nullptr && open->beyondCap)
                return Busy(server, connection, *request, "too many connections");
            return MHD_YES;
        }
        auto& request = *static_cast<Request*>(*state);
        // Setting the size to 0 below reports the chunk as consumed; otherwise libmicrohttpd would
        // offer the same bytes again.
        if (*uploadSize > 0) {
            // A body of exactly maxBodyBytes is accepted: with the default of 4194304 the limit is
            // passed only by byte 4194305.
            if (request.body.size() + *uploadSize > server._options.maxBodyBytes) {
                // Read on and drop the rest, so that the client gets the answer.
                request.tooLarge = true;
            } else {
                request.body.append(uploadData, *uploadSize);
            }
            *uploadSize = 0;
            return MHD_YES;
        }
        // Reached when Dispatch found the queue full and resumed the connection. Without this
        // test, and the one for the reply below, the request would be routed and dispatched again,
        // over and over.
        if (request.busy) return Busy(server, connection, request, "too many requests waiting");
        if (request.reply) {
            // MHD_NO closes the connection with no answer at all. Nothing was queued, so the
            // access log shows status 0.
            if (request.reply->drop) return MHD_NO;
            return SendReply(server, connection, request, *request.reply);
        }
        if (request.tooLarge) {
            return Send(server, connection, request, 413,
                        ErrorJson("the request body is larger than " +
                                  std::to_string(server._options.maxBodyBytes) + " bytes"));
        }
        const std::string_view path = url;
        // Comes first, so with a web root unknown paths end as a file's 404; without one they fall
        // through to the service, which decides.
        if (server._files && !IsServicePath(path))
            return SendFile(server, connection, request, *server._files, path);
        if (path == "/dashboard" || path.starts_with("/dashboard/"))
            return Dashboard(server, connection, request, path);
        if (path == "/healthz") {
            if (request.method != "GET" && request.method != "HEAD")
                return Send(server, connection, request, 405, ErrorJson("GET /healthz"));
            // Answered by a worker because the check may wait for the store, which must not hold
            // up the other connections of this event loop.
            return Dispatch(server, connection, request, [&server] { return Health(server); });
        }
        if (path.starts_with("/admin/")) {
            if (const char* refusal = AdminRefusal(connection))
                return Send(server, connection, request, 403, ErrorJson(refusal));
        }
        bool loopback = false;
        // Looked up here, on the event loop, so that the job only carries a plain bool.
        PeerAddress(connection, &loopback);
        std::string unescaped(path);
        unescaped.resize(MHD_http_unescape(unescaped.data()));
        // Method and body are used from the request itself, not copied, since it outlives the job;
        // only the unescaped path is a new string and moves into it.
        return Dispatch(server, connection, request,
                        [&server, &request, unescaped = std::move(unescaped), loopback] {
                            return server._service.Handle(request.method, unescaped, request.body,
                                                          loopback);
                        });
    }

    // Called at the end of a request, whether it was answered or broken off. There is nothing to
    // log or free when Answer never made a Request.
    static void Completed(void* cls, MHD_Connection*, void** state,
                          MHD_RequestTerminationCode code) {
        auto& server = *static_cast<HttpServer*>(cls);
        auto* request = static_cast<Request*>(*state);
        if (request == nullptr) return;
        if (server._options.accessLog != nullptr) {
            const std::chrono::duration<double, std::milli> took = Clock::now() - request->started;
            const bool answered = code == MHD_REQUEST_TERMINATED_COMPLETED_OK;
            // An answer that was queued but not fully sent, for instance because the client went
            // away, is logged with status 0 and 0 bytes.
            server._options.accessLog->Write(request->arrived, request->method, request->path,
                                             answered ? request->status : 0, took.count(),
                                             answered ? request->bytes : 0);
        }
        delete request;
        *state = nullptr;
        // Comes last, so that when Stop sees zero the log line is written and the request freed.
        --server._inFlight;
    }

    // libmicrohttpd's own messages, to standard error, a few a second.
    static void Log(void* cls, const char* format, va_list arguments) {
        auto& server = *static_cast<HttpServer*>(cls);
        std::size_t leftOut = 0;
        const bool allowed = server._logLimit.Allow(LogLimit::Clock::now(), leftOut);
        if (leftOut > 0)
            std::fprintf(stderr, "gm-server: %zu more libmicrohttpd messages left out\n", leftOut);
        if (allowed) std::vfprintf(stderr, format, arguments);
    }

    // Called once when a connection starts and once when it ends. Open and Close are each called
    // once per connection, whatever Open answered, so the two calls must stay paired.
    static void Connected(void* cls, MHD_Connection* connection, void** socketContext,
                          MHD_ConnectionNotificationCode code) {
        auto& server = *static_cast<HttpServer*>(cls);
        if (code == MHD_CONNECTION_NOTIFY_STARTED) {
            auto* open = new Connection{PeerAddress(connection)};
            open->beyondCap = !server._limits->Open(open->address);
            *socketContext = open;
            return;
        }
        auto* open = static_cast<Connection*>(*socketContext);
        if (open == nullptr) return;
        server._limits->Close(open->address);
        delete open;
        *socketContext = nullptr;
    }
};

HttpServer::HttpServer(GmService& service, Options options)
    : _service(service), _options(std::move(options)) {}

// Drains for no time at all: requests still running are not waited for beyond what stopping the
// pool needs. After an earlier Stop it does nothing.
HttpServer::~HttpServer() {
    Stop(std::chrono::milliseconds(0));
}

// Whatever the callbacks use must be ready before MHD_start_daemon, since connections may arrive
// before it returns.
bool HttpServer::Start(std::string& error) {
    if (!_options.webRoot.empty()) {
        _files = StaticFiles::Open(_options.webRoot, error);
        if (!_files) return false;
    }
    if (_options.dashboard != nullptr) {
        _dashboardFiles = StaticFiles::Open(_options.dashboardRoot, error);
        if (!_dashboardFiles) return false;
    }
    const bool tls = !_options.certificatePem.empty();
    if (tls && MHD_is_feature_supported(MHD_FEATURE_TLS) != MHD_YES) {
        error = "this libmicrohttpd has no TLS";
        return false;
    }
    // Each connection is a descriptor: the caps stay within the open-file limit, and past
    // the soft cap (answered 503) libmicrohttpd's own closes the rest unanswered.
    rlimit files{};
    // `files` starts as zeros, so if the call fails the limit counts as 0 and the smallest value
    // below is taken.
    getrlimit(RLIMIT_NOFILE, &files);
    // The comparison keeps the unsigned subtraction from wrapping and the result from falling
    // below 64: a limit of 1024 leaves 960 descriptors, a limit of 100 gives 64.
    const std::size_t descriptors = files.rlim_cur > ReservedDescriptors * 2
                                        ? files.rlim_cur - ReservedDescriptors
                                        : ReservedDescriptors;
    // The margin above maxConnections leaves room to accept a connection and answer it 503. The
    // default 16000 gives 16000 + 2000 + 16 = 18016, if the descriptors allow it.
    const std::size_t hardCap =
        std::min(_options.maxConnections + _options.maxConnections / 8 + 16, descriptors);
    // Eight ninths keeps that margin when the open-file limit rules: a hard cap of 960 gives a
    // soft cap of 853. With 18016 the share is 16014, so maxConnections itself, 16000, stays the
    // soft cap.
    const std::size_t softCap = std::min(_options.maxConnections, hardCap * 8 / 9);
    const std::size_t perAddress = _options.maxConnectionsPerAddress;
    _limits = std::make_unique<ConnectionLimits>(softCap, perAddress);

    const int listener =
        OpenListenSocket(_options.bindAddress, _options.port, _options.reusePort, 4096, error);
    if (listener < 0) return false;
    _pool = std::make_unique<WorkerPool>(_options.workers, _options.queueLimit);
    // MHD_ALLOW_SUSPEND_RESUME is what lets Dispatch suspend and resume connections; the daemon
    // must be started with it.
    unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME |
                     MHD_USE_ERROR_LOG;
    if (tls) flags |= MHD_USE_TLS;
    const bool pool = _options.eventThreads > 1;
    // The options that TLS adds go last, ended early without it.
    _daemon = MHD_start_daemon(
        flags, 0, nullptr, nullptr, &Callbacks::Answer, this,
        // First, so that it takes every message.
        MHD_OPTION_EXTERNAL_LOGGER, &Callbacks::Log, this, MHD_OPTION_LISTEN_SOCKET, listener,
        // One event-loop thread is libmicrohttpd's own polling thread, not a pool of one
        // (which it warns of): the place then repeats the connection limit.
        pool ? MHD_OPTION_THREAD_POOL_SIZE : MHD_OPTION_CONNECTION_LIMIT,
        pool ? static_cast<unsigned>(_options.eventThreads) : static_cast<unsigned>(hardCap),
        MHD_OPTION_CONNECTION_LIMIT, static_cast<unsigned>(hardCap),
        MHD_OPTION_PER_IP_CONNECTION_LIMIT, static_cast<unsigned>(perAddress + perAddress / 8 + 16),
        MHD_OPTION_CONNECTION_TIMEOUT, _options.timeoutSeconds, MHD_OPTION_NOTIFY_COMPLETED,
        &Callbacks::Completed, this, MHD_OPTION_NOTIFY_CONNECTION, &Callbacks::Connected, this,
        MHD_OPTION_UNESCAPE_CALLBACK, &KeepEscapes, nullptr,
        tls ? MHD_OPTION_HTTPS_MEM_CERT : MHD_OPTION_END, _options.certificatePem.c_str(),
        MHD_OPTION_HTTPS_MEM_KEY, _options.keyPem.c_str(), MHD_OPTION_END);
    // Stop returns at once while `_daemon` is null, so what was started so far is undone here and
    // not left to it.
    if (_daemon == nullptr) {
        close(listener);
        _pool.reset();
        error = "cannot serve on " + _options.bindAddress + ":" + std::to_string(_options.port) +
                (tls ? ": TLS does not start with the given certificate and key"
                     : ": libmicrohttpd does not start");
        return false;
    }
    // Asks for the port really bound, which matters when the options say 0 and the system picks
    // one.
    const MHD_DaemonInfo* info = MHD_get_daemon_info(_daemon, MHD_DAEMON_INFO_BIND_PORT);
    _port = info ? info->port : _options.port;
    return true;
}

// A second call does nothing, because `_daemon` is null after the first.
void HttpServer::Stop(std::chrono::milliseconds drain) {
    if (_daemon == nullptr) return;
    // Set before anything else, so that answers from now on carry "Connection: close" and replies
    // made from now on skip their delay.
    _stopping = true;
    // Stops accepting but keeps open connections working, and hands the listening socket back to
    // be closed here.
    const int listener = MHD_quiesce_daemon(_daemon);
    if (listener >= 0) close(listener);
    _pool->ExpireTimers();
    const auto deadline = Clock::now() + drain;
    // Counts requests, not connections, so idle kept-alive connections do not hold up the stop. It
    // looks every 5 milliseconds and gives up at the deadline.
    while (_inFlight > 0 && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // No worker touches a connection after this, so closing them all is safe.
    _pool->Stop();
    // Has to follow the pool's stop: jobs and timers resume connections through this daemon, which
    // must still exist when they do.
    MHD_stop_daemon(_daemon);
    _daemon = nullptr;
    if (const std::size_t leftOut = _logLimit.TakeLeftOut())
        std::fprintf(stderr, "gm-server: %zu more libmicrohttpd messages left out\n", leftOut);
}

}  // namespace GmServer
