/*
 * Keeps typed values in memory and mirrors them to the preferences. Initialize adopts the declared
 * map, gives each entry its stored value or stores its default, then starts the saving loop. After
 * that, Get and Set work on the stat objects, which mark themselves dirty when changed, and
 * SaveDirtyStats sweeps the dirty ones into one batch. The loop, pausing, quitting and SaveHeld go
 * through that sweep and so obey the hold flag, while SaveNow bypasses it. Map and flag live in
 * StoreState, so a lookup before Initialize fails as an undeclared key does.
 */
#include "foundation/stats/PlayerStats.h"

#include <locale>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/World.h"
#include "engine/platform/DateTime.h"
#include "engine/platform/Preferences.h"
#include "foundation/routines/CoroutineController.h"
#include "foundation/routines/RoutineKind.h"
#include "foundation/stats/StatText.h"

namespace Plugins::VelStats {

namespace {

// The store's declaration lives as long as the running world, which stands for the process, so
// a fresh world is a fresh launch.
struct StoreState final : Engine::System {
    explicit StoreState(Engine::World&) {}
    // Null until Initialize has run, and shared with the caller that declared the stats.
    std::shared_ptr<StatMap> stats;
    // A flag, not a count: one SaveHeld ends the hold however many times HoldSaves was called.
    bool held = false;
};

// Fetched from the current world on each call; a cached reference would still point at the old
// world's state after a change of world.
StoreState& State() {
    return Engine::World::Current().GetSystem<StoreState>();
}

// Preferences give the default for a value stored as another kind: asking with two different
// defaults tells a stored value from one of another kind.
template <class T, class Read>
std::optional<T> ReadStored(Read read, T first, T second) {
    T value = read(first);
    // With defaults 0 and 1, a stored 7 differs from 0 and is returned at once. A stored 0 equals
    // the first default, but the second read gives 0 rather than 1, so it counts as stored. Only a
    // value that follows both defaults is taken as missing.
    if (value == first && read(second) == second) return std::nullopt;
    return value;
}

// The platform's 64-bit binary form of a date: the kind in the top two bits, the ticks below,
// local times as their universal ticks.
Engine::DateTime FromBinary(std::int64_t data) {
    const std::int64_t ticks = data & 0x3FFF'FFFF'FFFF'FFFF;
    // The unsigned cast keeps the shift from copying the sign bit: a negative number gives 2 or 3
    // here, and both mean a local time.
    switch (static_cast<std::uint64_t>(data) >> 62) {
        case 0:
            return Engine::DateTime(ticks);
        case 1:
            return Engine::DateTime(ticks, Engine::DateTimeKind::Utc);
        default:
            return Engine::DateTime(ticks, Engine::DateTimeKind::Utc).ToLocalTime();
    }
}

// A number stat with the declared range and the stored value; null when the value is missing
// or the declared stat is not of the class.
template <class S, class T>
std::unique_ptr<BaseStat> WithStoredValue(const BaseStat& declared, std::optional<T> value) {
    // The pointer form of the cast yields null for another class instead of throwing. The range
    // comes from the declaration, since the preferences hold the value alone.
    const auto* range = dynamic_cast<const S*>(&declared);
    if (!value || !range) return nullptr;
    return std::make_unique<S>(range->Min, range->Max, *value);
}

// For stats without a range, so no declared stat is needed.
template <class S, class T>
std::unique_ptr<BaseStat> WithStoredValue(std::optional<T> value) {
    return value ? std::make_unique<S>(std::move(*value)) : nullptr;
}

}  // namespace

void PlayerStats::Initialize(std::shared_ptr<StatMap> stats) {
    StoreState& state = State();
    // A null map becomes an empty one, so the code below can dereference it.
    state.stats = stats ? std::move(stats) : std::make_shared<StatMap>();
    const Engine::Preferences& prefs = Engine::Preferences::Shared();
    // The loop holds references into the map while PopulateFromPrefs swaps the current entry's
    // stat object, so entries must not be added or removed during it.
    for (const auto& [key, stat] : *state.stats) {
        if (prefs.HasKey(key)) {
            PopulateFromPrefs(key);
        } else {
            SaveToPrefs(key, stat->GetStatType());
        }
    }
    KorvexCoroutine::CoroutineController::StartCoroutine(SavePlayerStatsCoroutine(15));
}

bool PlayerStats::HasStat(std::string_view statKey) {
    const auto& stats = State().stats;
    return stats && stats->Find(statKey);
}

BaseStat& PlayerStats::Lookup(std::string_view statKey) {
    const auto& stats = State().stats;
    BaseStat* stat = stats ? stats->Find(statKey) : nullptr;
    // The message is the same whether the key is unknown or no map has been set yet.
    if (!stat)
        throw std::out_of_range("no stat is declared under \"" + std::string(statKey) + "\"");
    return *stat;
}

void PlayerStats::ReportMissing(std::string_view statKey) {
    Log.Error(std::string(statKey) + " does NOT exist in DefaultPlayerStats.");
}

void PlayerStats::ThrowNotNumerical(const std::type_info& type) {
    throw CustomStatException("Given Type: " + StatText::TypeName(type) + " is NOT numerical");
}

template <class T>
std::optional<T> PlayerStats::LoadValueFromPrefs(std::string_view statKey) {
    const Engine::Preferences& prefs = Engine::Preferences::Shared();
    if constexpr (std::is_same_v<T, std::int32_t>) {
        return ReadStored<std::int32_t>([&](int d) { return prefs.GetInt(statKey, d); }, 0, 1);
    } else if constexpr (std::is_same_v<T, float>) {
        return ReadStored<float>([&](float d) { return prefs.GetFloat(statKey, d); }, 0, 1);
    } else if constexpr (std::is_same_v<T, std::string>) {
        return ReadStored<std::string>(
            [&](const std::string& d) { return prefs.GetString(statKey, d); }, "", "?");
    } else if constexpr (std::is_same_v<T, bool>) {
        return ReadStored<bool>([&](bool d) { return prefs.GetBool(statKey, d); }, false, true);
    } else {
        // A type without a branch above stops the build here. Dates are loaded as std::int64_t.
        static_assert(std::is_same_v<T, std::int64_t>, "no preference kind holds this type");
        return ReadStored<std::int64_t>([&](std::int64_t d) { return prefs.GetLong(statKey, d); },
                                        0, 1);
    }
}

void PlayerStats::PopulateFromPrefs(const std::string& statKey) {
    static constexpr const char* kOperation = "PopulateFromPrefs";
    Log.Debug("Populating " + statKey);
    StatMap& stats = *State().stats;
    const BaseStat& declared = *stats.Find(statKey);
    const std::type_index type = declared.GetStatType();
    std::unique_ptr<BaseStat> loaded;
    if (type == typeid(std::int32_t)) {
        loaded = WithStoredValue<IntStat>(declared, LoadValueFromPrefs<std::int32_t>(statKey));
    } else if (type == typeid(float)) {
        loaded = WithStoredValue<FloatStat>(declared, LoadValueFromPrefs<float>(statKey));
    } else if (type == typeid(std::int64_t)) {
        loaded = WithStoredValue<LongStat>(declared, LoadValueFromPrefs<std::int64_t>(statKey));
    } else if (type == typeid(std::string)) {
        loaded = WithStoredValue<StringStat>(LoadValueFromPrefs<std::string>(statKey));
    } else if (type == typeid(bool)) {
        loaded = WithStoredValue<BoolStat>(LoadValueFromPrefs<bool>(statKey));
    } else if (type == typeid(Engine::DateTime)) {
        loaded = WithStoredValue<DateStat>(LoadValueFromPrefs<std::int64_t>(statKey));
    }
    // Null means the stored value is of another kind or the declared stat is not of the expected
    // class. The declared stat then stays in the map with its default, and the preference is left
    // as it is.
    if (!loaded) {
        ReportUnrepresentable(statKey);
        return;
    }
    // Taken before the move: the object stays at the same address when its owner changes. Replace
    // ends the life of the declared stat, so declared must not be used after it, and handlers
    // added to its Changed event are not carried over.
    const BaseStat& stat = *loaded;
    stats.Replace(statKey, std::move(loaded));

    if (type == typeid(Engine::DateTime)) {
        const std::int64_t ticks = static_cast<const DateStat&>(stat).Current;
        Engine::DateTime date(ticks);
        // Plain ticks lie between 0 and MaxTicks. A local date in binary form has the top bit set,
        // so it reads as a negative number and is decoded.
        if (ticks < 0 || ticks > Engine::DateTime::MaxTicks) {
            Log.Debug("Incoming value was saved as Binary", kOperation);
            date = FromBinary(ticks);
        }
        Log.Debug("Value " + StatText::DateText(date) + " with key " + statKey + " Loaded",
                  kOperation);
        return;
    }
    const char* with = type == typeid(std::int64_t) ? " with key " : " with Key ";
    Log.Debug("Value " + StatText::ValueText(stat) + with + statKey + " Loaded", kOperation);
}

// The type must be the stat's own, or Get logs and throws std::bad_cast. The dirty flag is left
// for the caller to clear.
bool PlayerStats::SaveToPrefs(const std::string& statKey, std::type_index type) {
    Engine::Preferences& prefs = Engine::Preferences::Shared();
    if (type == typeid(std::int32_t)) {
        prefs.SetInt(statKey, Get<std::int32_t>(statKey));
    } else if (type == typeid(float)) {
        prefs.SetFloat(statKey, Get<float>(statKey));
    } else if (type == typeid(std::string)) {
        prefs.SetString(statKey, Get<std::string>(statKey));
    } else if (type == typeid(bool)) {
        prefs.SetBool(statKey, Get<bool>(statKey));
    } else if (type == typeid(std::int64_t)) {
        prefs.SetLong(statKey, Get<std::int64_t>(statKey));
    } else if (type == typeid(Engine::DateTime)) {
        prefs.SetLong(statKey, Get<Engine::DateTime>(statKey).Ticks());
    } else {
        ReportUnrepresentable(statKey);
        return false;
    }
    Log.Debug("Value " + StatText::ValueText(Lookup(statKey)) + " with Key " + statKey + " Saved",
              "SaveToPrefs");
    return true;
}

void PlayerStats::ReportUnrepresentable(const std::string& statKey) {
    Log.Warning(statKey + " can not be represented as string with current language info. " +
                "Culture: " + std::locale().name());
}

void PlayerStats::SaveDirtyStats() {
    const StoreState& state = State();
    const auto& stats = state.stats;
    // Returning while held leaves the dirty flags set, so the first sweep after the hold still
    // finds these stats.
    if (!stats || state.held) return;
    // One transaction for the stats saved together; none when nothing changed.
    std::optional<Engine::Preferences::Batch> together;
    for (const auto& [key, stat] : *stats) {
        if (!stat->IsDirty()) continue;
        if (!together) together.emplace(Engine::Preferences::Shared());
        const std::type_index type = stat->GetStatType();
        const bool saved = SaveToPrefs(key, type);
        // Cleared even when the type could not be stored, so the warning is not repeated on every
        // sweep. Clearing raises no Changed event.
        stat->SetIsDirty(false);
        if (saved)
            Log.Debug(" " + key + " stat saved as " + StatText::TypeName(type),
                      "SaveTimerCoroutine");
    }
}

void PlayerStats::SaveNow(std::initializer_list<std::string_view> statKeys) {
    // All keys are resolved before the batch opens, so an undeclared one throws with nothing
    // written.
    std::vector<std::pair<std::string, BaseStat*>> stats;
    for (std::string_view key : statKeys) {
        try {
            stats.emplace_back(std::string(key), &Lookup(key));
        } catch (...) {
            ReportMissing(key);
            throw;
        }
    }
    Engine::Preferences::Batch together(Engine::Preferences::Shared());
    // Stats are written whether dirty or not; clearing the flag spares the next sweep from writing
    // them again.
    for (const auto& [key, stat] : stats) {
        SaveToPrefs(key, stat->GetStatType());
        stat->SetIsDirty(false);
    }
}

void PlayerStats::HoldSaves() {
    State().held = true;
}

void PlayerStats::SaveHeld() {
    // The flag must drop first, because SaveDirtyStats returns at once while it is set.
    State().held = false;
    SaveDirtyStats();
}

void PlayerStats::OnPauseStateChanged(bool isPaused) {
    if (isPaused) SaveDirtyStats();
}

void PlayerStats::OnAppQuit() {
    // Under a hold this writes nothing, so a half-finished group of changes is not stored on
    // quitting.
    SaveDirtyStats();
}

Engine::Routine PlayerStats::SavePlayerStatsCoroutine(float waitTime) {
    // The kind macro is expanded here, outside the lambda, because __func__ inside it would name
    // the lambda's call operator. The wait is passed as an argument since WithKind accepts only
    // captureless bodies.
    return KorvexCoroutine::WithKind(
        KORVEX_ROUTINE_KIND(PlayerStats),
        [](float wait) -> Engine::Routine {
            // The loop has no end of its own; each round saves first and then waits, 15 real
            // seconds as started by Initialize.
            for (;;) {
                SaveDirtyStats();
                co_yield Engine::Wait::RealSeconds(wait);
            }
        },
        waitTime);
}

}  // namespace Plugins::VelStats
