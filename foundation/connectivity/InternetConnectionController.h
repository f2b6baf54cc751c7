#pragma once

#include <functional>

#include "engine/core/Event.h"
#include "engine/platform/Application.h"
#include "engine/routines/Routine.h"

namespace KorvexUtils {

// Tells whether the device can reach the network, by polling the platform's reachability once
// a second of real time: a claim of the platform, no traffic is sent. The connected flag is
// false until the first poll that sees a reachable network.
class InternetConnectionController {
public:
    // The connected flag changed; its new value.
    static inline Engine::Event<bool> StatusChanged;
    // The kind of reachability changed; the connected flag as it was before the change.
    static inline Engine::Event<bool> ConnectionSourceChanged;

    // Starts monitoring; later calls do nothing.
    static void Initialize();
    static bool HasConnection();
    // Runs the action now when connected, else once on the next change to connected.
    static void DoAfterConnectionAvailable(std::function<void()> action);

private:
    static void SetInternetReachability(Engine::NetworkReachability reachability);
    static void SetHasConnection(bool hasConnection);
    static Engine::Routine CheckInternetConnectionRoutine();
};

}  // namespace KorvexUtils
