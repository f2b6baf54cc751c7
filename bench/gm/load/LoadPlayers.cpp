/*
 * Drives a group of simulated players from one thread, with one curl multi handle and an easy
 * handle per player. A queue ordered by time says who sends next; NextRequest words the request
 * from the player's step, and the finished transfer is counted, moves the step on if it succeeded,
 * and puts the player back in the queue after a pause. A player is thus either queued or in
 * flight, with one request at a time. Threads share nothing but the options, which they only read,
 * and the atomic request budget.
 */
#include "bench/gm/load/LoadPlayers.h"

#include <curl/curl.h>

#include <chrono>
#include <cstdlib>
#include <queue>
#include <random>
#include <vector>

namespace GmLoad {

namespace {

using Clock = std::chrono::steady_clock;

// libcurl holds pointers to this object and to its reply and body, so it must stay at the same
// address while its handle is in use.
struct Player {
    int index = 0;
    CURL* easy = nullptr;
    std::string source;  // local address, or empty
    int64_t playerId = 0;
    int step = 0;  // 0: initialize; 1: performance; 2: A/B test; then the level loop
    // The body is handed to libcurl without a copy and must stay unchanged until the transfer
    // ends.
    std::string body, reply;
    Clock::time_point sentAt;
};

// Has to return the full byte count: libcurl takes a smaller one as a write error and ends the
// transfer.
std::size_t Append(char* data, std::size_t size, std::size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// Builds a form body. Values are percent-encoded, so the JSON in some fields cannot break the &
// and = structure; names are added as they are and must need no encoding.
class Form {
public:
    explicit Form(CURL* easy) : _easy(easy) {}
    Form& Add(const char* name, const std::string& value) {
        char* escaped = curl_easy_escape(_easy, value.c_str(), static_cast<int>(value.size()));
        if (!_text.empty()) _text += '&';
        _text += name;
        _text += '=';
        _text += escaped != nullptr ? escaped : "";
        // The escaped text is libcurl's own allocation and has to go back through curl_free.
        curl_free(escaped);
        return *this;
    }
    // Moves the text out, so a form is finished after this call.
    std::string Take() { return std::move(_text); }

private:
    CURL* _easy;
    std::string _text;
};

// The endpoint and body of a player's next request, as the game's client words them.
std::string NextRequest(const LoadOptions& o, Player& p, std::mt19937& random) {
    // Reads the step but does not advance it; RunPlayers does that on success, so a failed request
    // is worded again for the same step.
    Form form(p.easy);
    form.Add("clientApiVersion", "1.1")
        .Add("secretKey", o.secretKey)
        .Add("gameId", std::to_string(o.gameId));
    const std::string player = std::to_string(p.playerId);
    if (p.step == 0) {
        p.body = form.Add("platform", "1")
                     .Add("environment", "0")
                     .Add("deviceId", o.runId + "-" + std::to_string(p.index))
                     .Add("userAge", "0")
                     .Add("lang", "en")
                     .Add("deviceModel", "load-generator")
                     .Add("deviceOs", "Linux")
                     .Add("clientVersion", "1.0")
                     .Add("refSource", "load")
                     .Add("adjustId", "NotIntegrated")
                     .Take();
        return "/initialize";
    }
    if (p.step == 1) {
        p.body = form.Add("deviceModel", "load-generator")
                     .Add("deviceOs", "Linux")
                     .Add("qualitySetting", "3")
                     .Add("initialFps", "58")
                     .Add("finalFps", "60")
                     .Take();
        return "/performance";
    }
    if (p.step == 2) {
        p.body = form.Add("playerId", player).Add("abTestId", "1").Add("abTestGroup", "2").Take();
        return "/updatePlayerAbTestAttributes";
    }
    // Step 3 is level 1. Levels 1 and 2 send a progress report, level 3 a session report, and so
    // on: every third request of the loop is a session.
    const int level = p.step - 2;
    if (level % 3 != 0) {
        const std::string won = std::to_string(random() % 2);
        p.body = form.Add("playerId", player)
                     .Add("progress", "[{\"stepName\":\"Level_" + std::to_string(level) +
                                          "\",\"stepCount\":1,\"stepDuration\":" +
                                          std::to_string(10 + random() % 50) +
                                          ",\"status\":" + won + "}]")
                     .Take();
        return "/updatePlayerProgress";
    }
    p.body = form.Add("playerId", player)
                 .Add("duration", std::to_string(30 + random() % 300))
                 .Add("impressionData",
                      "{\"impressionDataList\":[{\"n\":\"network\",\"g\":\"interstitial\","
                      "\"f\":\"interstitial\",\"c\":" +
                          std::to_string(1 + random() % 3) + "}]}")
                 .Take();
    return "/updateSession";
}

bool Succeeded(const std::string& reply) {
    // Matches the compact JSON text exactly; a reply with a blank after the colon would count as
    // failed.
    return reply.find("\"ServerReturnCode\":0") != std::string::npos;
}

int64_t PlayerIdOf(const std::string& reply) {
    const std::size_t at = reply.find("\"playerId\":");
    // 11 is the length of the searched text with its quotes and colon, so "playerId":7 gives 7. A
    // reply without it gives 0.
    return at == std::string::npos ? 0 : std::strtoll(reply.c_str() + at + 11, nullptr, 10);
}

}  // namespace

LoadStats RunPlayers(const LoadOptions& o, int first, int count, std::atomic<int64_t>& budget) {
    LoadStats stats;
    // Seeded from the first player's index: threads draw different sequences, and the same split
    // of players draws from the same seeds again. A first index of 13 gives 102948.
    std::mt19937 random(static_cast<unsigned>(first) * 7919u + 1);
    // The rate is the inverse of the mean, so pauses average thinkMs. The rate must be positive;
    // the 1.0 used for a think time of 0 is a placeholder, as no pause is drawn then.
    std::exponential_distribution<double> think(o.thinkMs > 0 ? 1.0 / o.thinkMs : 1.0);
    const bool loopback = o.url.find("://127.") != std::string::npos ||
                          o.url.find("://localhost") != std::string::npos;
    CURLM* multi = curl_multi_init();
    // Room for one kept connection per player and some spare, so that libcurl does not close one
    // player's connection to keep another's.
    curl_multi_setopt(multi, CURLMOPT_MAXCONNECTS, static_cast<long>(count + 16));
    // An empty Expect header stops libcurl from asking for a 100-continue before it sends a body.
    // All handles share this list, so it is freed after them.
    curl_slist* headers = curl_slist_append(nullptr, "Expect:");
    headers = curl_slist_append(headers, "Content-Type: application/x-www-form-urlencoded");
    // Full size from the start, since growing it would move the players that libcurl points to.
    std::vector<Player> players(static_cast<std::size_t>(count));
    const Clock::time_point start = Clock::now();
    const auto at = [&](double seconds) {
        return start +
               std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    };
    const Clock::time_point measured = at(o.rampSeconds), end = at(o.seconds);
    using Due = std::pair<Clock::time_point, int>;
    // std::greater puts the earliest time on top; the default order would give the latest.
    std::priority_queue<Due, std::vector<Due>, std::greater<>> due;
    // First requests are spread evenly over the ramp, so the players do not all connect at once.
    std::uniform_real_distribution<double> ramp(0, o.rampSeconds);
    for (int i = 0; i < count; ++i) {
        Player& p = players[static_cast<std::size_t>(i)];
        p.index = first + i;
        p.easy = curl_easy_init();
        if (loopback && o.playersPerAddress > 0)
            p.source = "127.0.1." + std::to_string(1 + p.index / o.playersPerAddress % 250);
        curl_easy_setopt(p.easy, CURLOPT_CAINFO, o.caFile.c_str());
        curl_easy_setopt(p.easy, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(p.easy, CURLOPT_TIMEOUT, 10L);
        // Keeps libcurl from using signals for time-outs, which is needed when several threads run
        // transfers.
        curl_easy_setopt(p.easy, CURLOPT_NOSIGNAL, 1L);
        // Well under the service's time-out (5 s), so a kept connection is not one it closes.
        curl_easy_setopt(p.easy, CURLOPT_MAXAGE_CONN, 2L);
        curl_easy_setopt(p.easy, CURLOPT_WRITEFUNCTION, &Append);
        curl_easy_setopt(p.easy, CURLOPT_WRITEDATA, &p.reply);
        curl_easy_setopt(p.easy, CURLOPT_PRIVATE, static_cast<void*>(&p));
        if (!p.source.empty()) curl_easy_setopt(p.easy, CURLOPT_INTERFACE, p.source.c_str());
        due.emplace(at(ramp(random)), i);
    }
    int inFlight = 0;
    std::string url;
    for (;;) {
        const Clock::time_point now = Clock::now();
        // After the end nothing new is sent, but requests in flight may still finish. The 15
        // seconds exceed the 10-second transfer time-out, so a stalled request normally ends by
        // itself first.
        if (now >= end && (inFlight == 0 || now >= end + std::chrono::seconds(15))) break;
        // The budget is tested last, so it is spent only when a player is due and time remains.
        // The value before the decrement counts: with 1 left this request goes out and the next is
        // refused, in whichever thread.
        while (!due.empty() && due.top().first <= now && now < end && budget-- > 0) {
            Player& p = players[static_cast<std::size_t>(due.top().second)];
            due.pop();
            url = o.url + NextRequest(o, p, random);
            p.reply.clear();
            // libcurl copies the URL, so one string serves all players, unlike the body below.
            curl_easy_setopt(p.easy, CURLOPT_URL, url.c_str());
            curl_easy_setopt(p.easy, CURLOPT_POSTFIELDS, p.body.c_str());
            curl_easy_setopt(p.easy, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(p.body.size()));
            // Latency therefore includes connecting and the TLS handshake when no kept connection
            // is reused.
            p.sentAt = Clock::now();
            curl_multi_add_handle(multi, p.easy);
            ++inFlight;
        }
        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            Player* p = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &p);
            // Read before the handle is removed, because the message is no longer valid after
            // that.
            const CURLcode code = message->data.result;
            curl_multi_remove_handle(multi, p->easy);
            --inFlight;
            const Clock::time_point done = Clock::now();
            long status = 0;
            curl_easy_getinfo(p->easy, CURLINFO_RESPONSE_CODE, &status);
            const bool ok = code == CURLE_OK && status == 200 && Succeeded(p->reply);
            // Replies that arrive during the ramp are not counted, but they still move their
            // player on below.
            if (done >= measured) {
                if (code != CURLE_OK) {
                    ++stats.transportErrors;
                    ++stats.transportByKind[curl_easy_strerror(code)];
                } else if (status == 503) {
                    ++stats.busy;
                } else if (!ok) {
                    ++stats.httpErrors;
                } else {
                    ++stats.ok;
                }
                // Every completed HTTP exchange is timed, 503 and failed return codes included; a
                // transfer that broke or timed out is not.
                if (code == CURLE_OK)
                    stats.latencyMicros.push_back(static_cast<uint32_t>(
                        std::chrono::duration_cast<std::chrono::microseconds>(done - p->sentAt)
                            .count()));
            }
            // Must come before the step is raised, as only the reply to step 0 is searched for the
            // id that later requests carry.
            if (ok && p->step == 0) p->playerId = PlayerIdOf(p->reply);
            if (ok) ++p->step;
            // A busy answer waits a fixed second. Otherwise the drawn pause is cut at five times
            // the mean, so 5000 ms gives at most 25 s; a think time of 0 makes the player due
            // again at once.
            const auto pause =
                status == 503
                    ? std::chrono::seconds(1)
                    : std::chrono::duration_cast<Clock::duration>(
                          std::chrono::duration<double, std::milli>(
                              o.thinkMs > 0 ? std::min(think(random), 5.0 * o.thinkMs) : 0.0));
            // The player's index is recovered from its place in the vector.
            due.emplace(done + pause, static_cast<int>(p - players.data()));
        }
        // A time already past is raised to now, so the wait cannot be negative.
        const Clock::time_point next =
            due.empty() ? now + std::chrono::milliseconds(50) : std::max(due.top().first, now);
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - now);
        // Wakes early on socket activity, and after 50 ms at the latest, so the end of the run is
        // noticed even when the next player is due much later.
        curl_multi_poll(multi, nullptr, 0, static_cast<int>(std::min<int64_t>(wait.count(), 50)),
                        nullptr);
    }
    // These have no completion message, so the loop above has not counted them.
    stats.transportErrors += inFlight;  // never answered
    if (inFlight > 0) stats.transportByKind["still waiting at the end"] += inFlight;
    for (Player& p : players) {
        // Each easy handle leaves the multi handle before it is cleaned up, and the multi handle
        // goes last; for players with nothing in flight the removal does nothing.
        curl_multi_remove_handle(multi, p.easy);
        curl_easy_cleanup(p.easy);
    }
    curl_multi_cleanup(multi);
    curl_slist_free_all(headers);
    return stats;
}

}  // namespace GmLoad
