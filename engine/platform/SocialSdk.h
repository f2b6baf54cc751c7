#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace Engine {

// The social network's SDK, as far as the game uses it. This platform has none: the SDK in
// use is a local stand-in that behaves towards its caller as the real one does (initialization
// completes on a later frame, visibility changes are reported through a callback) and appends
// everything it is given, with the time, to a log in the data folder
// (EventLogFileName, one JSON object a line), so a developer can see what would have been
// sent. Callbacks run on the main thread.
class SocialSdk {
public:
    using ParameterValue = std::variant<bool, std::int64_t, double, std::string>;
    using Parameters = std::vector<std::pair<std::string, ParameterValue>>;
    using InitCallback = std::function<void()>;
    using VisibilityCallback = std::function<void(bool isGameShown)>;

    static constexpr const char* EventLogFileName = "social-events.jsonl";

    static bool IsInitialized();
    // onInitComplete runs once when initialization has ended, successfully or not;
    // onVisibility whenever the SDK hides or shows the game.
    static void Init(InitCallback onInitComplete, VisibilityCallback onVisibility);
    static void SetAdvertiserTrackingEnabled(bool enabled);
    static void ActivateApp();
    static void LogAppEvent(const std::string& eventName, std::optional<float> valueToSum = {},
                            const std::optional<Parameters>& parameters = {});

    // The event log's path in the current data folder.
    static std::filesystem::path EventLogPath();

    // For tests: the next initializations fail; the SDK hides (false) or shows the game;
    // everything back to a fresh start.
    static void SetInitializationFails(bool fails);
    static void SimulateVisibility(bool isGameShown);
    static void Reset();

private:
    // Completes an initialization begun in an earlier frame: a hook of the frame's start,
    // added by the first initialization.
    static void DeliverCallbacks();
};

}  // namespace Engine
