/*
 * Exercises form encoding and the HTTP client against servers on the loopback interface, from
 * ordinary replies to timeouts, refused connections, oversized bodies and dropped peers. A request
 * handed to Send is carried out in the background, and its callback runs only inside Poll, on the
 * thread that polls. The tests therefore send, poll until a callback has set a local variable, and
 * then check the HttpResponse. Failures arrive through the same callback: a ProtocolError keeps
 * the server's status and body, while a ConnectionError has a non-zero transport code. The last
 * test lets the world's frames do the polling.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/World.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/Log.h"
#include "tests/engine/platform/LoopbackServer.h"

namespace Engine {
namespace {

using PlatformTests::LoopbackServer;
using PlatformTests::PollUntil;
using namespace std::chrono_literals;

// A space becomes a plus and other reserved bytes become % with two upper-case hex digits.
// Encoding goes byte by byte, so ö, which is C3 B6 in UTF-8, turns into two escapes.
TEST(HttpFormTest, EncodesUtf8BytesAndKeepsOnlyUnreservedCharacters) {
    const struct {
        const char* text;
        const char* encoded;
    } cases[] = {
        {"AZaz09-._~", "AZaz09-._~"},
        {"two words", "two+words"},
        {"a&b=c+d%e", "a%26b%3Dc%2Bd%25e"},
        {"/?#[]@!$'()*,;:", "%2F%3F%23%5B%5D%40%21%24%27%28%29%2A%2C%3B%3A"},
        {"zwölf €", "zw%C3%B6lf+%E2%82%AC"},
        {"\"\n\t", "%22%0A%09"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HttpForm::EncodeComponent(c.text), c.encoded) << c.text;
    // The explicit length keeps the zero byte in the string; built from the literal alone it would
    // end after the a.
    EXPECT_EQ(HttpForm::EncodeComponent(std::string("a\0b", 3)), "a%00b");
    // These bytes are not valid UTF-8, yet they are escaped one by one rather than rejected or
    // replaced.
    EXPECT_EQ(HttpForm::EncodeComponent("\xff\x80"), "%FF%80");

    HttpForm form;
    EXPECT_EQ(form.Encode(), "");
    form.AddField("clientApiVersion", "1.1");
    form.AddField("secret key", "s&cret=");
    form.AddField("empty", "");
    // A repeated name is appended as another field and does not replace the first, so the order of
    // AddField calls is the order in the body.
    form.AddField("clientApiVersion", "again");
    EXPECT_EQ(form.Encode(),
              "clientApiVersion=1.1&secret+key=s%26cret%3D&empty=&clientApiVersion=again");
}

// Pairs a loopback server with a client. A test registers its handlers first, then starts the
// server, then sends.
class HttpClientTest : public ::testing::Test {
protected:
    // Sends and polls until the callback ran; the response it got.
    HttpResponse Exchange(HttpRequest request) {
        std::optional<HttpResponse> response;
        int calls = 0;
        client->Send(std::move(request), [&](const HttpResponse& r) {
            response = r;
            ++calls;
        });
        EXPECT_TRUE(PollUntil(*client, [&] { return calls > 0; }));
        // One more poll, so that a callback delivered twice would show up in the count.
        client->Poll();
        EXPECT_EQ(calls, 1);
        // The empty fallback lets a test go on to report its own failures when no reply came,
        // instead of reading an absent value.
        return response.value_or(HttpResponse());
    }

    LoopbackServer server;
    // Declared after the server so that it goes first and closes its connections.
    std::unique_ptr<HttpClient> client = std::make_unique<HttpClient>();
};

TEST(HttpClientWireTest, SendsTheFormWithItsLengthAndWithoutHandshakeOrChunks) {
    // Keeps the request as it came over the wire, so the headers can be checked as text.
    PlatformTests::RawHttpServer server;
    HttpForm form;
    form.AddField("name", "zwölf & co");
    // Large enough that libcurl would otherwise ask for 100-continue first.
    form.AddField("long", std::string(1'200'000, 'x'));
    const std::string body = form.Encode();

    HttpClient client;
    std::optional<HttpResponse> response;
    client.Send(HttpRequest(server.Url(), form, 5), [&](const HttpResponse& r) { response = r; });
    ASSERT_TRUE(PollUntil(client, [&] { return response.has_value(); }));
    EXPECT_EQ(response->body, "ok");

    EXPECT_EQ(server.Body(), body);
    const std::string headers = server.Headers();
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(headers.rfind("POST /raw HTTP/1.1\r\n", 0), 0u) << headers;
    EXPECT_NE(headers.find("\r\nContent-Type: application/x-www-form-urlencoded\r\n"),
              std::string::npos)
        << headers;
    // The length counts the encoded bytes, not the characters of the original text: ö alone takes
    // six.
    EXPECT_NE(headers.find("\r\nContent-Length: " + std::to_string(body.size()) + "\r\n"),
              std::string::npos)
        << headers;
    EXPECT_EQ(headers.find("Expect"), std::string::npos) << headers;
    EXPECT_EQ(headers.find("Transfer-Encoding"), std::string::npos) << headers;
}

TEST_F(HttpClientTest, DeliversTheReplyOnThePollingThread) {
    server.Http().Post("/echo", [this](const httplib::Request& req, httplib::Response& res) {
        server.Record(req);
        res.set_content("reply: " + req.body, "text/plain");
    });
    server.Start();

    HttpForm form;
    form.AddField("name", "zwölf & co");
    form.AddField("empty", "");
    const std::string body = form.Encode();

    const auto caller = std::this_thread::get_id();
    std::optional<std::thread::id> calledOn;
    std::optional<HttpResponse> response;
    client->Send(HttpRequest(server.Url("/echo"), form, 5), [&](const HttpResponse& r) {
        calledOn = std::this_thread::get_id();
        response = r;
    });
    // A request counts as in flight from Send until a poll delivers its reply, so this holds even
    // if the server has already answered.
    EXPECT_EQ(client->InFlight(), 1);
    ASSERT_TRUE(PollUntil(*client, [&] { return response.has_value(); }));
    EXPECT_EQ(client->InFlight(), 0);
    // The transfer itself runs in the background; only the callback is brought to the thread that
    // calls Poll, so callbacks may use that thread's data without locking.
    EXPECT_EQ(calledOn, caller);

    EXPECT_EQ(response->result, HttpResult::Success);
    EXPECT_TRUE(response->IsSuccess());
    EXPECT_EQ(response->statusCode, 200);
    EXPECT_EQ(response->transportCode, 0);
    EXPECT_EQ(response->error, "");
    EXPECT_EQ(response->body, "reply: " + body);

    // A standard form parser reads back the original UTF-8 text.
    const auto seen = server.Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].params.find("name")->second, "zwölf & co");
    EXPECT_EQ(seen[0].params.find("empty")->second, "");
}

TEST_F(HttpClientTest, ErrorStatusesKeepStatusAndBody) {
    server.Http().Post("/fail", [](const httplib::Request&, httplib::Response& res) {
        res.status = 500;
        res.set_content("{\"ServerReturnCode\":-1}", "application/json");
    });
    server.Http().Post("/created", [](const httplib::Request&, httplib::Response& res) {
        res.status = 201;
        res.set_content("made", "text/plain");
    });
    server.Start();

    const HttpResponse failed = Exchange(HttpRequest(server.Url("/fail"), HttpForm()));
    // The exchange itself worked, so the transport code stays 0. The result is an error because of
    // the status, and the body is kept for callers that read error details from it.
    EXPECT_EQ(failed.result, HttpResult::ProtocolError);
    EXPECT_EQ(failed.statusCode, 500);
    EXPECT_EQ(failed.transportCode, 0);
    EXPECT_EQ(failed.error, "HTTP/1.1 500 Internal Server Error");
    EXPECT_EQ(failed.body, "{\"ServerReturnCode\":-1}");

    // No handler is registered for this path, so the server answers 404 by itself.
    const HttpResponse missing = Exchange(HttpRequest(server.Url("/nowhere"), HttpForm()));
    EXPECT_EQ(missing.result, HttpResult::ProtocolError);
    EXPECT_EQ(missing.statusCode, 404);

    // Success covers 201 as well as 200.
    const HttpResponse created = Exchange(HttpRequest(server.Url("/created"), HttpForm()));
    EXPECT_EQ(created.result, HttpResult::Success);
    EXPECT_EQ(created.statusCode, 201);
    EXPECT_EQ(created.body, "made");
}

TEST_F(HttpClientTest, TimeOutEndsOnlyTheRequestThatHasOne) {
    server.Http().Post("/slow", [this](const httplib::Request&, httplib::Response& res) {
        // Nobody releases the server in this test, so the handler answers after 1.5 s: too late
        // for the request limited to 1 s, in time for the one whose 0 means no limit.
        server.WaitForRelease(1500ms);
        res.set_content("late", "text/plain");
    });
    server.Start();

    std::optional<HttpResponse> limited, unlimited;
    client->Send(HttpRequest(server.Url("/slow"), HttpForm(), 1),
                 [&](const HttpResponse& r) { limited = r; });
    client->Send(HttpRequest(server.Url("/slow"), HttpForm(), 0),
                 [&](const HttpResponse& r) { unlimited = r; });
    ASSERT_TRUE(PollUntil(*client, [&] { return limited && unlimited; }));

    EXPECT_EQ(limited->result, HttpResult::ConnectionError);
    // libcurl's code for an operation that timed out. No reply came, so the status stays 0.
    EXPECT_EQ(limited->transportCode, 28);
    EXPECT_EQ(limited->statusCode, 0);
    EXPECT_NE(limited->error.find("timed out"), std::string::npos) << limited->error;

    EXPECT_EQ(unlimited->result, HttpResult::Success);
    EXPECT_EQ(unlimited->body, "late");
}

TEST_F(HttpClientTest, PollNeverWaitsForTheServer) {
    server.Http().Post("/held", [this](const httplib::Request&, httplib::Response& res) {
        server.WaitForRelease(5s);
        res.set_content("released", "text/plain");
    });
    server.Start();

    int calls = 0;
    client->Send(HttpRequest(server.Url("/held"), HttpForm()),
                 [&](const HttpResponse&) { ++calls; });
    // The server holds its answer for up to 5 s. If Poll waited for it, the reply would be
    // delivered within this loop and the count below would not be 0.
    for (int frame = 0; frame < 50; ++frame) {
        client->Poll();
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(client->InFlight(), 1);
    server.Release();
    EXPECT_TRUE(PollUntil(*client, [&] { return calls == 1; }));
}

TEST_F(HttpClientTest, ARefusedConnectionReportsTheTransportError) {
    // A bound socket that does not listen refuses connections and keeps its port taken.
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(socket, 0);
    // The port is left at 0, so the system picks a free one at bind; getsockname reads back which,
    // in network byte order.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/x";

    const HttpResponse response = Exchange(HttpRequest(url, HttpForm(), 5));
    // Closed only after the exchange, since until then the socket keeps the port from being taken
    // by a listener that would accept.
    close(socket);
    EXPECT_EQ(response.result, HttpResult::ConnectionError);
    // libcurl's code for a failure to connect.
    EXPECT_EQ(response.transportCode, 7);
    EXPECT_EQ(response.statusCode, 0);
    // Leaving off the first letter matches the word with either a capital or a small c.
    EXPECT_NE(response.error.find("onnect"), std::string::npos) << response.error;
}

TEST_F(HttpClientTest, OnlyHttpUrlsAreFetched) {
    for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/", "not a url", ""}) {
        // A URL that cannot be fetched is reported through the callback like other failures, so
        // callers need no separate path for it.
        const HttpResponse response = Exchange(HttpRequest(url, HttpForm()));
        EXPECT_EQ(response.result, HttpResult::ConnectionError) << url;
        // The codes may differ with the kind of URL, so only a non-zero one is required.
        EXPECT_NE(response.transportCode, 0) << url;
        EXPECT_FALSE(response.error.empty()) << url;
        EXPECT_EQ(response.body, "") << url;
    }
}

TEST_F(HttpClientTest, CallbacksMaySendMoreRequests) {
    server.Http().Post("/count", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(req.get_param_value("n"), "text/plain");
    });
    server.Start();

    std::vector<std::string> bodies;
    // A std::function held by reference, so that the callback can call it again. It must outlive
    // the requests, which the wait below ensures.
    std::function<void(int)> sendNext = [&](int n) {
        HttpForm form;
        form.AddField("n", std::to_string(n));
        // The number is copied because this call of sendNext has returned by the time the reply
        // arrives. The chain sends 1, 2 and 3 and then stops, each new request being sent from
        // inside Poll.
        client->Send(HttpRequest(server.Url("/count"), form, 5), [&, n](const HttpResponse& r) {
            bodies.push_back(r.body);
            if (n < 3) sendNext(n + 1);
        });
    };
    sendNext(1);
    ASSERT_TRUE(PollUntil(*client, [&] { return bodies.size() == 3; }));
    EXPECT_EQ(bodies, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(client->InFlight(), 0);
}

// The frame polls the client, so a reply's callback is game code called from the frame: one
// that throws is logged, and the other finished requests still get their callbacks.
TEST_F(HttpClientTest, AThrowingCallbackIsLoggedAndTheOthersStillRun) {
    LogCapture log;
    int delivered = 0;
    // Fails without a server, which makes both requests finish quickly and lets the throwing
    // callback come first or second without changing the result.
    client->Send(HttpRequest("not a url", HttpForm()),
                 [](const HttpResponse&) { throw std::runtime_error("reply handler failed"); });
    client->Send(HttpRequest("not a url", HttpForm()), [&](const HttpResponse&) { ++delivered; });
    bool settled = false;
    // The wait ends when nothing is in flight, so a request whose callback threw must still count
    // as finished.
    EXPECT_NO_THROW(settled = PollUntil(*client, [&] { return client->InFlight() == 0; }));
    EXPECT_TRUE(settled);
    EXPECT_EQ(1, delivered);
    EXPECT_TRUE(log.Contains(LogChannel::Exception, "reply handler failed"));
}

TEST_F(HttpClientTest, ACallbackMayDestroyTheClient) {
    server.Http().Post("/quick", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("ok", "text/plain");
    });
    server.Start();

    int calls = 0;
    for (int i = 0; i < 3; ++i) {
        client->Send(HttpRequest(server.Url("/quick"), HttpForm(), 5), [&](const HttpResponse&) {
            ++calls;
            // Destroys the client while its own Poll is on the stack. Poll must not touch the
            // client's members after a callback that did this, nor call the callbacks of the other
            // two requests.
            client.reset();
        });
    }
    // Gaps between polls let several requests finish within the same Poll.
    for (int frame = 0; frame < 200 && client; ++frame) {
        client->Poll();
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(client, nullptr);
    // Three requests were sent, but the first callback cancels the rest.
    EXPECT_EQ(calls, 1);
}

TEST_F(HttpClientTest, DestroyingTheClientCancelsWithoutCallbacks) {
    server.Http().Post("/held", [this](const httplib::Request& req, httplib::Response& res) {
        server.Record(req);
        server.WaitForRelease(5s);
        res.set_content("never read", "text/plain");
    });
    server.Start();

    int calls = 0;
    client->Send(HttpRequest(server.Url("/held"), HttpForm()),
                 [&](const HttpResponse&) { ++calls; });
    client->Send(HttpRequest(server.Url("/held"), HttpForm()),
                 [&](const HttpResponse&) { ++calls; });
    // Waits until both requests have reached the server, so the client is destroyed in the middle
    // of two real exchanges and not before they began.
    ASSERT_TRUE(PollUntil(*client, [&] { return server.Seen().size() == 2; }));
    client.reset();
    EXPECT_EQ(calls, 0);
}
TEST_F(HttpClientTest, TransfersGoOnBetweenPolls) {
    server.Http().Post("/seen", [this](const httplib::Request& req, httplib::Response& res) {
        server.Record(req);
        res.set_content("done", "text/plain");
    });
    server.Start();

    std::optional<HttpResponse> response;
    client->Send(HttpRequest(server.Url("/seen"), HttpForm(), 5),
                 [&](const HttpResponse& r) { response = r; });
    // The request reaches the server although nobody polls: the exchange does not wait for
    // the frame, so the frame never pays for connecting, TLS or reading.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    // Waits on the server's record without calling Poll, which is the point of the test; the
    // deadline keeps a failure from hanging.
    while (server.Seen().empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    ASSERT_EQ(server.Seen().size(), 1u);
    // Even if the reply has come by now, the callback waits for a poll.
    EXPECT_FALSE(response.has_value());
    ASSERT_TRUE(PollUntil(*client, [&] { return response.has_value(); }));
    EXPECT_EQ(response->body, "done");
}

TEST_F(HttpClientTest, AReplyLargerThanItsLimitEndsAsAnError) {
    // 1,048,576 bytes, the limit a request has unless it sets its own.
    constexpr std::size_t mebibyte = std::size_t{1} << 20;
    server.Http().Post("/sized", [](const httplib::Request& req, httplib::Response& res) {
        const std::size_t size = std::stoul(req.get_param_value("size"));
        // With the whole body given at once the size is announced in Content-Length, so an
        // oversized reply can be recognised before its body arrives.
        if (req.get_param_value("chunked") != "1") {
            res.set_content(std::string(size, 'x'), "text/plain");
            return;
        }
        // No Content-Length: the size shows only while the body arrives.
        res.set_chunked_content_provider(
            "text/plain", [size](std::size_t offset, httplib::DataSink& sink) {
                // The provider is called again and again with the number of bytes sent so far,
                // until it says it is done.
                if (offset >= size) {
                    sink.done();
                    return true;
                }
                // The last piece is cut to what is left. The 3 MiB case goes out as 48 pieces of
                // 65,536 bytes.
                const std::string piece(std::min<std::size_t>(65536, size - offset), 'x');
                return sink.write(piece.data(), piece.size());
            });
    });
    server.Start();

    const struct {
        const char* what;
        std::size_t size;
        bool chunked;
        std::optional<std::size_t> limit;  // the default when absent
        bool fits;
    } cases[] = {
        {"exactly the default limit", mebibyte, false, std::nullopt, true},
        {"one byte over the default limit", mebibyte + 1, false, std::nullopt, false},
        {"chunked, over the default limit", 3 * mebibyte, true, std::nullopt, false},
        {"chunked, under the default limit", mebibyte / 2, true, std::nullopt, true},
        {"over a small limit", 101, false, 100, false},
        {"under a raised limit", 2 * mebibyte, true, 4 * mebibyte, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HttpForm form;
        form.AddField("size", std::to_string(c.size));
        form.AddField("chunked", c.chunked ? "1" : "0");
        HttpRequest request(server.Url("/sized"), form, 10);
        // Requests without a limit of their own keep the default, which is how the table tests it.
        if (c.limit) request.maxResponseBytes = *c.limit;
        const HttpResponse r = Exchange(request);
        if (c.fits) {
            EXPECT_EQ(r.result, HttpResult::Success) << r.error;
            EXPECT_EQ(r.body.size(), c.size);
            continue;
        }
        const std::size_t limit = c.limit.value_or(mebibyte);
        EXPECT_EQ(r.result, HttpResult::ConnectionError);
        // libcurl's code for exceeding the maximum file size.
        EXPECT_EQ(r.transportCode, 63);
        // The server did answer 200, but a reply over its limit is given up whole: neither its
        // status nor the part already read is passed on.
        EXPECT_EQ(r.statusCode, 0);
        EXPECT_EQ(r.body, "");
        EXPECT_EQ(r.error,
                  "The reply is larger than its limit of " + std::to_string(limit) + " bytes");
    }
}

// Without a timeout a request may take as long as it needs while data keeps moving; stallSeconds
// bounds only the silence, and connectTimeoutSeconds the time to set up the connection.
TEST(HttpClientStallTest, WithoutATimeOutOnlyASilentPeerIsGivenUp) {
    using Chunk = PlatformTests::ScriptedTcpServer::Chunk;
    // Five body bytes, each 400 ms after the one before: slower than the stall limit allows
    // for the whole reply, but never silent for a whole second.
    std::vector<Chunk> trickle{{0ms, "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n"}};
    // The whole body takes about 2 s, twice the stall limit of 1 s, but no single gap is longer
    // than 0.4 s.
    for (int i = 0; i < 5; ++i)
        trickle.push_back({400ms, "a"});
    PlatformTests::ScriptedTcpServer living(trickle);
    PlatformTests::ScriptedTcpServer silent({});
    PlatformTests::ScriptedTcpServer headersOnly(
        {{0ms, "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nab"}});
    // Accepts the connection and never answers the TLS handshake.
    PlatformTests::ScriptedTcpServer noHandshake({}, false);

    HttpClient client;
    const auto start = [&](const std::string& url, int stallSeconds = 1) {
        // The slot is shared between the test and the callback, so it stays valid for as long as
        // either holds it.
        auto response = std::make_shared<std::optional<HttpResponse>>();
        HttpRequest request(url, HttpForm());  // no time-out
        request.stallSeconds = stallSeconds;
        request.connectTimeoutSeconds = 1;
        client.Send(request, [response](const HttpResponse& r) { *response = r; });
        return response;
    };
    const auto slow = start(living.Url());
    const auto quiet = start(silent.Url());
    const auto cut = start(headersOnly.Url());
    // The stall limit is longer here so that the connect time-out shows.
    const auto tls = start(noHandshake.Url("https"), 5);
    // The four requests run side by side on one client, so the wait is about as long as the
    // slowest and not the sum of them.
    ASSERT_TRUE(PollUntil(
        client, [&] { return *slow && *quiet && *cut && *tls; }, 10s));

    EXPECT_EQ((*slow)->result, HttpResult::Success) << (*slow)->error;
    EXPECT_EQ((*slow)->body, "aaaaa");
    // One peer sent nothing, the other its headers and two of five body bytes. Both look the same
    // to the caller: no status and no partial body.
    for (const auto* stalled : {quiet.get(), cut.get()}) {
        EXPECT_EQ((*stalled)->result, HttpResult::ConnectionError);
        EXPECT_EQ((*stalled)->transportCode, 28);
        EXPECT_EQ((*stalled)->statusCode, 0);
        EXPECT_EQ((*stalled)->body, "");
        EXPECT_EQ((*stalled)->error, "No data moved for 1 s");
    }
    EXPECT_EQ((*tls)->result, HttpResult::ConnectionError);
    EXPECT_EQ((*tls)->transportCode, 28);
    // The TLS handshake counts as part of connecting, so this ends by the 1 s connect limit, well
    // before 5 s of silence.
    EXPECT_NE((*tls)->error.find("onnect"), std::string::npos) << (*tls)->error;
}

// The peer reads the second request on a kept-alive connection whole and then drops the
// connection without a reply: the request may have been acted on, so it is never sent again,
// whether it is an ordinary request or a payment.
TEST(HttpClientResendTest, ARequestThatWasWrittenIsNotSentAgainWhenTheConnectionDies) {
    using Drop = PlatformTests::DroppingHttpServer::Drop;
    for (const Drop drop : {Drop::Close, Drop::Reset}) {
        for (const bool mayResend : {true, false}) {
            SCOPED_TRACE((drop == Drop::Close ? "close, " : "reset, ") +
                         std::string(mayResend ? "ordinary" : "payment"));
            PlatformTests::DroppingHttpServer server(2, drop);
            HttpClient client;
            std::vector<HttpResponse> responses;
            // Each request is finished before the next is sent, so that the second can go out on
            // the connection the first left open.
            for (const char* n : {"1", "2"}) {
                HttpForm form;
                form.AddField("n", n);
                HttpRequest request(server.Url(), form, 5);
                request.mayResendUnsent = mayResend;
                client.Send(request, [&](const HttpResponse& r) { responses.push_back(r); });
                // Callbacks run only while polling, so the size cannot have changed since Send,
                // and one more is the count to wait for.
                const std::size_t want = responses.size() + 1;
                ASSERT_TRUE(PollUntil(client, [&] { return responses.size() == want; }));
            }
            EXPECT_EQ(responses[0].body, "ok");
            EXPECT_EQ(responses[1].result, HttpResult::ConnectionError);
            EXPECT_EQ(responses[1].body, "");
            EXPECT_FALSE(responses[1].error.empty());
            // A second sending would show as another n=2. The same holds with mayResendUnsent on,
            // since that request had already been written.
            EXPECT_EQ(server.Bodies(), (std::vector<std::string>{"n=1", "n=2"}));
        }
    }
}

TEST_F(HttpClientTest, TheWorldsFramesDeliverTheSharedClientsReplies) {
    server.Http().Post("/ping", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("pong", "text/plain");
    });
    server.Start();
    Engine::World world;
    std::optional<HttpResponse> response;
    // Nothing here calls Poll on the shared client: World::Step does it as part of the frame.
    HttpClient::Shared().Send(HttpRequest(server.Url("/ping"), HttpForm(), 5),
                              [&](const HttpResponse& r) { response = r; });
    int frame = 0;
    for (; frame < 500 && !response; ++frame) {
        world.Step(0.016f);
        // A step advances the world's time at once, but the network needs real time. The pauses
        // give the exchange at least a second over the 500 frames.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(response.has_value()) << frame;
    EXPECT_EQ(response->body, "pong");
}

}  // namespace
}  // namespace Engine
