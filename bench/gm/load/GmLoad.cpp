// A load generator for the GM service: many simulated players speaking the protocol over
// HTTPS as the game's client does, for a bounded time and count. Prints requests per second,
// latency percentiles, the errors by kind, and the RSS of the server processes named.
//
//   gm-load --url https://127.0.0.1:8443/gm --ca ca.pem --game-id 1 --secret KEY
//           [--players 100] [--seconds 10] [--ramp-seconds 1] [--think-ms 5000]
//           [--max-requests N] [--threads 8] [--players-per-address 250]
//           [--server-pid PID]... [--label TEXT]
//
// Exits 1 when a request failed other than with 503 (the service's answer to overload),
// 2 on a usage error.
#include <curl/curl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bench/gm/load/LoadPlayers.h"

namespace {

// Returns 2 rather than exiting, so main can report a bad option and leave in one return
// statement.
int Usage(const std::string& message) {
    std::fprintf(stderr, "gm-load: %s\n", message.c_str());
    return 2;
}

// The resident and the peak resident set of a process in KiB, from /proc; 0 when unknown.
std::pair<long, long> ResidentKib(const std::string& pid) {
    // A process that has gone, or a pid that is not there, gives a stream that reads no lines, so
    // both figures stay 0 and add nothing to the sums in main.
    std::ifstream in("/proc/" + pid + "/status");
    long rss = 0, peak = 0;
    for (std::string line; std::getline(in, line);) {
        // Both names with their colon are 6 characters long. atol skips the blanks after them and
        // stops before the unit, so "VmRSS:   2048 kB" gives 2048.
        if (line.starts_with("VmRSS:")) rss = std::atol(line.c_str() + 6);
        if (line.starts_with("VmHWM:")) peak = std::atol(line.c_str() + 6);
    }
    return {rss, peak};
}

}  // namespace

