/*
 * Sets the one static switch that the loggers share, either directly or from the environment. The
 * variable's text is lowered and matched against two word lists, and both matches go through
 * SetDebugModeOn.
 */
#include "foundation/log/DebugMode.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/platform/Log.h"
#include "foundation/log/KorLog.h"

namespace KorvexLog {

namespace {

bool IsOneOf(std::string_view lowered, std::initializer_list<std::string_view> words) {
    return std::find(words.begin(), words.end(), lowered) != words.end();
}

}  // namespace

void SetDebugModeOn(bool on) {
    KorLog::IsDebugModeOn = on;
}

bool ApplyEnvironment() {
    const char* raw = std::getenv(DebugLogVariable);
    if (raw == nullptr) return KorLog::IsDebugModeOn;
    std::string value(raw);
    // Folds only A to Z, whatever the locale, so "YES" matches "yes". Spaces are not trimmed: "on
    // " with a trailing blank matches neither list and ends in the warning.
    std::transform(value.begin(), value.end(), value.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    if (IsOneOf(value, {"1", "true", "on", "yes"})) {
        SetDebugModeOn(true);
    } else if (IsOneOf(value, {"", "0", "false", "off", "no"})) {
        SetDebugModeOn(false);
    } else {
        // Quotes raw rather than the lowered copy, so the user sees the text as it was set.
        Engine::Log::Warning(std::string(DebugLogVariable) + "=\"" + raw +
                             "\" is not understood: use 1 to turn debug logging on, 0 to turn "
                             "it off. Logging stays " +
                             (KorLog::IsDebugModeOn ? "on." : "off."));
    }
    return KorLog::IsDebugModeOn;
}

}  // namespace KorvexLog
