#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace KorvexLog {

// Minimum levels of a logger and levels of a message, compared numerically. `Exception` and
// `Special` are only used as minimum levels.
enum class DebugLevels : int32_t {
    None = 0,
    Debug = 5,
    Info = 10,
    Warning = 20,
    Exception = 30,
    Error = 40,
    Special = 50,
};

// A component's logger: lines carry the component's name and are dropped below the logger's
// minimum level. Nothing is written at all while `IsDebugModeOn` is false.
class KorLog {
public:
    // The one switch of every logger; off at start (see DebugMode.h for turning it on).
    static inline bool IsDebugModeOn = false;

    // The minimum level of this logger.
    DebugLevels DebugLevel;

    KorLog(std::string componentName, DebugLevels debugLevel);

    void Debug(std::string_view log, std::string_view prefix = "") const;
    void Info(std::string_view log, std::string_view prefix = "") const;
    void Warning(std::string_view log, std::string_view prefix = "") const;
    void Error(std::string_view log, std::string_view prefix = "") const;

    // "[name] ", or the empty string when the name is empty.
    std::string ComponentName() const;
    void SetComponentName(std::string componentName) { _componentName = std::move(componentName); }

private:
    void ShowLog(std::string_view log, DebugLevels level, std::string_view prefix) const;

    std::string _componentName;
};

}  // namespace KorvexLog
