/*
 * Runs real TLS exchanges over loopback to check that the client accepts a server certificate when
 * it leads to a CA it was given and names the host in the URL, and refuses it otherwise. The
 * certificates are made once for the suite and shared through a static pointer. Each exchange
 * builds its own server and client, so no connection or trust setting carries over to the next.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/platform/HttpClient.h"
#include "tests/engine/platform/LoopbackServer.h"

namespace Engine {
namespace {

using PlatformTests::LoopbackServer;
using PlatformTests::PollUntil;
using PlatformTests::TestCertificates;

class HttpsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { certificates = new TestCertificates(); }
    static void TearDownTestSuite() {
        delete certificates;
        certificates = nullptr;
    }
    // A fatal failure in SetUp keeps the test body from running, so no exchange starts with
    // missing certificate files.
    void SetUp() override { ASSERT_TRUE(certificates->ok) << "openssl could not make the test CA"; }

    // One exchange with a TLS server that presents the given certificate.
    static HttpResponse ExchangeWith(const std::filesystem::path& cert,
                                     const std::filesystem::path& key, bool trustTestCa) {
        LoopbackServer server(cert, key);
        server.Http().Post("/secure", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("secret reply", "text/plain");
        });
        server.Start();
        HttpClient client;
        // Without this call the client keeps its default trust, which cannot include the CA just
        // made; the last rejection case depends on that.
        if (trustTestCa) client.SetCaFile(certificates->caFile.string());
        std::optional<HttpResponse> response;
        client.Send(HttpRequest(server.Url("/secure"), HttpForm(), 5),
                    [&](const HttpResponse& r) { response = r; });
        EXPECT_TRUE(PollUntil(client, [&] { return response.has_value(); }));
        // On a time-out the expectation above has already failed, and a default response lets the
        // caller's checks run to their end.
        return response.value_or(HttpResponse());
    }

    static TestCertificates* certificates;
};

TestCertificates* HttpsTest::certificates = nullptr;

TEST_F(HttpsTest, AcceptsACertificateSignedByTheTrustedCa) {
    const HttpResponse r = ExchangeWith(certificates->serverCert, certificates->serverKey, true);
    EXPECT_EQ(r.result, HttpResult::Success) << r.error;
    EXPECT_EQ(r.statusCode, 200);
    EXPECT_EQ(r.body, "secret reply");
}

TEST_F(HttpsTest, RejectsCertificatesThatDoNotVerify) {
    // The second row's certificate is signed by the trusted CA but names only elsewhere.test, so
    // the host check alone has to refuse it, and the error must mention the address asked for.
    const struct {
        const char* what;
        std::filesystem::path cert, key;
        bool trustTestCa;
        const char* errorPart;
    } cases[] = {
        {"self-signed", certificates->selfSignedCert, certificates->selfSignedKey, true,
         "certificate"},
        {"issued for another host", certificates->otherHostCert, certificates->otherHostKey, true,
         "127.0.0.1"},
        {"signed by a CA only the test knows", certificates->serverCert, certificates->serverKey,
         false, "certificate"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const HttpResponse r = ExchangeWith(c.cert, c.key, c.trustTestCa);
        EXPECT_EQ(r.result, HttpResult::ConnectionError);
        EXPECT_EQ(r.transportCode, 60);
        EXPECT_EQ(r.statusCode, 0);
        EXPECT_EQ(r.body, "");
        EXPECT_NE(r.error.find(c.errorPart), std::string::npos) << r.error;
    }
}

}  // namespace
}  // namespace Engine
