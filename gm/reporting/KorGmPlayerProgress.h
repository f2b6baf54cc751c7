#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Connection.h"
#include "engine/routines/Routine.h"
#include "foundation/log/KorLog.h"
#include "foundation/singleton/SerializableDictionary.h"
#include "gm/reporting/Models/PlayerProgress.h"

namespace KorvexGM {

// Measures how long the player spends in each step of the game (the first launch until the
// first level starts, then each level), counts how each step ended, and reports the finished
// steps with "updatePlayerProgress". Steps are timed with stopwatches that stop while the
// application is paused or unfocused; finished steps with the same name and outcome merge.
//
// No finished step is lost: every finished step is in the preferences ("gmPlayerProgress")
// from the moment it stops until the service has accepted it, and a report that did not
// reach the service is retried every 10 s and after a restart.
class KorGmPlayerProgress {
public:
    using ProgressDictionary =
        KorvexUtils::SerializableDictionary<std::string, Models::PlayerProgress>;

    static constexpr const char* PlayerProgressKey = "gmPlayerProgress";
    static constexpr const char* NonFinalizedPlayerProgressKey = "gmNonFinalizedPlayerProgress";
    static constexpr const char* GameStartKey = "gmProgressGameStart";
    static constexpr const char* ProgressLevel = "gmProgressLevel";
    static constexpr const char* SendCoroutineKey = "gmSendProgress";
    static constexpr const char* RetryCoroutineKey = "gmRetrySendProgress";
    static constexpr const char* GameStartStepName = "GameStart";
    static constexpr float RetryInterval = 10;
    static constexpr int TimeoutSeconds = 10;

    explicit KorGmPlayerProgress(bool persistentProgressEnabled);
    KorGmPlayerProgress(const KorGmPlayerProgress&) = delete;
    KorGmPlayerProgress& operator=(const KorGmPlayerProgress&) = delete;

    // The forms without a level use the tracker's own level counter.
    void StartProgress();
    void StartProgress(int32_t level);
    void StartProgress(const std::string& stepName);
    void StopProgress(int32_t status);
    void StopProgress(int32_t level, int32_t status);
    void StopProgress(const std::string& stepName, int32_t status);
    void PauseProgress();
    void PauseProgress(int32_t level);
    void PauseProgress(const std::string& stepName);
    void ResumeProgress();
    void ResumeProgress(int32_t level);
    void ResumeProgress(const std::string& stepName);

    // Reports every finalized step.
    void SendProgress();
    // Finalizes one stopped step for reporting.
    void SendProgress(Models::PlayerProgress playerProgress);

    // What the tracker holds, for the game's debug aids and tests.
    const ProgressDictionary& NonFinalizedProgress() const {
        return _nonFinalizedProgressDictionary;
    }
    const ProgressDictionary& FinalizedProgress() const {
        return _finalizedPlayerProgressDictionary;
    }
    const std::vector<Models::PlayerProgress>& WaitingProgress() const {
        return _waitingToBeSentProgressList;
    }
    bool IsTrackProgressActive() const { return _isTrackProgressActive; }
    // The body of the next report: the finalized steps as a JSON array.
    std::string ProgressBody() const;

    const KorvexLog::KorLog Log{"KorGm", KorvexLog::DebugLevels::Debug};

private:
    void PauseAllProgresses();
    void ResumeAllProgresses();
    std::vector<Models::PlayerProgress> GetPlayerProgressList() const;
    void AddProgressToNonFinalizedDictionary(Models::PlayerProgress progress);
    static void AddProgressToFinalizedDictionary(ProgressDictionary& dictionary,
                                                 const Models::PlayerProgress& progress);
    Models::PlayerProgress* GetNonFinalizedProgress(const std::string& stepName,
                                                    const char* prefix);
    void MoveWaitingProgress();
    void SaveProgress();
    void SaveNonFinalizedProgress();
    void StoreNonFinalizedProgress();
    void DeleteProgress();
    void RestoreProgress();
    static Engine::Routine SendProgressRoutine(KorGmPlayerProgress* self, std::string body);
    void OnReply(long status, const std::string& error, const std::string& text);
    void OnPauseStateChanged(bool isPaused);
    void OnFocusStateChanged(bool isFocused);
    void OnApplicationQuit();
    int32_t Level() const;
    // The level's step name; nothing, with the error logged, for a level below 1.
    std::optional<std::string> StepNameOf(int32_t level) const;

    ProgressDictionary _nonFinalizedProgressDictionary;
    ProgressDictionary _finalizedPlayerProgressDictionary;
    std::vector<Models::PlayerProgress> _waitingToBeSentProgressList;
    bool _isTrackProgressActive = false;
    bool _isPersistent;
    bool _sendAfterInitializedRegistered = false;
    Engine::ScopedConnection _pauseStateChanged, _focusStateChanged, _applicationQuit;
};

}  // namespace KorvexGM
