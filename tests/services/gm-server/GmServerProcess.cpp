#include "tests/services/gm-server/GmServerProcess.h"
#include "tests/services/gm-server/StoreEngines.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "engine/core/StrictJson.h"
#include "services/gm-server/GmStore.h"

namespace GmServerTests {

namespace {

// Reads byte by byte up to the first newline, which is dropped. At the limit or at the end of the
// stream it returns what has arrived so far, possibly nothing, so the caller has to check the
// content.
std::string ReadLine(int fd, std::chrono::milliseconds limit) {
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        // Waits in slices of 50 ms so that the deadline is checked even when nothing arrives. An
        // interrupted poll is negative and simply goes round again.
        if (poll(&p, 1, 50) <= 0) continue;
        char c = 0;
        // A child that exits closes the pipe and read returns 0, so a refused config ends the wait
        // at once instead of after the full limit.
        if (read(fd, &c, 1) != 1) break;
        if (c == '\n') return line;
        line += c;
    }
    return line;
}

}  // namespace

GmServerProcess::GmServerProcess(const std::string& configMembers,
                                 const std::vector<std::string>& extraArguments,
                                 const std::string& store)
    : _store(store) {
    if (!_certificates.ok) return;
    const std::filesystem::path dir = _certificates.dir.path();
    const std::filesystem::path config = dir / "gm-server.json";
    // A test program may be run against several processes on one port over PostgreSQL.
    const char* processes = std::getenv("GM_SERVER_TEST_PROCESSES");
    const int count = processes != nullptr ? std::max(std::atoi(processes), 1) : 1;
    const char* engine = std::getenv("GM_SERVER_TEST_STORE");
    if (_store.empty() && engine != nullptr && std::string_view(engine) == "postgresql") {
        std::string error;
        _store = FreshStore(StoreEngine::Postgresql, dir, error);
        if (_store.empty()) {
            std::ofstream(dir / "gm-server.err.1") << error << "\n";
            _errors.push_back(dir / "gm-server.err.1");
            return;
        }
    }
    if (_store.empty()) _store = (dir / "gm-server.sqlite").string();
    std::ofstream(config) << "{\"games\":[{\"gameId\":" << GameId << ",\"secretKey\":\""
                          << SecretKey << "\"}]" << (configMembers.empty() ? "" : ",")
                          << configMembers << "}";
    int port = 0;
    for (int i = 1; i <= count; ++i) {
        std::vector<std::string> args = {GM_SERVER_PROGRAM,
                                         "--config",
                                         config.string(),
                                         "--db",
                                         _store,
                                         "--cert",
                                         _certificates.serverCert.string(),
                                         "--key",
                                         _certificates.serverKey.string(),
                                         "--port",
                                         std::to_string(port)};
        if (count > 1) args.push_back("--reuse-port");
        args.insert(args.end(), extraArguments.begin(), extraArguments.end());
        _errors.push_back(dir / ("gm-server.err." + std::to_string(i)));
        const auto [pid, listening] = Launch(args, _errors.back());
        if (pid > 0) _pids.push_back(pid);
        if (listening == 0) return;
        port = listening;
    }
    _port = port;
}

std::pair<pid_t, int> GmServerProcess::Launch(std::vector<std::string> args,
                                              const std::filesystem::path& errors) {
    // Everything the child needs is ready before the fork: it only redirects and execs.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    int out[2];
    if (err < 0 || pipe2(out, O_CLOEXEC) != 0) return {-1, 0};
    const pid_t pid = fork();
    if (pid == 0) {
        // Ends with the test (the thread that started it), however the test ends.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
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
    return {pid, line.starts_with(prefix) ? std::stoi(line.substr(prefix.size())) : 0};
}

GmServerProcess::~GmServerProcess() {
    Stop();
}

std::string GmServerProcess::BaseUrl(const std::string& host) const {
    return "https://" + host + ":" + std::to_string(_port) + "/gm";
}

std::string GmServerProcess::ErrorOutput() const {
    std::ostringstream text;
    for (const auto& file : _errors) {
        std::ifstream in(file);
        text << in.rdbuf();
    }
    return text.str();
}

int GmServerProcess::Stop() {
    if (_pids.empty()) return -1;
    for (const pid_t pid : _pids)
        kill(pid, SIGTERM);
    int result = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (const pid_t pid : _pids) {
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                status = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const int code = status == -1        ? -1
                         : WIFEXITED(status) ? WEXITSTATUS(status)
                                             : 128 + WTERMSIG(status);
        if (result == 0) result = code;
    }
    _pids.clear();
    _port = 0;
    return result;
}

Fields GmServerProcess::CommonFields() const {
    return {
        {"clientApiVersion", "1.1"}, {"secretKey", SecretKey}, {"gameId", std::to_string(GameId)}};
}

// Makes the callback-driven client look synchronous: Send takes a callback, and PollUntil works
// the client until that callback has filled `response`. If it never does, the caller gets a
// default response.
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
    // Polls 5 s longer than the request's own limit, so that a time-out is reported by the client
    // rather than by this loop giving up.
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
    // Each process keeps its own faults: with several on the port, the fault is posted on
    // fresh connections until every process has taken it.
    std::set<std::string> taken;
    for (int attempt = 0; attempt < 200 && taken.size() < _pids.size(); ++attempt) {
        const RawReply reply = PostWithHeaders("/admin/faults", fields, {"X-Gm-Admin: 1"});
        if (reply.status != 200) return false;
        const std::size_t at = reply.headers.find("X-Gm-Process: ");
        taken.insert(at == std::string::npos
                         ? ""
                         : reply.headers.substr(at, reply.headers.find('\r', at) - at));
    }
    return taken.size() == _pids.size();
}

std::vector<StoredRequest> GmServerProcess::Stored(const std::string& kind) const {
    return ReadStored(_store, kind);
}

std::vector<StoredRequest> ReadStored(const std::string& store, const std::string& kind) {
    std::vector<StoredRequest> rows;
    std::string error;
    const std::unique_ptr<GmServer::GmStore> opened = GmServer::GmStore::Open(store, error, 1);
    const std::string repeat =
        kind == "updatePlayerProgress" ? "CASE WHEN repeat_of IS NULL THEN 0 ELSE 1 END" : "0";
    const auto table = opened ? opened->Query("SELECT received_at, game_id, player_id, fields, " +
                                                  repeat + " FROM report_" + kind + " ORDER BY id",
                                              {}, error)
                              : std::nullopt;
    if (!table) {
        ADD_FAILURE() << "cannot read the stored " << kind << " requests: " << error;
        return rows;
    }
    for (const GmServer::SqlRow& stored : *table) {
        StoredRequest row;
        row.receivedAt = stored[0].value_or("");
        row.gameId = std::stoi(stored[1].value_or("0"));
        if (stored[2]) row.playerId = std::stoll(*stored[2]);
        const auto fields = Engine::StrictJson::Read(stored[3].value_or(""), kind, error);
        if (fields && fields->IsList()) {
            for (const auto& pair : fields->AsList())
                row.fields.emplace_back(pair.AsList()[0].AsString(), pair.AsList()[1].AsString());
        }
        row.repeat = stored[4] == "1";
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace GmServerTests
