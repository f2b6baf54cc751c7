#pragma once

#include <memory>

namespace App {

// The GM client's state in the app's info log, whatever the debug log says: one line for the
// outcome of the first initialization (the service's URL, and the player id or the reason it
// failed), then one each time the client goes offline or comes back. The secret key is never
// written.
class GmStatusLog {
public:
    // Says at once what the configuration allows (no URL, no game id), then follows the
    // client of the current world while the object lives.
    GmStatusLog();
    ~GmStatusLog();
    GmStatusLog(const GmStatusLog&) = delete;
    GmStatusLog& operator=(const GmStatusLog&) = delete;

private:
    struct State;
    std::unique_ptr<State> _state;
};

}  // namespace App
