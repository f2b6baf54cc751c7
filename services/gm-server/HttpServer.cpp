/*
 * Connects libmicrohttpd's callbacks to the service and to the static files. Start opens the web
 * root first and the listening socket last; from then on the library calls Answer several times
 * for a request: to set up its Upload, to hand over pieces of the body, and finally to get the
 * reply. That reply comes from SendFile when there is a web root and the path is not the
 * service's, otherwise from the service's Handle. Completed frees the Upload when the request
 * ends. The connection threads share the HttpServer object, and Stop raises a flag they poll
 * before it shuts the library down.
 */
#include "services/gm-server/HttpServer.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace GmServer {

namespace {

// One request's state between the calls of Answer: made by the first call, deleted by Completed.
struct Upload {
    std::string body;
    // Stays set for the rest of the request, so a later piece that is small enough to be appended
    // does not turn the 413 into a normal answer.
    bool tooLarge = false;
};

// Goes by the socket's peer address: 127.x.x.x for IPv4, ::1 for IPv6. An address that cannot be
// had, or one of another family, counts as not loopback.
bool IsLoopbackPeer(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    if (info == nullptr || info->client_addr == nullptr) return false;
    const sockaddr* address = info->client_addr;
    if (address->sa_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(address);
        return (ntohl(in->sin_addr.s_addr) >> 24) == 127;
    }
    if (address->sa_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(address);
        return IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr);
    }
    return false;
}

// Uses up the caller's reference to the response. Queueing takes a reference of its own, so this
// one is dropped whether or not queueing worked; the caller must not touch the response
// afterwards.
MHD_Result Queue(MHD_Connection* connection, int status, MHD_Response* response) {
    if (response == nullptr) return MHD_NO;
    const MHD_Result queued =
        MHD_queue_response(connection, static_cast<unsigned>(status), response);
    MHD_destroy_response(response);
    return queued;
}

MHD_Response* FromText(const std::string& body, const char* contentType) {
    // The library sends the body after this call has returned, when the caller's string may be
    // gone, hence the copy.
    MHD_Response* response = MHD_create_response_from_buffer(
        body.size(), const_cast<char*>(body.data()), MHD_RESPMEM_MUST_COPY);
    if (response != nullptr) MHD_add_response_header(response, "Content-Type", contentType);
    return response;
}

MHD_Result Send(MHD_Connection* connection, int status, const std::string& body) {
    return Queue(connection, status, FromText(body, "application/json"));
}

// The service keeps "/gm" and "/admin/"; with a web root every other path is a file's.
bool IsServicePath(std::string_view path) {
    return path == "/gm" || path.starts_with("/gm/") || path.starts_with("/admin/");
}

MHD_Result SendFile(MHD_Connection* connection, const StaticFiles& files, std::string_view method,
                    std::string_view path) {
    if (method != "GET" && method != "HEAD") {
        MHD_Response* response =
            FromText("only GET and HEAD requests are served here\n", "text/plain; charset=utf-8");
        // HTTP asks a 405 answer to name the methods that are allowed.
        if (response != nullptr) MHD_add_response_header(response, "Allow", "GET, HEAD");
        return Queue(connection, 405, response);
    }
    StaticFile file = files.Find(path);
    if (file.status == 301) {
        MHD_Response* response = FromText("moved\n", "text/plain; charset=utf-8");
        if (response != nullptr)
            MHD_add_response_header(response, "Location", file.location.c_str());
        return Queue(connection, 301, response);
    }
    if (file.status != 200) {
        return Queue(connection, file.status,
                     FromText(file.status == 400 ? "not a plain file path\n" : "not found\n",
                              "text/plain; charset=utf-8"));
    }
    // libmicrohttpd reads the file as it sends it (and owns the descriptor from here on).
    MHD_Response* response = MHD_create_response_from_fd64(file.size, file.Fd());
    // Until ReleaseFd the descriptor still belongs to `file`, which closes it on this early
    // return. Releasing it before the response exists would leak it, and not releasing it
    // afterwards would close it twice.
    if (response == nullptr) return MHD_NO;
    file.ReleaseFd();
    MHD_add_response_header(response, "Content-Type", file.contentType.c_str());
    // A browser may keep a copy but has to check with the server before using it again.
    MHD_add_response_header(response, "Cache-Control", "no-cache");
    MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
    return Queue(connection, 200, response);
}

// Leaves the path as it came, %-escapes and all: the file paths are checked as sent, and
// only the service's paths are unescaped (below).
size_t KeepEscapes(void*, MHD_Connection*, char* text) {
    return std::strlen(text);
}

