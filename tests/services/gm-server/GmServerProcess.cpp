#include "tests/services/gm-server/GmServerProcess.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/core/StrictJson.h"

namespace GmServerTests {

namespace {

std::string ReadLine(int fd, std::chrono::milliseconds limit) {
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        char c = 0;
        if (read(fd, &c, 1) != 1) break;
        if (c == '\n') return line;
        line += c;
    }
    return line;
}

}  // namespace

GmServerProcess::GmServerProcess(const std::string& configMembers,
                                 const std::vector<std::string>& extraArguments) {
    if (!_certificates.ok) return;
    const std::filesystem::path dir = _certificates.dir.path();
    const std::filesystem::path config = dir / "gm-server.json";
    _database = dir / "gm-server.sqlite";
    _errors = dir / "gm-server.err";
    std::ofstream(config) << "{\"games\":[{\"gameId\":" << GameId << ",\"secretKey\":\""
                          << SecretKey << "\"}]" << (configMembers.empty() ? "" : ",")
                          << configMembers << "}";
    std::vector<std::string> args = {GM_SERVER_PROGRAM,
                                     "--config",
                                     config.string(),
                                     "--db",
                                     _database.string(),
                                     "--cert",
                                     _certificates.serverCert.string(),
                                     "--key",
                                     _certificates.serverKey.string(),
                                     "--port",
                                     "0"};
    args.insert(args.end(), extraArguments.begin(), extraArguments.end());
    // Everything the child needs is ready before the fork: it only redirects and execs.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const int err = open(_errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    int out[2];
    if (err < 0 || pipe2(out, O_CLOEXEC) != 0) return;
    _pid = fork();
    if (_pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(err);
    close(out[1]);
    const std::string line = ReadLine(out[0], std::chrono::seconds(10));
    close(out[0]);
    constexpr std::string_view prefix = "listening on port ";
    if (line.starts_with(prefix)) _port = std::stoi(line.substr(prefix.size()));
}

GmServerProcess::~GmServerProcess() {
    Stop();
}

std::string GmServerProcess::BaseUrl(const std::string& host) const {
    return "https://" + host + ":" + std::to_string(_port) + "/gm";
}

std::string GmServerProcess::ErrorOutput() const {
    std::ifstream in(_errors);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int GmServerProcess::Stop() {
    if (_pid <= 0) return -1;
    kill(_pid, SIGTERM);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (waitpid(_pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(_pid, SIGKILL);
            waitpid(_pid, &status, 0);
            _pid = -1;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    _pid = -1;
    _port = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

Fields GmServerProcess::CommonFields() const {
    return {
        {"clientApiVersion", "1.1"}, {"secretKey", SecretKey}, {"gameId", std::to_string(GameId)}};
}

Engine::HttpResponse GmServerProcess::Post(const std::string& path, const Fields& fields,
                                           int timeoutSeconds) const {
    Engine::HttpClient client;
    client.SetCaFile(_certificates.caFile.string());
    Engine::HttpForm form;
    for (const auto& [name, value] : fields)
        form.AddField(name, value);
    Engine::HttpRequest request("https://127.0.0.1:" + std::to_string(_port) + path, form,
                                timeoutSeconds);
    request.maxResponseBytes = std::size_t{16} << 20;
    std::optional<Engine::HttpResponse> response;
    client.Send(request, [&](const Engine::HttpResponse& r) { response = r; });
    PlatformTests::PollUntil(
        client, [&] { return response.has_value(); }, std::chrono::seconds(timeoutSeconds + 5));
    return response.value_or(Engine::HttpResponse());
}

GmServerProcess::RawReply GmServerProcess::PostWithHeaders(const std::string& path,
                                                           const Fields& fields,
                                                           const std::vector<std::string>& headers,
                                                           const std::string& source) const {
    static const bool curlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)curlReady;
    Engine::HttpForm form;
    for (const auto& [name, value] : fields)
        form.AddField(name, value);
    const std::string body = form.Encode();
    const std::string url = "https://127.0.0.1:" + std::to_string(_port) + path;
    RawReply reply;
    CURL* easy = curl_easy_init();
    curl_slist* list = nullptr;
    for (const std::string& header : headers)
        list = curl_slist_append(list, header.c_str());
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_CAINFO, _certificates.caFile.c_str());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, 10L);
    if (!source.empty()) curl_easy_setopt(easy, CURLOPT_INTERFACE, source.c_str());
    const auto append = +[](char* data, std::size_t size, std::size_t n, void* out) {
        static_cast<std::string*>(out)->append(data, size * n);
        return size * n;
    };
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &reply.body);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, append);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &reply.headers);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, append);
    if (curl_easy_perform(easy) == CURLE_OK)
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &reply.status);
    curl_slist_free_all(list);
    curl_easy_cleanup(easy);
    return reply;
}

bool GmServerProcess::InjectFault(const std::string& endpoint, const std::string& kind, int count,
                                  int status, int delayMs) const {
    const Fields fields = {{"endpoint", endpoint},
                           {"kind", kind},
                           {"count", std::to_string(count)},
                           {"status", std::to_string(status)},
                           {"delayMs", std::to_string(delayMs)}};
    return PostWithHeaders("/admin/faults", fields, {"X-Gm-Admin: 1"}).status == 200;
}

std::vector<StoredRequest> GmServerProcess::Stored(const std::string& kind) const {
    return ReadStored(_database, kind);
}

std::vector<StoredRequest> ReadStored(const std::filesystem::path& database,
                                      const std::string& kind) {
    std::vector<StoredRequest> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return rows;
    }
    sqlite3_busy_timeout(db, 2000);
    const std::string sql =
        "SELECT received_at, game_id, player_id, fields FROM report_" + kind + " ORDER BY id";
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            StoredRequest row;
            row.receivedAt = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            row.gameId = sqlite3_column_int(statement, 1);
            if (sqlite3_column_type(statement, 2) != SQLITE_NULL)
                row.playerId = sqlite3_column_int64(statement, 2);
            std::string error;
            const auto fields = Engine::StrictJson::Read(
                reinterpret_cast<const char*>(sqlite3_column_text(statement, 3)), kind, error);
            if (fields && fields->IsList()) {
                for (const auto& pair : fields->AsList())
                    row.fields.emplace_back(pair.AsList()[0].AsString(),
                                            pair.AsList()[1].AsString());
            }
            rows.push_back(std::move(row));
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

}  // namespace GmServerTests
