/*
 * Turns one HTTP request, already split into method, path and body, into the Reply that the HTTP
 * layer sends. Handle parses the form, sends /admin/ paths to Admin, and for the rest looks up the
 * endpoint, uses up an injected fault if one is waiting, and calls Serve. Serve checks version,
 * game, key, player id and fields in that order before it touches the store, then either records
 * the report or hands over to Initialize, which registers the device and returns its settings. The
 * fault table is shared between requests and guarded by _faultsMutex; players, reports and changed
 * settings live in the GmStore.
 */
#include "services/gm-server/GmService.h"

#include <chrono>

#include "engine/core/StrictJson.h"
#include "foundation/json/JsonText.h"
#include "services/gm-server/Endpoints.h"
#include "services/gm-server/LiveSettings.h"

namespace GmServer {

namespace {

Reply Json(int status, Engine::Value::Map members) {
    return Reply{status, KorvexUtils::JsonText::Write(Engine::Value(std::move(members)))};
}

// Serve reports field, key and player problems with HTTP status 200 and the problem's number in
// ServerReturnCode, so a client has to read the body to see a refusal. Storage failures go out as
// 500 with code -1.
Reply Error(int status, int code, const std::string& message) {
    return Json(status, {{"ServerReturnCode", code}, {"error", message}});
}

// Compares without stopping at the first difference, so the time says nothing of the key.
bool SameKey(const std::string& a, const std::string& b) {
    // The size difference has to be seeded here because the loop covers only the length of `a`:
    // without it an empty `a` would match every key, and "ab" would match "abc".
    unsigned char difference = a.size() == b.size() ? 0 : 1;
    // Positions past the end of `b` are compared with 0, which keeps the index in range when `a`
    // is the longer one.
    for (std::size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ (i < b.size() ? b[i] : 0));
    return difference == 0;
}

// Plain system time for the serverTime of a reply; the offset set through /admin/clock moves only
// the store's own clock.
int64_t NowMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

GmService::GmService(ServerConfig config, GmStore& store)
    : _config(std::move(config)), _store(store) {
    // Reads _config rather than the parameter, which has been moved from by now. No lock is taken,
    // since no other thread can hold this object before its constructor ends.
    if (_config.faults.IsMap()) {
        for (const auto& entry : _config.faults.AsMap()) {
            const Engine::Value& fault = entry.second;
            Fault f;
            // Leaves the default in place when the member is absent or not an integer. A
            // configured fault without "count" therefore keeps count 0 and does not fire, whereas
            // one set through /admin/faults defaults to 1.
            const auto number = [&](const char* name, int& out) {
                if (const Engine::Value* v = fault.Find(name); v && v->IsInt())
                    out = static_cast<int>(v->AsInt());
            };
            number("count", f.count);
            number("status", f.status);
            number("delayMs", f.delayMs);
            if (const Engine::Value* k = fault.Find("kind"); k && k->IsString())
                f.kind = k->AsString();
            _faults[entry.first] = f;
        }
    }
}

// Replaces whatever fault the endpoint had, including its remaining count; counts do not add up.
void GmService::SetFault(const std::string& endpoint, Fault fault) {
    std::lock_guard lock(_faultsMutex);
    _faults[endpoint] = std::move(fault);
}

// Checking and lowering the count under one lock keeps concurrent requests from using the same
// fault twice: with count 2, exactly two requests get it. The result is a copy, so the caller can
// read it after the lock is gone. A used-up entry stays in the map with count 0.
std::optional<Fault> GmService::TakeFault(const std::string& endpoint) {
    std::lock_guard lock(_faultsMutex);
    auto it = _faults.find(endpoint);
    if (it == _faults.end() || it->second.count <= 0) return std::nullopt;
    --it->second.count;
    return it->second;
}

Reply GmService::Handle(std::string_view method, std::string_view path, std::string_view body,
                        bool fromLoopback) {
    if (method != "POST") return Error(405, -1, "only POST requests are served");
    std::string formError;
    const std::optional<Fields> fields = ParseForm(body, formError);
    if (!fields) return Error(400, -1, "malformed form body: " + formError);
    // Decided before the endpoint lookup, so admin requests do not use up faults. The prefix must
    // start the path: "/base/admin/faults" is looked up as an endpoint named "faults" instead.
    if (path.starts_with("/admin/")) {
        if (!fromLoopback) return Error(403, -1, "the admin endpoints serve this machine only");
        return Admin(path, *fields);
    }
    // "/v1/payment" gives "payment". With no slash at all, rfind returns npos, npos + 1 wraps to
    // 0, and the whole path is the name.
    const std::string name(path.substr(path.rfind('/') + 1));
    const GmServer::Endpoint* endpoint = FindEndpoint(name);
    if (endpoint == nullptr) return Error(404, -1, "no such endpoint: " + name);
    std::chrono::milliseconds delay{0};
    // Every kind but "delay" returns before Serve, so the failed request leaves nothing in the
    // store and its fields are not checked. A delayed request is served and recorded at once; only
    // its answer carries the wait.
    if (const std::optional<Fault> fault = TakeFault(name)) {
        if (fault->kind == "status") return Error(fault->status, -1, "injected failure");
        if (fault->kind == "malformed") return Reply{200, "{\"ServerReturnCode\":0,\"playerId\":"};
        if (fault->kind == "returnCode") return Error(200, -1, "injected failure");
        if (fault->kind == "drop") return Reply{0, "", {}, true};
        if (fault->kind == "delay") delay = std::chrono::milliseconds(fault->delayMs);
    }
    Reply reply = Serve(*endpoint, *fields);
    reply.delay = delay;
    return reply;
}

Reply GmService::Serve(const Endpoint& endpoint, const Fields& fields) {
    if (Find(fields, "clientApiVersion") == nullptr)
        return Error(200, 1, "clientApiVersion is missing");
    const std::optional<int64_t> gameId = ParseInteger(Find(fields, "gameId"));
    // The upper limit makes the cast below lossless. Without it 4294967297 would be cut to 1 and
    // be looked up as game 1.
    if (!gameId || *gameId <= 0 || *gameId > INT32_MAX)
        return Error(200, 1, "gameId is missing or not a positive integer");
    const auto game = _config.secretKeys.find(static_cast<int32_t>(*gameId));
    const std::string* key = Find(fields, "secretKey");
    // The order of the tests matters: the end iterator and the null key are ruled out before
    // SameKey dereferences them. An unknown game and a wrong key get the same answer.
    if (game == _config.secretKeys.end() || key == nullptr || !SameKey(*key, game->second))
        return Error(200, 2, "unknown game or wrong secret key");
    // The performance report names the device; its player id, when sent, must be known.
    std::optional<int64_t> playerId;
    const std::string* playerText = Find(fields, "playerId");
    if (endpoint.player == PlayerRule::Required ||
        (endpoint.player == PlayerRule::Optional && playerText != nullptr)) {
        playerId = ParseInteger(playerText);
        if (!playerId) return Error(200, 1, "playerId is missing or not an integer");
    }
    // Runs before any query, so a malformed form costs no storage access, and Initialize can rely
    // on the fields its endpoint requires.
    if (const std::optional<FieldProblem> problem = CheckFields(endpoint, fields))
        return Error(200, problem->code, problem->message);
    std::string error;
    if (playerId) {
        // Looked up together with the game, so an id registered under another game counts as
        // unknown. A failed query is a 500 and is kept apart from "unknown player".
        const std::optional<bool> known = _store.IsPlayer(game->first, *playerId, error);
        if (!known) return Error(500, -1, "storage failed: " + error);
        if (!*known) return Error(200, 3, "unknown player");
    }
    // PlayerRule::None is what selects Initialize, not the endpoint's name. Another endpoint given
    // that rule would also register a device and be recorded as "initialize".
    if (endpoint.player == PlayerRule::None) return Initialize(game->first, fields);
    if (!_store.Record(endpoint.name, game->first, playerId, fields, error))
        return Error(500, -1, "storage failed: " + error);
    if (endpoint.name == "payment") return Json(200, {{"ServerReturnCode", 0}, {"approved", true}});
    return Json(200, {{"ServerReturnCode", 0}});
}

Reply GmService::Initialize(int32_t gameId, const Fields& fields) {
    // Dereferenced without a test: the endpoint's field rules must list deviceId as required, so
    // that CheckFields has already refused a form without it.
    const std::string& deviceId = *Find(fields, "deviceId");
    std::string error;
    // Read before the player is registered, so a failure here leaves no new row behind.
    const auto changed = _store.Settings(error);
    if (!changed) return Error(500, -1, "storage failed: " + error);
    // A setting changed through any process of the store wins over the config file's; one
    // that no longer passes the config's rules is left out.
    std::string settingsError;
    // When Apply yields nothing, the reply uses the config file's settings alone.
    const LiveSettings live =
        LiveSettings::Apply(_config, *changed, settingsError).value_or(LiveSettings::Of(_config));
    const std::optional<int64_t> playerId = _store.RegisterPlayer(gameId, deviceId, error);
    DashboardFacts::Assignment assignment;
    // Groups run from 1 to abTestGroups: with 3 groups, player 7 gets 7 % 3 + 1 = 2. The group
    // follows from the id, so a player keeps it for as long as the number of groups stays the
    // same.
    if (playerId && live.abTestGroups > 0)
        assignment = {live.abTestId, static_cast<int32_t>(*playerId % live.abTestGroups + 1)};
    // If only the recording fails, the player stays registered; a retry with the same deviceId
    // finds the same id again.
    if (!playerId || !_store.Record("initialize", gameId, playerId, fields, error, assignment))
        return Error(500, -1, "storage failed: " + error);
    Engine::Value::Map reply{{"ServerReturnCode", 0}, {"playerId", *playerId}};
    if (assignment.group > 0) {
        reply.emplace_back("abTestId", assignment.abTestId);
        reply.emplace_back("abTestGroup", assignment.group);
    }
    // gameSettings and settings are sent as strings that hold JSON text, not as nested objects, so
    // a client parses them a second time.
    reply.emplace_back("gameSettings", KorvexUtils::JsonText::Write(live.gameSettings));
    reply.emplace_back("serverTime", NowMilliseconds());
    reply.emplace_back("settings", KorvexUtils::JsonText::Write(live.remoteSettings));
    if (live.qualitySetting) reply.emplace_back("qualitySetting", *live.qualitySetting);
    return Json(200, std::move(reply));
}

Reply GmService::Admin(std::string_view path, const Fields& fields) {
    if (path == "/admin/faults") {
        const std::string* endpoint = Find(fields, "endpoint");
        const std::string* kind = Find(fields, "kind");
        if (endpoint == nullptr || !FindEndpoint(*endpoint) || kind == nullptr ||
            (*kind != "status" && *kind != "malformed" && *kind != "returnCode" &&
             *kind != "delay" && *kind != "drop"))
            return Error(400, 1,
                         "a fault needs an endpoint and a kind "
                         "(status, malformed, returnCode, delay, drop)");
        // A number the fault uses must be one in its range: a status the HTTP layer cannot
        // send would drop the connection instead of answering with it.
        const auto number = [&](const char* name, int64_t fallback, int64_t low, int64_t high,
                                int& out) {
            const std::string* text = Find(fields, name);
            // The fallback is for an absent field only; one that is present but malformed or out
            // of range refuses the whole request.
            const std::optional<int64_t> value = text ? ParseInteger(text) : fallback;
            if (!value || *value < low || *value > high) return false;
            out = static_cast<int>(*value);
            return true;
        };
        Fault fault;
        fault.kind = *kind;
        // status is checked only for the kind that uses it. A count of 0 is accepted and disarms
        // the endpoint, since the stored fault replaces the earlier one and TakeFault skips it.
        if (!number("count", 1, 0, INT32_MAX, fault.count) ||
            (fault.kind == "status" && !number("status", 500, 100, 599, fault.status)) ||
            !number("delayMs", 0, 0, 600000, fault.delayMs))
            return Error(400, 1,
                         "count must be an integer from 0, status from 100 to 599 and delayMs "
                         "from 0 to 600000");
        SetFault(*endpoint, fault);
        return Json(200, {{"ServerReturnCode", 0}});
    }
    if (path == "/admin/settings") return ChangeSetting(fields);
    // Unless AllowClockChanges was called, this path falls through to the 404 below, as if it did
    // not exist.
    if (path == "/admin/clock" && _clockChanges) {
        const std::optional<int64_t> offset = ParseInteger(Find(fields, "offsetMs"));
        if (!offset) return Error(400, 1, "offsetMs must be an integer");
        _store.SetClockOffset(*offset);
        return Json(200, {{"ServerReturnCode", 0}});
    }
    if (path == "/admin/reset") {
        // Drops the faults from the config file as well as those set by request. Changed settings
        // and the clock offset stay as they are.
        std::lock_guard lock(_faultsMutex);
        _faults.clear();
        return Json(200, {{"ServerReturnCode", 0}});
    }
    return Error(404, -1, "no such admin endpoint");
}

Reply GmService::ChangeSetting(const Fields& fields) {
    const std::string* name = Find(fields, "name");
    const std::string* text = Find(fields, "value");
    if (name == nullptr || (*name != "gameSettings" && *name != "remoteSettings"))
        return Error(400, 1, "name must be gameSettings or remoteSettings");
    // Stays empty when the form has no value field, which makes SetSetting delete the stored row
    // and so brings back the config file's setting.
    std::optional<std::string> value;
    if (text != nullptr) {
        std::string error;
        // Checks only that the text is a JSON object; the config's own rules come into play when
        // Initialize applies the stored value. What is stored is the parsed object written out
        // again, not the text as sent.
        const auto object = Engine::StrictJson::Read(*text, *name, error);
        if (!object || !object->IsMap()) return Error(400, 1, *name + " must be a JSON object");
        value = KorvexUtils::JsonText::Write(*object);
    }
    std::string error;
    if (!_store.SetSetting(*name, value, error)) return Error(500, -1, "storage failed: " + error);
    return Json(200, {{"ServerReturnCode", 0}});
}

}  // namespace GmServer
