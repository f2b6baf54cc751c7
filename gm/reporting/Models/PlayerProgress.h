#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "engine/platform/Stopwatch.h"
#include "foundation/json/RecordJson.h"

namespace KorvexGM::Models {

// One step of the game whose time is measured: "GameStart" (the first launch until the first
// level starts) or a level ("L001"). Its four public members are its JSON form; the stopwatch
// is not stored.
class PlayerProgress {
public:
    std::string stepName;
    int32_t stepCount = 0;     // 0 while running, 1 once stopped, summed when steps merge
    int32_t stepDuration = 0;  // whole seconds of measured time
    int32_t status = 0;        // how the step ended (1 won, 0 lost)

    // Stopped, as read from storage.
    PlayerProgress() = default;
    // Running.
    explicit PlayerProgress(std::string name);

    // The step name followed by the decimal status ("L0031" for level 3 won).
    std::string Key() const;
    // "L" followed by the level with at least three digits (L001, L012, L1234).
    static std::string LevelStepName(int32_t level);

    void Pause() { _stopwatch.Stop(); }
    void Resume() { _stopwatch.Start(); }
    bool IsRunning() const { return _stopwatch.IsRunning(); }
    // Adds the measured time, rounded to whole seconds with halves to even, to stepDuration;
    // the stopwatch is then zero and stopped.
    void SaveDuration();
    void Finalize(int32_t targetStatus);

    static constexpr auto JsonFields() {
        using KorvexUtils::RecordJson::Field;
        return std::tuple{Field{"stepName", &PlayerProgress::stepName},
                          Field{"stepCount", &PlayerProgress::stepCount},
                          Field{"stepDuration", &PlayerProgress::stepDuration},
                          Field{"status", &PlayerProgress::status}};
    }

private:
    Engine::Stopwatch _stopwatch;
};

// The request's collection of steps.
struct PlayerProgressCollection {
    std::vector<PlayerProgress> ProgressList;

    static constexpr auto JsonFields() {
        using KorvexUtils::RecordJson::Field;
        return std::tuple{Field{"ProgressList", &PlayerProgressCollection::ProgressList}};
    }
};

}  // namespace KorvexGM::Models
