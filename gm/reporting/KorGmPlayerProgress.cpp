/*
 * Times the player's steps and reports the finished ones to the service, keeping them in the
 * preference store until they are delivered. StopProgress takes a step out of the running
 * dictionary and passes it to the finalized one, which SendProgressRoutine posts as a whole. Steps
 * that stop during a send go to a waiting list instead, so that OnReply can clear exactly what was
 * posted and then merge the rest in. Running steps are written to the store only in persistent
 * mode, and they pause and resume with the application.
 */
#include "gm/reporting/KorGmPlayerProgress.h"

#include <utility>

#include "engine/platform/Preferences.h"
#include "foundation/json/JsonText.h"
#include "foundation/routines/CoroutineController.h"
#include "gm/core/KorGm.h"
#include "gm/core/KorGmControllerBase.h"
#include "gm/core/KorGmHelper.h"
#include "gm/core/KorGmWebRequest.h"
#include "gm/reporting/ReportReply.h"

namespace KorvexGM {

namespace {

using KorvexCoroutine::CoroutineController;
using Models::PlayerProgress;

Engine::Preferences& Prefs() {
    return Engine::Preferences::Shared();
}

// The stored dictionary under key, or nothing (with the reason logged) when it cannot be read.
bool ReadStored(const char* key, KorGmPlayerProgress::ProgressDictionary& into,
                const KorvexLog::KorLog& log) {
    std::string error;
    auto stored = KorvexUtils::RecordJson::FromJson<KorGmPlayerProgress::ProgressDictionary>(
        Prefs().GetString(key), &error);
    if (!stored) {
        log.Error("Stored player progress '" + std::string(key) + "' cannot be read: " + error);
        return false;
    }
    // Assigned only on success, so a failed read leaves the caller's dictionary as it was. A
    // successful one replaces its content rather than merging into it.
    into = std::move(*stored);
    return true;
}

}  // namespace

KorGmPlayerProgress::KorGmPlayerProgress(bool persistentProgressEnabled)
    : _isPersistent(persistentProgressEnabled) {
    // Registered ahead of RestoreProgress, whose send reads this switch and deletes all progress
    // while it is off. The callback holds a plain this, so the object must still exist when KorGm
    // finishes initializing.
    KorGm::DoAfterInitialized(
        [this](const KorGm::Parameters&, const Models::KorGmGameSettings& settings) {
            _isTrackProgressActive = settings.TrackProgress();
        });
    _pauseStateChanged = KorGmControllerBase::PauseStateChanged().Connect(
        this, &KorGmPlayerProgress::OnPauseStateChanged);
    _focusStateChanged = KorGmControllerBase::FocusStateChanged().Connect(
        this, &KorGmPlayerProgress::OnFocusStateChanged);
    _applicationQuit = KorGmControllerBase::ApplicationQuit().Connect(
        this, &KorGmPlayerProgress::OnApplicationQuit);
    // The game-start step runs until a level is first started, where StartProgress(level) stops it
    // and sets this marker to 1. Launches after that skip it.
    if (Prefs().GetInt(GameStartKey) != 1) StartProgress(std::string(GameStartStepName));
    // Comes last because, in persistent mode, the stored running steps replace the dictionary,
    // including a game-start step added just above.
    RestoreProgress();
}

void KorGmPlayerProgress::RestoreProgress() {
    if (Prefs().HasKey(PlayerProgressKey) &&
        ReadStored(PlayerProgressKey, _finalizedPlayerProgressDictionary, Log)) {
        // Steps left over from an earlier run go out again. If KorGm is not initialized yet, the
        // routine keeps them and arranges a later send.
        SendProgress();
    }
    if (_isPersistent && Prefs().HasKey(NonFinalizedPlayerProgressKey)) {
        // Steps read back are stopped; a level that starts again resumes its step.
        ReadStored(NonFinalizedPlayerProgressKey, _nonFinalizedProgressDictionary, Log);
    }
}

int32_t KorGmPlayerProgress::Level() const {
    return Prefs().GetInt(ProgressLevel, 1);
}

void KorGmPlayerProgress::StartProgress() {
    StartProgress(Level());
}

std::optional<std::string> KorGmPlayerProgress::StepNameOf(int32_t level) const {
    // Levels count from 1. The callers do nothing when they get no name, so a bad level is logged
    // and otherwise ignored.
    if (level <= 0) {
        Log.Error("Level can NOT be lower than 1!");
        return std::nullopt;
    }
    return PlayerProgress::LevelStepName(level);
}

void KorGmPlayerProgress::StartProgress(int32_t level) {
    const std::optional<std::string> stepName = StepNameOf(level);
    if (!stepName) return;
    if (Prefs().GetInt(GameStartKey) != 1) {
        // The step is stored before the marker, so a kill in between cannot lose it.
        StopProgress(std::string(GameStartStepName), 1);
        Prefs().SetInt(GameStartKey, 1);
    }
    StartProgress(*stepName);
}

void KorGmPlayerProgress::StartProgress(const std::string& stepName) {
    PlayerProgress progress(stepName);
    Log.Debug("Progress Started: " + stepName);
    AddProgressToNonFinalizedDictionary(std::move(progress));
}

void KorGmPlayerProgress::AddProgressToNonFinalizedDictionary(PlayerProgress progress) {
    PlayerProgress* existing = nullptr;
    for (auto& [name, running] : _nonFinalizedProgressDictionary) {
        if (name == progress.stepName) existing = &running;
    }
    if (existing == nullptr) {
        // Copied first because the next call moves progress, and the order in which arguments are
        // evaluated is not fixed.
        const std::string name = progress.stepName;
        _nonFinalizedProgressDictionary.Add(name, std::move(progress));
    } else if (_isPersistent) {
        // In persistent mode the step may have been read back from an earlier run, so starting it
        // again continues it instead of beginning a new one.
        existing->Resume();
    } else {
        // Without persistence a second start changes nothing: the step already running goes on and
        // the new one is dropped.
        Log.Error("Same progress with key: " + progress.stepName + "is ALREADY being tracked!");
    }
}

// The pointer refers to the entry inside the dictionary, so it must not be used after that entry
// is removed. Both log lines appear on a miss, the second naming the calling method.
PlayerProgress* KorGmPlayerProgress::GetNonFinalizedProgress(const std::string& stepName,
                                                             const char* prefix) {
    for (auto& [name, running] : _nonFinalizedProgressDictionary) {
        if (name == stepName) return &running;
    }
    const std::string error = "Player progress with key " + stepName + " does NOT exist!";
    Log.Error(error, "GetNonFinalizedProgress");
    Log.Error(error, prefix);
    return nullptr;
}

void KorGmPlayerProgress::StopProgress(int32_t status) {
    StopProgress(Level(), status);
}

void KorGmPlayerProgress::StopProgress(int32_t level, int32_t status) {
    if (const std::optional<std::string> stepName = StepNameOf(level))
        StopProgress(*stepName, status);
}

// The other overloads end here. An unknown step is logged by the lookup and nothing else happens,
// so stopping a step twice neither reports it twice nor raises the level again.
void KorGmPlayerProgress::StopProgress(const std::string& stepName, int32_t status) {
    PlayerProgress* running = GetNonFinalizedProgress(stepName, "StopProgress");
    if (running == nullptr) return;
    Log.Debug("Progress Stopped.Name:" + stepName + " Status:" + std::to_string(status));
    running->Finalize(status);
    // Copied before Remove, which destroys the entry that running points to.
    PlayerProgress finalized = *running;
    _nonFinalizedProgressDictionary.Remove(stepName);
    SendProgress(std::move(finalized));
    // Only once the step is stored as finished does a stored copy of the running steps lose
    // it, so a kill between the two writes leaves it in one of them.
    if (_isPersistent && Prefs().HasKey(NonFinalizedPlayerProgressKey)) StoreNonFinalizedProgress();
    // A step with an 'L' in its name that ends with status 1 raises the stored level by one: with
    // 4 stored, Level() gives 5 afterwards. The count goes on from the stored level, not from a
    // number in the step's name.
    if (status == 1 && stepName.find('L') != std::string::npos)
        Prefs().SetInt(ProgressLevel, Level() + 1);
}

void KorGmPlayerProgress::PauseProgress() {
    PauseProgress(Level());
}

void KorGmPlayerProgress::PauseProgress(int32_t level) {
    if (const std::optional<std::string> stepName = StepNameOf(level)) PauseProgress(*stepName);
}

void KorGmPlayerProgress::PauseProgress(const std::string& stepName) {
    if (PlayerProgress* running = GetNonFinalizedProgress(stepName, "PauseProgress"))
        running->Pause();
}

void KorGmPlayerProgress::ResumeProgress() {
    ResumeProgress(Level());
}

void KorGmPlayerProgress::ResumeProgress(int32_t level) {
    if (const std::optional<std::string> stepName = StepNameOf(level)) ResumeProgress(*stepName);
}

void KorGmPlayerProgress::ResumeProgress(const std::string& stepName) {
    if (PlayerProgress* running = GetNonFinalizedProgress(stepName, "ResumeProgress"))
        running->Resume();
}

// Keeps one entry per Key() by adding up counts and durations. An entry with count 1 and duration
// 30 that meets one with count 2 and duration 45 becomes count 3 and duration 75, while its other
// fields stay those of the first.
void KorGmPlayerProgress::AddProgressToFinalizedDictionary(ProgressDictionary& dictionary,
                                                           const PlayerProgress& progress) {
    const std::string key = progress.Key();
    for (auto& [existingKey, existing] : dictionary) {
        if (existingKey == key) {
            existing.stepCount += progress.stepCount;
            existing.stepDuration += progress.stepDuration;
            return;
        }
    }
    dictionary.Add(key, progress);
}

void KorGmPlayerProgress::SendProgress(PlayerProgress playerProgress) {
    // The dictionary must not change while its content is in flight, because OnReply clears it on
    // success and would drop a step that was never posted. The waiting step is still saved right
    // away, so a kill does not lose it.
    if (CoroutineController::IsCoroutineRunning(SendCoroutineKey)) {
        _waitingToBeSentProgressList.push_back(std::move(playerProgress));
        SaveProgress();
        return;
    }
    AddProgressToFinalizedDictionary(_finalizedPlayerProgressDictionary, playerProgress);
    SaveProgress();
    SendProgress();
}

std::vector<PlayerProgress> KorGmPlayerProgress::GetPlayerProgressList() const {
    return _finalizedPlayerProgressDictionary.Values();
}

std::string KorGmPlayerProgress::ProgressBody() const {
    return KorvexUtils::JsonText::Write(KorvexUtils::RecordJson::ToValue(GetPlayerProgressList()));
}

void KorGmPlayerProgress::SendProgress() {
    if (_finalizedPlayerProgressDictionary.Count() == 0) {
        Log.Error("PlayerProgressCollection is EMPTY", "SendProgress");
        return;
    }
    // The body is written before the routine starts, so it holds exactly the steps in the
    // dictionary at this moment. Starting under SendCoroutineKey is what lets the other
    // SendProgress see that a send is in flight.
    CoroutineController::StartCoroutine(SendProgressRoutine(this, ProgressBody()), SendCoroutineKey,
                                        false);
}

// Ends in one of three ways: it puts the send off until KorGm is initialized, discards everything
// when tracking is off, or posts the body and hands the reply to OnReply. The body is passed by
// value so that it lives in the coroutine, but self is a plain pointer and must outlive the
// routine.
Engine::Routine KorGmPlayerProgress::SendProgressRoutine(KorGmPlayerProgress* self,
                                                         std::string body) {
    if (!KorGm::IsInitialized()) {
        self->Log.Error("KorGm is NOT Initialized yet!");
        // One pending send after initialization is enough, however many were refused.
        if (!self->_sendAfterInitializedRegistered) {
            // Set before registering, so that if the callback were to run at once, its reset would
            // not be overwritten.
            self->_sendAfterInitializedRegistered = true;
            KorGm::DoAfterInitialized([self] {
                self->_sendAfterInitializedRegistered = false;
                self->SendProgress();
            });
        }
        // No reply will come to merge the steps that stopped while this routine counted as
        // running, so that is done here.
        self->MoveWaitingProgress();
        self->SaveProgress();
        co_return;
    }
    if (!self->_isTrackProgressActive) {
        // With tracking off, finished, waiting and running steps are all dropped, along with their
        // stored copies. The stored level and the game-start marker stay.
        self->Log.Error("Player Progress is disabled in GM. Please enable it.");
        self->_waitingToBeSentProgressList.clear();
        self->_nonFinalizedProgressDictionary.Clear();
        self->_finalizedPlayerProgressDictionary.Clear();
        self->DeleteProgress();
        co_return;
    }
    Engine::HttpForm form = KorGm::CreateRequest();
    form.AddField("playerId", std::to_string(KorGm::PlayerId()));
    form.AddField("progress", std::move(body));
    const auto request = KorGmWebRequest::Post(KorGm::KorGmTrackerUrl() + "/updatePlayerProgress",
                                               std::move(form), TimeoutSeconds);
    self->Log.Debug("Sending UpdatePlayerProgress request");
    // Game code runs while the routine is suspended here, so steps can stop in the meantime. This
    // is the gap that the waiting list covers.
    co_yield request->Completion();
    self->OnReply(request->ResponseCode(), request->Error(), request->Text());
}

void KorGmPlayerProgress::OnReply(long status, const std::string& error, const std::string& text) {
    Engine::Value reply;
    KorGmHelper::GetServerResult(text, reply);
    // A reply that is not a JSON object counts as failed even with status 200, so a page from
    // something in between does not pass for delivery.
    bool failed = ReportReply::IsServiceFailure(status) || !reply.IsMap();
    if (!failed) {
        // Compared through its text form, so the number -1 and the string "-1" both mean failure.
        // A reply without this member is accepted.
        if (const Engine::Value* code = reply.Find("ServerReturnCode"))
            failed = KorGmHelper::ParseInt32(KorGmHelper::TextForm(*code)) == -1;
    }
    // The transport's error is added only when there is no reply text to show.
    const std::string rejected =
        "UpdatePlayerProgress REJECTED! responseCode: " + std::to_string(status) +
        " errorCode: " + text + (error.empty() || !text.empty() ? "" : error);
    if (failed) {
        Log.Error(rejected);
        // The posted steps are still in the dictionary, so after this merge the retry carries both
        // them and the steps that stopped during the failed send.
        MoveWaitingProgress();
        SaveProgress();
        CoroutineController::DoAfterGivenTime(
            RetryInterval, [this] { SendProgress(); }, std::string(RetryCoroutineKey), true, true);
        return;
    }
    // A status other than 200 that did not count as a failure above is only logged, and the steps
    // are still treated as delivered.
    if (status != 200) Log.Error(rejected);
    // Delivered: the reported steps go; those that stopped meanwhile are reported next.
    _finalizedPlayerProgressDictionary.Clear();
    MoveWaitingProgress();
    if (_finalizedPlayerProgressDictionary.Count() == 0) {
        if (Prefs().HasKey(PlayerProgressKey)) Prefs().DeleteKey(PlayerProgressKey);
        return;
    }
    // Replaces the stored copy that still holds the delivered steps, so a kill before the next
    // send does not report them again.
    SaveProgress();
    // OnReply still runs inside the send routine, so the next send is deferred to let that routine
    // end first.
    CoroutineController::DoAfterFixedUpdate([this] { SendProgress(); });
}

void KorGmPlayerProgress::MoveWaitingProgress() {
    for (const PlayerProgress& waiting : _waitingToBeSentProgressList) {
        Log.Debug("Adding Waiting Progress: " + waiting.Key() + " to Finalized Dictionary");
        AddProgressToFinalizedDictionary(_finalizedPlayerProgressDictionary, waiting);
    }
    _waitingToBeSentProgressList.clear();
}

void KorGmPlayerProgress::SaveProgress() {
    // Steps waiting for the send in flight are stored with the others, merged the same way.
    ProgressDictionary stored = _finalizedPlayerProgressDictionary;
    // Merged into a copy, so the dictionary keeps matching the body that was posted.
    for (const PlayerProgress& waiting : _waitingToBeSentProgressList)
        AddProgressToFinalizedDictionary(stored, waiting);
    // The key is removed rather than left with an empty dictionary, so RestoreProgress does not
    // try to send nothing at the next start.
    if (stored.Count() == 0) {
        if (Prefs().HasKey(PlayerProgressKey)) Prefs().DeleteKey(PlayerProgressKey);
        return;
    }
    Prefs().SetString(PlayerProgressKey, KorvexUtils::RecordJson::ToJson(stored));
}

// SaveDuration runs on each step before writing, so that the stored copy includes the time of
// steps still running.
void KorGmPlayerProgress::SaveNonFinalizedProgress() {
    for (auto& [name, running] : _nonFinalizedProgressDictionary)
        running.SaveDuration();
    StoreNonFinalizedProgress();
}

// Writes the steps as they stand. StopProgress uses it directly, because it only needs the
// finished step to disappear from the stored copy.
void KorGmPlayerProgress::StoreNonFinalizedProgress() {
    Prefs().SetString(NonFinalizedPlayerProgressKey,
                      KorvexUtils::RecordJson::ToJson(_nonFinalizedProgressDictionary));
}

void KorGmPlayerProgress::DeleteProgress() {
    if (Prefs().HasKey(PlayerProgressKey)) Prefs().DeleteKey(PlayerProgressKey);
    if (_isPersistent && Prefs().HasKey(NonFinalizedPlayerProgressKey))
        Prefs().DeleteKey(NonFinalizedPlayerProgressKey);
}

// Reached from both the pause and the focus event, so one switch to the background may run it
// twice. Pause and SaveDuration must therefore bear being repeated on a step that is already
// paused.
void KorGmPlayerProgress::PauseAllProgresses() {
    if (_isPersistent) SaveNonFinalizedProgress();
    for (auto& [name, running] : _nonFinalizedProgressDictionary)
        running.Pause();
}

// Resumes every running step without distinction, including one that was paused on its own through
// PauseProgress.
void KorGmPlayerProgress::ResumeAllProgresses() {
    for (auto& [name, running] : _nonFinalizedProgressDictionary)
        running.Resume();
}

void KorGmPlayerProgress::OnPauseStateChanged(bool isPaused) {
    if (isPaused) {
        PauseAllProgresses();
    } else {
        ResumeAllProgresses();
    }
}

void KorGmPlayerProgress::OnFocusStateChanged(bool isFocused) {
    if (isFocused) {
        ResumeAllProgresses();
    } else {
        PauseAllProgresses();
    }
}

void KorGmPlayerProgress::OnApplicationQuit() {
    // A quit without a pause first (a desktop window closed) keeps the running steps too.
    if (_isPersistent) SaveNonFinalizedProgress();
}

}  // namespace KorvexGM
