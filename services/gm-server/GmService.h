#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "services/gm-server/Endpoints.h"
#include "services/gm-server/FormBody.h"
#include "services/gm-server/GmStore.h"
#include "services/gm-server/ServerConfig.h"

namespace GmServer {

// What the HTTP layer sends back.
struct Reply {
    int status = 200;
    std::string body;
    std::chrono::milliseconds delay{0};  // wait this long before answering
    bool drop = false;                   // close the connection without an answer
    std::vector<std::pair<std::string, std::string>> headers = {};  // besides Content-Type
};

// A fault to inject into the next `count` requests of an endpoint:
//   "status": answer with `status` (500 unless given) and {"ServerReturnCode":-1};
//   "malformed": a 200 whose body is not JSON; "returnCode": a 200 with ServerReturnCode -1;
//   "delay": answer normally after `delayMs`; "drop": close the connection unanswered.
struct Fault {
    int count = 0;
    std::string kind;
    int status = 500;
    int delayMs = 0;
};

// The GM web service's endpoints: every request is a URL-encoded form whose first fields
// are clientApiVersion, secretKey and gameId, answered with a JSON object carrying
// "ServerReturnCode" (0 on success). The endpoint is the last segment of the path, so any
// base path works. Codes: 1 a missing or malformed field, 2 an unknown game or a wrong
// secret key, 3 an unknown player, 4 an empty receipt, -1 a broken request. Reports need
// the player id of a registered player, except "performance", which names only the device.
// Each endpoint's fields are checked as the endpoint table says (Endpoints.h).
// Loopback peers also reach /admin/faults, /admin/reset and /admin/settings (name=gameSettings
// or remoteSettings, value=a JSON object, or no value to go back to the config file's): a
// setting changed there is kept in the store, so every process serving it answers with it.
class GmService {
public:
    GmService(ServerConfig config, GmStore& store);

    // `fromLoopback`: the peer is on this machine (only such peers reach /admin/).
    Reply Handle(std::string_view method, std::string_view path, std::string_view body,
                 bool fromLoopback);
    void SetFault(const std::string& endpoint, Fault fault);
    // Lets /admin/clock move the store's clock (offsetMs=N), for a simulation of many days.
    void AllowClockChanges() { _clockChanges = true; }
    const ServerConfig& Config() const { return _config; }

private:
    Reply Serve(const Endpoint& endpoint, const Fields& fields);
    Reply Initialize(int32_t gameId, const Fields& fields);
    Reply Admin(std::string_view path, const Fields& fields);
    Reply ChangeSetting(const Fields& fields);
    // Takes one injected fault of the endpoint, if any is left.
    std::optional<Fault> TakeFault(const std::string& endpoint);

    ServerConfig _config;
    GmStore& _store;
    std::mutex _faultsMutex;
    std::map<std::string, Fault> _faults;
    bool _clockChanges = false;
};

}  // namespace GmServer