// Turns the options into one LoadOptions, splits the players over threads that each run
// RunPlayers, then merges their figures and prints them. The options are read-only once the
// threads start; the request budget is the one value they all change.
int main(int argc, char** argv) {
    GmLoad::LoadOptions o;
    std::vector<std::string> serverPids;
    std::string label;
    // Each entry stores its value and tells whether it is usable. Where 0 is let through it has a
    // meaning: no pause, no ramp, no chosen source address, or no cap on requests. A repeated
    // option overwrites the earlier value, except --server-pid, which adds one more process.
    const std::map<std::string, std::function<bool(const std::string&)>> options = {
        {"--url", [&](const std::string& v) { return !(o.url = v).empty(); }},
        {"--ca", [&](const std::string& v) { return !(o.caFile = v).empty(); }},
        {"--secret", [&](const std::string& v) { return !(o.secretKey = v).empty(); }},
        {"--label", [&](const std::string& v) { return !(label = v).empty(); }},
        {"--server-pid",
         [&](const std::string& v) {
             serverPids.push_back(v);
             return std::atoi(v.c_str()) > 0;
         }},
        {"--game-id", [&](const std::string& v) { return (o.gameId = std::atoi(v.c_str())) > 0; }},
        {"--players", [&](const std::string& v) { return (o.players = std::atoi(v.c_str())) > 0; }},
        {"--threads", [&](const std::string& v) { return (o.threads = std::atoi(v.c_str())) > 0; }},
        {"--think-ms",
         [&](const std::string& v) { return (o.thinkMs = std::atoi(v.c_str())) >= 0; }},
        {"--players-per-address",
         [&](const std::string& v) { return (o.playersPerAddress = std::atoi(v.c_str())) >= 0; }},
        {"--max-requests",
         [&](const std::string& v) { return (o.maxRequests = std::atoll(v.c_str())) >= 0; }},
        {"--seconds", [&](const std::string& v) { return (o.seconds = std::atof(v.c_str())) > 0; }},
        {"--ramp-seconds",
         [&](const std::string& v) { return (o.rampSeconds = std::atof(v.c_str())) >= 0; }},
    };
    // Options come in name and value pairs, hence the step of 2.
    for (int i = 1; i < argc; i += 2) {
        const auto option = options.find(argv[i]);
        if (option == options.end()) return Usage(std::string("unknown option ") + argv[i]);
        // The bounds test must come first, as it keeps a trailing name without a value from
        // reading past the arguments.
        if (i + 1 >= argc || !option->second(argv[i + 1]))
            return Usage(std::string("a value is missing or wrong for ") + argv[i]);
    }
    if (o.url.empty() || o.secretKey.empty()) return Usage("--url and --secret are required");
    // Keeps the measured window above zero; the request rates below divide by it.
    if (o.rampSeconds >= o.seconds) return Usage("--ramp-seconds must be under --seconds");
    // With no more threads than players, each thread gets at least one player.
    o.threads = std::min(o.threads, o.players);
    // Becomes the front part of every device id, so another run registers players of its own
    // instead of meeting this run's again.
    o.runId = std::to_string(getpid()) + "-" +
              std::to_string(std::chrono::system_clock::now().time_since_epoch().count());

    // Done before the threads start and undone after they are joined, since libcurl's global state
    // is shared by all of them.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    std::atomic<int64_t> budget =
        o.maxRequests > 0 ? o.maxRequests : std::numeric_limits<int64_t>::max();
    // Sized before the threads start: each writes only its own element, so no lock is needed and
    // nothing may resize the vector meanwhile.
    std::vector<GmLoad::LoadStats> perThread(static_cast<std::size_t>(o.threads));
    std::vector<std::thread> threads;
    int first = 0;
    for (int t = 0; t < o.threads; ++t) {
        // The remainder goes to the first threads, one player each: 100 players on 8 threads make
        // four of 13 and four of 12.
        const int count = o.players / o.threads + (t < o.players % o.threads ? 1 : 0);
        // The loop's own variables are copied, as they change while the thread runs. The rest is
        // taken by reference and outlives the threads, which are joined below.
        threads.emplace_back([&, t, first, count] {
            perThread[static_cast<std::size_t>(t)] = GmLoad::RunPlayers(o, first, count, budget);
        });
        first += count;
    }
    for (std::thread& t : threads)
        t.join();
    // Read once the load is over. The peaks of several processes may fall at different moments, so
    // their sum can exceed what they held together.
    long rss = 0, peak = 0;
    for (const std::string& pid : serverPids) {
        const auto [now, most] = ResidentKib(pid);
        rss += now;
        peak += most;
    }
    curl_global_cleanup();

    GmLoad::LoadStats all;
    for (const GmLoad::LoadStats& s : perThread)
        all.Merge(s);
    const double window = o.seconds - o.rampSeconds;
    // Busy answers are left out here, so an overloaded service alone does not make the exit status
    // 1.
    const int64_t failed = all.httpErrors + all.transportErrors;
    std::printf("%s%splayers %d, think %d ms, %.1f s measured after a %.1f s ramp\n", label.c_str(),
                label.empty() ? "" : ": ", o.players, o.thinkMs, window, o.rampSeconds);
    std::printf(
        "requests %lld (%.1f/s): ok %lld, busy (503) %lld, other failures %lld "
        "(HTTP or return code %lld, transport %lld)\n",
        static_cast<long long>(all.Requests()), all.Requests() / window,
        static_cast<long long>(all.ok), static_cast<long long>(all.busy),
        static_cast<long long>(failed), static_cast<long long>(all.httpErrors),
        static_cast<long long>(all.transportErrors));
    for (const auto& [kind, count] : all.transportByKind)
        std::printf("  transport: %s: %lld\n", kind.c_str(), static_cast<long long>(count));
    // Taken from the merged figures, because percentiles of single threads cannot be combined into
    // one of the whole.
    const double p50 = all.PercentileMs(0.5), p99 = all.PercentileMs(0.99),
                 p999 = all.PercentileMs(0.999), max = all.PercentileMs(1.0);
    std::printf("latency ms: p50 %.2f, p99 %.2f, p99.9 %.2f, max %.2f\n", p50, p99, p999, max);
    if (!serverPids.empty())
        std::printf("server RSS: %.1f MiB now, %.1f MiB at most (%zu processes)\n", rss / 1024.0,
                    peak / 1024.0, serverPids.size());
    // The same results on one line with fixed separators, for scripts: label, players, requests
    // per second, p50, p99, p99.9, failures, busy answers and peak MiB.
    std::printf("row|%s|%d|%.0f|%.2f|%.2f|%.2f|%lld|%lld|%.1f\n", label.c_str(), o.players,
                all.Requests() / window, p50, p99, p999, static_cast<long long>(failed),
                static_cast<long long>(all.busy), peak / 1024.0);
    return failed > 0 ? 1 : 0;
}
