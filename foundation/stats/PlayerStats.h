#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>

#include "engine/routines/Routine.h"
#include "foundation/log/KorLog.h"
#include "foundation/stats/StatMap.h"
#include "foundation/stats/Stats.h"

namespace Plugins::VelStats {

// GetMin or GetMax asked for a type that is not a number: "Given Type: Boolean is NOT numerical".
class CustomStatException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The player's values by key, typed, kept in the preferences. The application declares every
// stat once; Initialize loads the stored values, then changed stats are written back every 15
// seconds of real time and whenever SaveDirtyStats is called. Reading and setting never touch
// the preferences. Each stat is stored under its own key, with the preference kind of its value
// type (a date as its tick count).
class PlayerStats {
public:
    // Takes the declaration (the caller's map itself: loading puts new stat objects with the
    // stored values in its entries), loads every stat that is stored and stores the default of
    // every other one, then starts the periodic save.
    static void Initialize(std::shared_ptr<StatMap> stats);
    static bool HasStat(std::string_view statKey);

    // The stat's value. An undeclared key (std::out_of_range) or a type other than the stat's
    // value type (std::bad_cast) is logged as "<key> does NOT exist in DefaultPlayerStats." and
    // thrown on to the caller.
    template <class T>
    static T Get(std::string_view statKey) {
        try {
            return Lookup(statKey).Get<T>();
        } catch (...) {
            ReportMissing(statKey);
            throw;
        }
    }
    // Sets through the stat: clamped into its range, dirty when changed. Failures as Get.
    template <class T>
    static void Set(std::string_view statKey, std::type_identity_t<T> value) {
        try {
            Lookup(statKey).Set<T>(std::move(value));
        } catch (...) {
            ReportMissing(statKey);
            throw;
        }
    }

    // The range of an int32_t, int64_t or float stat. Any other T throws CustomStatException; a
    // stat of another class, std::bad_cast; an undeclared key, std::out_of_range. Nothing is
    // logged.
    template <class T>
    static T GetMin(std::string_view statKey) {
        if constexpr (IsNumber<T>) {
            return RangeOf<T>(statKey).Min;
        } else {
            ThrowNotNumerical(typeid(T));
        }
    }
    template <class T>
    static T GetMax(std::string_view statKey) {
        if constexpr (IsNumber<T>) {
            return RangeOf<T>(statKey).Max;
        } else {
            ThrowNotNumerical(typeid(T));
        }
    }

    // Writes every dirty stat to the preferences now, in one transaction; nothing while saves
    // are held.
    static void SaveDirtyStats();
    // Writes these stats to the preferences now, in one transaction, even while saves are
    // held: for changes that must reach the disk together and at once (a purchase and the
    // balance that paid for it). Undeclared keys fail as Get, before anything is written.
    static void SaveNow(std::initializer_list<std::string_view> statKeys);
    // Holds every save (periodic, pause, quit, explicit) until SaveHeld, so that stats that
    // change some time apart but belong together (a level run's reward and its level advance)
    // reach the preferences together.
    static void HoldSaves();
    // Ends the hold and saves every dirty stat now.
    static void SaveHeld();
    // Saves when the application goes to the background.
    static void OnPauseStateChanged(bool isPaused);
    static void OnAppQuit();

private:
    static BaseStat& Lookup(std::string_view statKey);
    static void ReportMissing(std::string_view statKey);
    [[noreturn]] static void ThrowNotNumerical(const std::type_info& type);

    template <class T>
    static constexpr bool IsNumber = std::is_same_v<T, std::int32_t> ||
                                     std::is_same_v<T, std::int64_t> || std::is_same_v<T, float>;

    // The stat as the class of its number type; std::bad_cast when it is another class.
    template <class T>
    static const RangeStat<T>& RangeOf(std::string_view statKey) {
        const BaseStat& stat = Lookup(statKey);
        if constexpr (std::is_same_v<T, std::int32_t>) {
            return dynamic_cast<const IntStat&>(stat);
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
            return dynamic_cast<const LongStat&>(stat);
        } else {
            return dynamic_cast<const FloatStat&>(stat);
        }
    }

    static void PopulateFromPrefs(const std::string& statKey);
    // The stored value of the kind for T; none when the key holds a value of another kind.
    template <class T>
    static std::optional<T> LoadValueFromPrefs(std::string_view statKey);
    // False when the stat's type cannot be stored.
    static bool SaveToPrefs(const std::string& statKey, std::type_index type);
    static void ReportUnrepresentable(const std::string& statKey);
    static Engine::Routine SavePlayerStatsCoroutine(float waitTime);

    static inline const KorvexLog::KorLog Log{"PlayerStats", KorvexLog::DebugLevels::Info};
};

}  // namespace Plugins::VelStats
