/*
 * Stands in for a social SDK by writing each request as a JSON line to a log file and by playing
 * back the SDK's callbacks. Init only records its callbacks and marks an initialization as
 * pending; DeliverCallbacks, registered as a frame hook, completes it later. The logging calls
 * build their JSON members as text and hand them to Append, which adds the time and the call's
 * name. All of this shares one static SdkState, which Reset replaces.
 */
#include "engine/platform/SocialSdk.h"

#include <fstream>
#include <system_error>

#include "engine/compat/Charconv.h"
#include "engine/platform/DataPaths.h"
#include "engine/platform/DateTime.h"
#include "engine/platform/FrameHooks.h"
#include "engine/platform/Log.h"

namespace Engine {

namespace {

struct SdkState {
    bool initialized = false;
    bool initializationFails = false;
    // An initialization begun and not yet completed.
    SocialSdk::InitCallback pendingInit;
    // Kept apart from pendingInit because that callback may be empty, and the initialization must
    // complete all the same.
    bool initPending = false;
    SocialSdk::VisibilityCallback visibility;
    bool writeFailureReported = false;
};

SdkState& State() {
    static SdkState state;
    return state;
}

void AppendString(std::string& out, std::string_view text) {
    static constexpr char Hex[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        // Where char is signed, the bytes of a UTF-8 sequence are negative and would pass for
        // control characters below.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            out += "\\u00";
            out += Hex[byte >> 4];
            out += Hex[byte & 0xF];
        } else {
            out += c;
        }
    }
    out += '"';
}

void AppendDouble(std::string& out, double value) {
    char buffer[32];
    const auto [end, ec] = Engine::ToChars(buffer, buffer + sizeof buffer, value);
    // JSON has no NaN or infinity. NaN differs from itself, and infinity minus infinity is NaN,
    // which differs from 0.
    if (ec != std::errc() || value != value || value - value != 0) {
        out += "null";  // not a finite number
        return;
    }
    out.append(buffer, end);
}

void AppendValue(std::string& out, const SocialSdk::ParameterValue& value) {
    if (const bool* b = std::get_if<bool>(&value)) {
        out += *b ? "true" : "false";
    } else if (const std::int64_t* i = std::get_if<std::int64_t>(&value)) {
        out += std::to_string(*i);
    } else if (const double* d = std::get_if<double>(&value)) {
        AppendDouble(out, *d);
    } else {
        AppendString(out, std::get<std::string>(value));
    }
}

// One line of the event log: the time, what the SDK was asked, and its own members.
void Append(std::string_view call, const std::string& members) {
    std::string line = "{\"time\":";
    AppendString(line, DateTime::UtcNow().ToString("yyyy-MM-ddTHH:mm:ss.fffZ"));
    line += ",\"call\":";
    AppendString(line, call);
    // Members are either empty or start with their own comma, since they follow the call's name
    // directly.
    line += members;
    line += "}\n";
    const std::filesystem::path path = SocialSdk::EventLogPath();
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    // Binary mode keeps the line end a single \n on platforms that translate it. A folder that
    // could not be created shows up as a failed write below.
    std::ofstream file(path, std::ios::app | std::ios::binary);
    file << line;
    file.flush();
    // Reported once until Reset, so a log that cannot be written does not add an error for each
    // event.
    if (!file && !State().writeFailureReported) {
        State().writeFailureReported = true;
        Log::Error("Social SDK stand-in: cannot write its event log " + path.string());
    }
}

}  // namespace

bool SocialSdk::IsInitialized() {
    return State().initialized;
}

void SocialSdk::Init(InitCallback onInitComplete, VisibilityCallback onVisibility) {
    FrameHooks::Add(&DeliverCallbacks);
    SdkState& state = State();
    state.visibility = std::move(onVisibility);
    state.pendingInit = std::move(onInitComplete);
    state.initPending = true;
}

void SocialSdk::SetAdvertiserTrackingEnabled(bool enabled) {
    Append("setAdvertiserTrackingEnabled",
           std::string(",\"enabled\":") + (enabled ? "true" : "false"));
}

void SocialSdk::ActivateApp() {
    Append("activateApp", "");
}

void SocialSdk::LogAppEvent(const std::string& eventName, std::optional<float> valueToSum,
                            const std::optional<Parameters>& parameters) {
    std::string members = ",\"event\":";
    AppendString(members, eventName);
    if (valueToSum) {
        members += ",\"valueToSum\":";
        AppendDouble(members, *valueToSum);
    }
    // No parameters leaves the member out, while an empty list is written as {}.
    if (parameters) {
        members += ",\"parameters\":{";
        bool first = true;
        for (const auto& [name, value] : *parameters) {
            if (!first) members += ',';
            first = false;
            AppendString(members, name);
            members += ':';
            AppendValue(members, value);
        }
        members += '}';
    }
    Append("logAppEvent", members);
}

void SocialSdk::DeliverCallbacks() {
    SdkState& state = State();
    if (!state.initPending) return;
    // Cleared before the callback runs, so that an Init made inside it stays pending for a later
    // delivery. The result is set first as well, so the callback can ask IsInitialized.
    state.initPending = false;
    state.initialized = !state.initializationFails;
    // The callback may start another initialization.
    if (InitCallback callback = std::move(state.pendingInit)) callback();
}

std::filesystem::path SocialSdk::EventLogPath() {
    return DataPaths::UserDataDir() / EventLogFileName;
}

void SocialSdk::SetInitializationFails(bool fails) {
    // Read when an initialization completes and not when it begins, so it still affects one that
    // is pending.
    State().initializationFails = fails;
}

void SocialSdk::SimulateVisibility(bool isGameShown) {
    // Calls a copy, because the callback may itself call Init or Reset and so replace the stored
    // one while it runs.
    if (const VisibilityCallback callback = State().visibility) callback(isGameShown);
}

void SocialSdk::Reset() {
    State() = SdkState();
}

}  // namespace Engine