MHD_Result Answer(void* cls, MHD_Connection* connection, const char* url, const char* method,
                  const char*, const char* uploadData, size_t* uploadSize, void** state) {
    auto& server = *static_cast<HttpServer*>(cls);
    // The first call brings only the request line and headers. The non-null state left behind is
    // how later calls know they are past it.
    if (*state == nullptr) {
        *state = new Upload();
        return MHD_YES;
    }
    auto& upload = *static_cast<Upload*>(*state);
    if (*uploadSize > 0) {
        // A body of exactly maxBodyBytes still fits: with a limit of 10 and 8 bytes held, a piece
        // of 2 is appended and a piece of 3 sets tooLarge.
        if (upload.body.size() + *uploadSize > server.options().maxBodyBytes) {
            // Read on and drop the rest, so that the client gets the answer.
            upload.tooLarge = true;
        } else {
            upload.body.append(uploadData, *uploadSize);
        }
        *uploadSize = 0;
        // The zero in *uploadSize reports the piece as fully consumed; whatever was left over
        // would be offered again.
        return MHD_YES;
    }
    if (upload.tooLarge) {
        return Send(connection, 413,
                    "{\"ServerReturnCode\":-1,\"error\":\"the request body is larger than " +
                        std::to_string(server.options().maxBodyBytes) + " bytes\"}");
    }
    // Compares the path as sent, before unescaping. With a web root, "/%67m/x" is therefore taken
    // for a file path and gets 400 for its '%'.
    if (server.files() != nullptr && !IsServicePath(url))
        return SendFile(connection, *server.files(), method, url);
    std::string path(url);
    // Unescapes in place and cuts off the leftover tail: "/gm/a%20b" shrinks from 9 characters to
    // 7.
    path.resize(MHD_http_unescape(path.data()));
    const Reply reply =
        server.service().Handle(method, path, upload.body, IsLoopbackPeer(connection));
    // Waits in slices so that a stop does not wait for a long delay.
    const auto until = std::chrono::steady_clock::now() + reply.delay;
    while (!server.IsStopping() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // MHD_NO makes the library close the connection with no answer at all.
    if (reply.drop) return MHD_NO;
    return Send(connection, reply.status, reply.body);
}

void Completed(void*, MHD_Connection*, void** state, MHD_RequestTerminationCode) {
    delete static_cast<Upload*>(*state);
    *state = nullptr;
}

}  // namespace

// Only a reference to the service is kept, so the service must outlive the server.
HttpServer::HttpServer(GmService& service, Options options)
    : _service(service), _options(std::move(options)) {}

HttpServer::~HttpServer() {
    Stop();
}

bool HttpServer::Start(std::string& error) {
    if (!_options.webRoot.empty()) {
        _files = StaticFiles::Open(_options.webRoot, error);
        if (!_files) return false;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(_options.port);
    // Takes dotted IPv4 text only; a host name such as "localhost" is refused.
    if (inet_pton(AF_INET, _options.bindAddress.c_str(), &address.sin_addr) != 1) {
        error = "not an IPv4 address to listen on: " + _options.bindAddress;
        return false;
    }
    const bool tls = !_options.certificatePem.empty();
    unsigned flags =
        MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_THREAD_PER_CONNECTION | MHD_USE_ERROR_LOG;
    if (tls) flags |= MHD_USE_TLS;
    if (tls && MHD_is_feature_supported(MHD_FEATURE_TLS) != MHD_YES) {
        error = "this libmicrohttpd has no TLS";
        return false;
    }
    // The port argument is 0 because MHD_OPTION_SOCK_ADDR carries both address and port. The two
    // calls differ only in the certificate and key options, so a change to any other option
    // belongs in both.
    _daemon = tls ? MHD_start_daemon(flags, 0, nullptr, nullptr, &Answer, this,
                                     MHD_OPTION_SOCK_ADDR, &address, MHD_OPTION_HTTPS_MEM_CERT,
                                     _options.certificatePem.c_str(), MHD_OPTION_HTTPS_MEM_KEY,
                                     _options.keyPem.c_str(), MHD_OPTION_NOTIFY_COMPLETED,
                                     &Completed, nullptr, MHD_OPTION_UNESCAPE_CALLBACK,
                                     &KeepEscapes, nullptr, MHD_OPTION_CONNECTION_TIMEOUT, 30u,
                                     MHD_OPTION_LISTEN_BACKLOG_SIZE, 256u, MHD_OPTION_END)
                  : MHD_start_daemon(flags, 0, nullptr, nullptr, &Answer, this,
                                     MHD_OPTION_SOCK_ADDR, &address, MHD_OPTION_NOTIFY_COMPLETED,
                                     &Completed, nullptr, MHD_OPTION_UNESCAPE_CALLBACK,
                                     &KeepEscapes, nullptr, MHD_OPTION_CONNECTION_TIMEOUT, 30u,
                                     MHD_OPTION_LISTEN_BACKLOG_SIZE, 256u, MHD_OPTION_END);
    if (_daemon == nullptr) {
        error = "cannot listen on " + _options.bindAddress + ":" + std::to_string(_options.port) +
                (tls ? " with the given certificate and key" : "");
        return false;
    }
    // With port 0 the system picks the port, so the real one is asked back from the daemon.
    const MHD_DaemonInfo* info = MHD_get_daemon_info(_daemon, MHD_DAEMON_INFO_BIND_PORT);
    _port = info ? info->port : _options.port;
    return true;
}

// The flag must be raised first: stopping the daemon waits for the connection threads, and one
// sitting out a delay in Answer leaves its loop early only when it sees the flag. Clearing _daemon
// lets the destructor call this again after an explicit Stop.
void HttpServer::Stop() {
    _stopping = true;
    if (_daemon != nullptr) {
        MHD_stop_daemon(_daemon);
        _daemon = nullptr;
    }
}

}  // namespace GmServer
