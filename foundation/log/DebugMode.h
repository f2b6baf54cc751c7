#pragma once

namespace KorvexLog {

// The environment variable that ApplyEnvironment reads.
inline constexpr const char* DebugLogVariable = "RICOCHET_DEBUG_LOG";

// Turns all loggers on or off; the app calls this for its debug-log command-line flag.
void SetDebugModeOn(bool on);

// Applies RICOCHET_DEBUG_LOG: "1", "true", "on" or "yes" turn the loggers on, "0", "false",
// "off", "no" or the empty text turn them off (any letter case); when it is unset nothing
// changes. Any other value is reported on the engine's warning channel and changes nothing.
// Returns whether the loggers are on afterwards.
bool ApplyEnvironment();

}  // namespace KorvexLog
