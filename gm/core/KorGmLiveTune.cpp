/*
 * Searches for a quality setting from 1 to 10 by comparing measured frame rates with a target.
 * After start-up LoadConfig tries the stored setting, then the service's, then QuickTune. The host
 * can go on by alternating TakeSnapshot, which keeps the last two averages, and ApplyResult, which
 * compares them and then moves or settles the setting. Going back to a setting already sampled
 * ends the search with the best sample. The final setting is stored under the key that
 * ApplyLocalConfig reads, so the next run can skip the search.
 */
#include "gm/core/KorGmLiveTune.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/platform/Preferences.h"
#include "engine/platform/Screen.h"
#include "foundation/routines/CoroutineController.h"
#include "foundation/routines/EnumeratorExtensions.h"
#include "foundation/routines/RoutineKind.h"
#include "gm/core/KorGm.h"
#include "gm/core/KorGmHelper.h"
#include "gm/core/KorGmWebRequest.h"

namespace KorvexGM {

using Models::LiveTuneSource;

namespace {

std::string Text(float value) {
    return KorGmHelper::FormatFloat(value);
}

// Halves go to the even neighbour in the default rounding mode: 7.5 gives 8, 6.5 gives 6.
int RoundHalfEven(float value) {
    return static_cast<int>(std::nearbyint(value));
}

}  // namespace

KorGmLiveTune::KorGmLiveTune() {
    // The weak pointer expires with the tuner, so a late call returns before it touches `this`.
    KorGm::DoAfterInitialized([this, alive = Alive()](const Engine::Value& parameters,
                                                      const Models::KorGmGameSettings& settings) {
        if (!alive.expired()) StartUp(parameters, settings);
    });
}

KorGmLiveTune::~KorGmLiveTune() = default;

bool KorGmLiveTune::IsLiveTuneEnabled() {
    // -1 means the preference has not been read yet; a missing key then counts as on.
    if (_isLiveTuneEnabled == -1) {
        Engine::Preferences& store = Engine::Preferences::Shared();
        _isLiveTuneEnabled =
            store.HasKey(LiveTuneEnabledKey) ? store.GetInt(LiveTuneEnabledKey) : 1;
    }
    // The settings flag starts false, so the tuner counts as off until StartUp has run, whatever
    // the preference says.
    return _isLiveTuneEnabled == 1 && _isLiveTuneEnabledFromGameSettings;
}

void KorGmLiveTune::SetIsLiveTuneEnabled(bool value) {
    _isLiveTuneEnabled = value ? 1 : 0;
    Engine::Preferences::Shared().SetInt(LiveTuneEnabledKey, _isLiveTuneEnabled);
}

void KorGmLiveTune::StartUp(const Engine::Value&, const Models::KorGmGameSettings& settings) {
    _isLiveTuneEnabledFromGameSettings = settings.liveTuneEnabled;
    if (!IsLiveTuneEnabled()) return;
    _initialWidth = Engine::Screen::Width();
    _initialHeight = Engine::Screen::Height();
    _source = LiveTuneSource::None;
    KorvexCoroutine::CoroutineController::DoAfterFixedUpdate([this, alive = Alive()] {
        if (!alive.expired()) LoadConfig();
    });
}

void KorGmLiveTune::LoadConfig() {
    _isConfigApplied = ApplyLocalConfig();
    if (_isConfigApplied) return;
    if (!KorGm::IsServiceReachable()) {
        QuickTune();
        return;
    }
    KorGm::DoAfterInitialized(
        [this](const Engine::Value& parameters, const Models::KorGmGameSettings&) {
            _isConfigApplied = ApplyRemoteConfig(parameters);
            if (!_isConfigApplied) QuickTune();
        });
}

bool KorGmLiveTune::ApplyLocalConfig() {
    const int stored = Engine::Preferences::Shared().GetInt(QualitySettingKey, -1);
    // -1 stands for nothing stored; a value above 10 passes here and is clamped by
    // SetQualitySetting.
    if (stored < 0) return false;
    _receivedQualitySetting = stored;
    // From here on the samplings and ApplyResult refuse to run, since an earlier run has already
    // settled the setting.
    IsTuningCompleted = true;
    Log.Debug("Local Config will be applied. QualitySetting: " + std::to_string(stored));
    ApplyConfig(stored);
    return true;
}

bool KorGmLiveTune::ApplyRemoteConfig(const Engine::Value& parameters) {
    const Engine::Value* member = parameters.Find(QualitySettingKey);
    if (member == nullptr) {
        Log.Debug("Server did NOT return any QualitySetting");
        return false;
    }
    const std::optional<int32_t> q = KorGmHelper::ParseInt32(KorGmHelper::TextForm(*member));
    if (!q) {
        Log.Error("Server returned MALFORMED QualitySetting");
        return false;
    }
    // Unlike a local config, this one leaves tuning open, so snapshots can still refine the
    // service's value.
    _source = LiveTuneSource::Remote;
    _receivedQualitySetting = *q;
    Log.Debug("Received QualitySetting from Server. QualitySetting: " + std::to_string(*q));
    ApplyConfig(*q);
    return true;
}

void KorGmLiveTune::ApplyConfig(int q) {
    Log.Info("Config will be applied. QualitySetting: " + std::to_string(q));
    SetQualitySetting(q);
}

bool KorGmLiveTune::CanBeTuned() {
    if (!IsLiveTuneEnabled()) {
        Log.Debug("LiveTune is DISABLED");
        return false;
    }
    if (IsTuningCompleted) {
        Log.Debug("Tuning is already completed");
        return false;
    }
    // Another snapshot would push out averages that ApplyResult has yet to compare.
    if (_waitingForApplyResult) {
        Log.Warning("There is unapplied results. Snapshot will NOT be taken");
        return false;
    }
    return true;
}

// Above 75% of the target (45 of 60 FPS) the setting is kept and nothing is settled, so snapshots
// may follow. At 30 FPS the result is 30 * 9 / 60 + 1 = 5.5, rounded to 6.
void KorGmLiveTune::QuickTune() {
    if (!CanBeTuned()) return;
    Log.Debug("QuickTune is started. Taking sample");
    // The sampler is the tuner's own: its callbacks end with it.
    _fpsSampler.TakeSample(30, 15, [this](float a) {
        RecordSample(_currentQualitySetting, a);
        if (a / static_cast<float>(_targetFps) > 0.75f) {
            Log.Debug("Average FPS: " + Text(a) + ", No need to QuickTune!");
            return;
        }
        _initialFps = static_cast<int>(a);
        const int q = CalculateQualitySetting(a, _targetFps);
        Log.Debug("QuickTune is finished. Average FPS: " + Text(a) +
                  ", QualitySetting: " + std::to_string(q));
        SetQualitySetting(q);
    });
}

void KorGmLiveTune::TakeSnapshot(int duration) {
    if (!CanBeTuned()) return;
    Log.Debug("Taking Snapshot");
    _fpsSampler.TakeSample(duration * SampleRate, SampleRate, [this](float a) {
        Log.Debug("## Average FPS: " + Text(a));
        RecordSample(_currentQualitySetting, a);
        // The averages start at -1, so the first test means that no snapshot has finished; the
        // second keeps a value QuickTune has recorded.
        if (_fpsOnlastSnapshot < std::numeric_limits<float>::denorm_min() && _initialFps == -1) {
            _initialFps = static_cast<int>(a);
            Log.Debug("Initial FPS: " + std::to_string(_initialFps));
        }
        // The shift must come first, or both fields would hold the new average and the increase
        // would be zero.
        _fpsOnPreviousSnapshot = _fpsOnlastSnapshot;
        _fpsOnlastSnapshot = a;
        _waitingForApplyResult = true;
    });
}

// Keeps the first average of each setting. SetQualitySetting takes an entry here as the sign that
// the setting has been tried.
void KorGmLiveTune::RecordSample(int q, float averageFps) {
    const auto it = std::find_if(_previousSamples.begin(), _previousSamples.end(),
                                 [q](const auto& s) { return s.first == q; });
    if (it != _previousSamples.end()) {
        Log.Warning("Sample is ALREADY recorded");
        return;
    }
    _previousSamples.emplace_back(q, averageFps);
}

void KorGmLiveTune::ApplyResult() {
    if (IsTuningCompleted) {
        Log.Debug("Tuning is already completed");
        return;
    }
    if (!_waitingForApplyResult) {
        Log.Debug("No Snapshot to Apply");
        return;
    }
    // With a config applied, the first snapshot is only a baseline. Clearing the flag lets the
    // next one be taken, which then has an average to compare with.
    if (_isConfigApplied && _fpsOnPreviousSnapshot < 0) {
        Log.Debug("Config applied but previous snapshot is NOT available. Wait for next capture.");
        _waitingForApplyResult = false;
        return;
    }
    _waitingForApplyResult = false;
    const float last = _fpsOnlastSnapshot;
    const float limit = static_cast<float>(_minInitialFpsLimit);
    // A slow device gets the lower target, and nothing raises it again. At setting 4, 38 FPS
    // misses 60 but is 1.27 times 30, so the search can end there.
    if (last <= limit || (_currentQualitySetting <= 5 && last <= 2 * limit)) _targetFps = 30;
    const float target = static_cast<float>(_targetFps);
    const float ratio = last / target;
    // A share of the target: going from 30 to 45 FPS at a target of 60 is 0.25. With no previous
    // snapshot its -1 goes in, so 40 FPS gives 41 / 60 = 0.68.
    const float increase = (last - _fpsOnPreviousSnapshot) / target;
    Log.Debug("FpsToTarget: " + Text(ratio) + ",\nIncreaseInLastTry: " + Text(increase) +
              ",\nFpsOnPreviousSnapshot: " + Text(_fpsOnPreviousSnapshot) +
              ",\nCurrentQualitySetting: " + std::to_string(_currentQualitySetting));
    const int prev = _previousQualitySetting;
    const int cur = _currentQualitySetting;
    const int mid = RoundHalfEven(static_cast<float>(prev + cur) * 0.5f);
    // So large a jump suggests the setting dropped too far. From 30 FPS at setting 10 to 58 at
    // setting 5, the ratio is 0.97 and the increase 0.47, so the midpoint 7.5, rounded to 8, is
    // tried.
    if (ratio > 0.9f && ratio > 0.95f && increase > 0.3f && _fpsOnPreviousSnapshot >= 0) {
        Log.Debug("Target FPS is reached. But There was too big difference try higher value");
        // Between neighbours the midpoint can round to the current setting, which would change
        // nothing, so it moves one step instead.
        SetQualitySetting(mid == cur ? cur + 1 : mid);
    } else if (ratio > 0.9f) {
        Log.Debug("Target FPS is reached");
        SetFinalQualitySetting(_currentQualitySetting);
    } else if (std::fabs(increase) < 0.05f) {
        Log.Debug("Nothing changed on last try, stay! targetFrameRate:" + Text(last));
        SetFinalQualitySetting(_currentQualitySetting);
    } else if (increase < -0.2f) {
        Log.Debug("Gone too bad, try lower value");
        SetQualitySetting(mid == cur ? cur - 1 : mid);
    } else if (increase < -0.05f) {
        Log.Debug("Gone a little bad, go back and stay");
        SetQualitySetting(prev);
        // If the previous setting was sampled, SetQualitySetting has already settled the search;
        // the test keeps the result from being stored and reported twice.
        if (!IsTuningCompleted) SetFinalQualitySetting(_currentQualitySetting);
    } else {
        Log.Debug("Got better");
        // The target is still missed, so the setting must fall by at least one: at setting 7 and
        // 45 of 60 FPS the formula gives 8, and 6 is taken.
        const int c = CalculateQualitySetting(last, _targetFps);
        SetQualitySetting(c < cur ? c : cur - 1);
    }
}

// A straight line from 1 at no frames to 10 at the target, then clamped: 40 of 60 FPS gives 7, and
// 120 gives 10. The target must be above zero.
int KorGmLiveTune::CalculateQualitySetting(float averageFps, int targetFps) {
    const float raw = averageFps * 9.0f / static_cast<float>(targetFps) + 1.0f;
    return std::clamp(RoundHalfEven(raw), 1, 10);
}

void KorGmLiveTune::SetQualitySetting(int qualitySetting) {
    int q = std::clamp(qualitySetting, 1, 10);
    if (q == _currentQualitySetting) {
        ApplyQualitySetting(q);
        return;
    }
    bool loop = false;
    const auto seen = std::find_if(_previousSamples.begin(), _previousSamples.end(),
                                   [q](const auto& s) { return s.first == q; });
    // With samples of 30 FPS at 10 and 52 at 7, asking for 10 again from 7 settles on 7. On a tie
    // the sample recorded first wins.
    if (seen != _previousSamples.end()) {
        loop = true;
        Log.Debug("We are in a loop, choose best sample and continue");
        std::pair<int, float> best{0, 0.0f};
        for (const auto& sample : _previousSamples) {
            if (sample.second > best.second) best = sample;
        }
        Log.Debug("## BEST SAMPLE: QualitySetting: " + std::to_string(best.first) +
                  ", FPS: " + Text(best.second));
        q = best.first;
        // SetFinalQualitySetting reads the final FPS from this field, so it must belong to the
        // chosen setting.
        _fpsOnlastSnapshot = best.second;
    }
    Log.Debug("Set QualitySetting: " + std::to_string(q));
    _previousQualitySetting = _currentQualitySetting;
    _currentQualitySetting = q;
    ApplyQualitySetting(q);
    if (loop) SetFinalQualitySetting(q);
}

void KorGmLiveTune::ApplyQualitySetting(int q) {
    // Sent each time because ApplyResult may have lowered the target since the last call.
    Engine::Screen::SetTargetFrameRate(_targetFps);
    Engine::Screen::SetVSyncCount(0);
    QualitySettingsApplied.Raise(q);
}

void KorGmLiveTune::SetFinalQualitySetting(int q) {
    IsTuningCompleted = true;
    Log.Info("Best value for Quality Setting is: " + std::to_string(q) +
             ", best FPS available: " + Text(_fpsOnlastSnapshot));
    Engine::Preferences::Shared().SetInt(QualitySettingKey, q);
    const int best = static_cast<int>(_fpsOnlastSnapshot);
    // The measured average, cut to whole frames (57.8 gives 57), replaces the tuning target.
    Engine::Screen::SetTargetFrameRate(best);
    if (q != _receivedQualitySetting) _source = LiveTuneSource::Runtime;
    ReportPerformance(q, _initialFps, best);
    TuningCompleted.Raise(q, best, _source);
}

void KorGmLiveTune::ReportPerformance(int qualitySetting, int initialFps, int finalFps) {
    KorvexCoroutine::EnumeratorExtensions::StartCoroutine(
        ReportPerformanceRoutine(qualitySetting, initialFps, finalFps));
}

Engine::Routine KorGmLiveTune::ReportPerformanceRoutine(int qualitySetting, int initialFps,
                                                        int finalFps) {
    // The numbers go in as parameters because a coroutine copies those into its frame; captures
    // would stay in the lambda object, which may be gone when the routine resumes.
    return KorvexCoroutine::WithKind(
        KORVEX_ROUTINE_KIND(KorGmLiveTune),
        [](int q, int initial, int final) -> Engine::Routine {
            const KorvexLog::KorLog& log = KorGm::LiveTune()->Log;
            if (!KorGm::IsInitialized()) {
                log.Error("KorGm is NOT Initialized yet!");
                co_return;
            }
            const KorGmConfig& config = *KorGm::Config();
            log.Debug("PerformanceReport:\nplayerId:" + std::to_string(KorGm::PlayerId()) +
                      "\ngameId: " + std::to_string(config.GameId) + "\nqualitySetting: " +
                      std::to_string(q) + "\ninitialFps: " + std::to_string(initial) +
                      "\nfinalFps: " + std::to_string(final));
            Engine::HttpForm form = KorGm::CreateRequest();
            form.AddField("deviceModel", config.DeviceModel);
            form.AddField("deviceOs", config.DeviceOs);
            form.AddField("qualitySetting", std::to_string(q));
            form.AddField("initialFps", std::to_string(initial));
            form.AddField("finalFps", std::to_string(final));
            const auto request = KorGmWebRequest::Post(KorGm::KorGmTrackerUrl() + "/performance",
                                                       std::move(form), 0);
            co_yield request->Completion();
            // A request that got no reply has status 0 and ends here too; the report is not sent
            // again.
            if (request->ResponseCode() != 200) {
                KorGm::LiveTune()->Log.Error("Performance report REJECTED! responseCode: " +
                                             std::to_string(request->ResponseCode()) +
                                             " errorCode: " + request->Text());
                co_return;
            }
            Engine::Value result;
            if (KorGmHelper::GetServerResult(request->Text(), result))
                KorGm::LiveTune()->Log.Info("Performance report is sent!");
        },
        qualitySetting, initialFps, finalFps);
}

}  // namespace KorvexGM
