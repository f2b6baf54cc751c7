/*
 * Filters messages through two gates and passes the survivors to the engine's log. The public
 * level methods test the logger's own minimum, then ShowLog tests the shared switch, composes the
 * line and picks the engine channel.
 */
#include "foundation/log/KorLog.h"

#include "engine/platform/Log.h"

namespace KorvexLog {

namespace {

// With a minimum of Warning (20), Info (10) is dropped and Error (40) passes. Exception (30)
// leaves only errors, Special (50) drops even those, and None (0) lets everything through.
bool Passes(DebugLevels minimum, DebugLevels level) {
    return static_cast<int32_t>(minimum) <= static_cast<int32_t>(level);
}

}  // namespace

KorLog::KorLog(std::string componentName, DebugLevels debugLevel)
    : DebugLevel(debugLevel), _componentName(std::move(componentName)) {}

void KorLog::Debug(std::string_view log, std::string_view prefix) const {
    if (Passes(DebugLevel, DebugLevels::Debug)) ShowLog(log, DebugLevels::Debug, prefix);
}

void KorLog::Info(std::string_view log, std::string_view prefix) const {
    if (Passes(DebugLevel, DebugLevels::Info)) ShowLog(log, DebugLevels::Info, prefix);
}

void KorLog::Warning(std::string_view log, std::string_view prefix) const {
    if (Passes(DebugLevel, DebugLevels::Warning)) ShowLog(log, DebugLevels::Warning, prefix);
}

void KorLog::Error(std::string_view log, std::string_view prefix) const {
    if (Passes(DebugLevel, DebugLevels::Error)) ShowLog(log, DebugLevels::Error, prefix);
}

std::string KorLog::ComponentName() const {
    if (_componentName.empty()) return {};
    return "[" + _componentName + "] ";
}

void KorLog::ShowLog(std::string_view log, DebugLevels level, std::string_view prefix) const {
    // The line is only composed when it will be written; composing has no other effect.
    if (!IsDebugModeOn) return;
    // Component "Shop", prefix "Net" and text "ready" give "[Shop] [Net]: ready"; with both names
    // empty the line is ": ready".
    std::string line = ComponentName();
    if (!prefix.empty()) {
        line += '[';
        line += prefix;
        line += ']';
    }
    line += ": ";
    line += log;
    switch (level) {
        case DebugLevels::Debug:
            // Debug lines share the engine's warning channel, so the mark is what tells them from
            // real warnings.
            Engine::Log::Warning("[DEBUG] " + line);
            break;
        case DebugLevels::Info:
            Engine::Log::Info(line);
            break;
        case DebugLevels::Warning:
            Engine::Log::Warning(line);
            break;
        case DebugLevels::Error:
            Engine::Log::Error(line);
            break;
        default:
            break;
    }
}

}  // namespace KorvexLog
