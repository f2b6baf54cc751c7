/*
 * Writes a line to the info log when the GM client goes online or offline. The constructor reports
 * a missing URL or game id and then follows nothing; otherwise it connects two signals, the
 * client's status and the network's, to OnStatus and OnConnection. Both end in Online or Offline,
 * which share `shown` and drop a report that would not change it.
 */
#include "app/GmStatusLog.h"

#include <string>

#include "engine/core/Connection.h"
#include "engine/platform/Log.h"
#include "foundation/connectivity/InternetConnectionController.h"
#include "gm/core/KorGm.h"
#include "gm/core/Models/InitializationStatus.h"

namespace App {

using KorvexGM::KorGm;
using KorvexGM::Models::InitializationStatus;

struct GmStatusLog::State {
    // Nothing is kept apart from Offline so that a first success reads "online" and not "back
    // online".
    enum class Shown { Nothing, Online, Offline };
    Shown shown = Shown::Nothing;
    // These end the subscriptions with the State, whose bare pointer the callbacks hold.
    Engine::ScopedConnection status;
    Engine::ScopedConnection connection;

    void Online(const std::string& text) {
        if (shown == Shown::Online) return;
        Engine::Log::Info(
            std::string(shown == Shown::Offline ? "GM: back online: " : "GM: online: ") + text);
        shown = Shown::Online;
    }
    // Only the first reason is written while offline: a Failed that comes again, or is followed by
    // WaitingToConnectInternet, adds no line.
    void Offline(const std::string& text) {
        if (shown == Shown::Offline) return;
        Engine::Log::Info("GM: offline: " + text);
        shown = Shown::Offline;
    }
    void OnStatus(InitializationStatus status) {
        const std::string& url = KorGm::KorGmTrackerUrl();
        switch (status) {
            case InitializationStatus::Initialized:
                Online(url + " answered (player id " + std::to_string(KorGm::PlayerId()) + ")");
                break;
            case InitializationStatus::Failed: {
                const std::string& why = KorGm::LastFailure();
                Offline(url + " did not initialize the game: " + (why.empty() ? "no reply" : why) +
                        "; trying again every " + std::to_string(KorGm::RetryIntervalInSeconds) +
                        " s");
                break;
            }
            case InitializationStatus::WaitingToConnectInternet:
                Offline("no network connection; " + url + " is called once there is one");
                break;
            default:
                break;
        }
    }
    // After the start, a lost network takes a remote service away, and its return brings the
    // service back.
    void OnConnection(bool hasConnection) {
        // Before the initialization OnStatus does the reporting. Afterwards the service's reach
        // has to agree with the network: a service still reachable without a network (true against
        // false) gets no line.
        if (!KorGm::IsInitialized() || KorGm::IsServiceReachable() != hasConnection) return;
        if (hasConnection) {
            Online("the network connection is back; " + KorGm::KorGmTrackerUrl() + " is reachable");
        } else {
            Offline("the network connection is lost; " + KorGm::KorGmTrackerUrl() +
                    " cannot be reached");
        }
    }
};

GmStatusLog::GmStatusLog() : _state(std::make_unique<State>()) {
    const KorvexGM::KorGmHostConfig& config = KorGm::HostConfig();
    // An empty tracker URL beside a non-empty config.url means that the given one was refused.
    if (KorGm::KorGmTrackerUrl().empty()) {
        _state->Offline(config.url.empty()
                            ? "no service URL configured (gm.json's url or --gm-url, see --help); "
                              "the game runs on its cached or default settings"
                            : "the service URL " + config.url +
                                  " is refused; the game runs on "
                                  "its cached or default settings");
        return;
    }
    if (config.gameId == 0) {
        _state->Offline("no gameId configured for " + KorGm::KorGmTrackerUrl() +
                        " (gm.json's gameId, see --help)");
        return;
    }
    State* state = _state.get();
    _state->status = KorGm::StatusChanged().Connect(
        [state](InitializationStatus status) { state->OnStatus(status); });
    _state->connection = KorvexUtils::InternetConnectionController::StatusChanged.Connect(
        [state](bool hasConnection) { state->OnConnection(hasConnection); });
}

// Defaulted here because unique_ptr needs the whole of State to delete it, and the header only
// declares it.
GmStatusLog::~GmStatusLog() = default;

}  // namespace App
