#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Value.h"
#include "engine/routines/Routine.h"
#include "foundation/log/KorLog.h"
#include "gm/core/KorGmFpsSampler.h"
#include "gm/core/Models/KorGmGameSettings.h"
#include "gm/core/Models/LiveTuneSource.h"

namespace KorvexGM {

// Adapts the graphics load to the device through one quality setting, 1 (lowest) to 10:
// from the setting stored by an earlier run, from the service, or from two seconds of frame
// rate (the quick tune). Host games can refine it with TakeSnapshot and ApplyResult. The final
// setting is stored and reported to the service ("performance").
class KorGmLiveTune {
public:
    static constexpr int SampleRate = 10;
    static constexpr const char* QualitySettingKey = "qualitySetting";
    static constexpr const char* LiveTuneEnabledKey = "LiveTuneEnabled";

    Engine::Event<int> QualitySettingsApplied;
    bool IsTuningCompleted = false;
    Engine::Event<int, int, Models::LiveTuneSource> TuningCompleted;
    KorvexLog::KorLog Log{"KorGmLiveTune", KorvexLog::DebugLevels::Debug};

    // Starts once the GM client is initialized.
    KorGmLiveTune();
    KorGmLiveTune(const KorGmLiveTune&) = delete;
    KorGmLiveTune& operator=(const KorGmLiveTune&) = delete;

    bool IsLiveTuneEnabled();
    void SetIsLiveTuneEnabled(bool value);
    int InitialWidth() const { return _initialWidth; }
    int InitialHeight() const { return _initialHeight; }

    void QuickTune();
    void TakeSnapshot(int duration);
    void ApplyResult();
    void ReportPerformance(int qualitySetting, int initialFps, int finalFps);
    virtual void SetQualitySetting(int qualitySetting);
    virtual ~KorGmLiveTune();

    static int CalculateQualitySetting(float averageFps, int targetFps);

    // For inspection.
    int CurrentQualitySetting() const { return _currentQualitySetting; }
    int TargetFps() const { return _targetFps; }
    int InitialFps() const { return _initialFps; }
    Models::LiveTuneSource Source() const { return _source; }

private:
    void StartUp(const Engine::Value& parameters, const Models::KorGmGameSettings& settings);
    void LoadConfig();
    bool ApplyLocalConfig();
    bool ApplyRemoteConfig(const Engine::Value& parameters);
    void ApplyConfig(int q);
    bool CanBeTuned();
    void ApplyQualitySetting(int q);
    void SetFinalQualitySetting(int q);
    void RecordSample(int q, float averageFps);
    static Engine::Routine ReportPerformanceRoutine(int qualitySetting, int initialFps,
                                                    int finalFps);

    int _isLiveTuneEnabled = -1;
    bool _isLiveTuneEnabledFromGameSettings = false;
    Models::LiveTuneSource _source = Models::LiveTuneSource::None;
    int _receivedQualitySetting = 0;
    int _targetFps = 60;
    std::vector<std::pair<int, float>> _previousSamples;  // in insertion order
    KorGmFpsSampler _fpsSampler;
    int _initialWidth = 0;
    int _initialHeight = 0;
    int _initialFps = -1;
    float _fpsOnPreviousSnapshot = -1;
    float _fpsOnlastSnapshot = -1;
    bool _waitingForApplyResult = false;
    bool _isConfigApplied = false;
    int _previousQualitySetting = 10;
    int _currentQualitySetting = 10;
    int _minInitialFpsLimit = 20;
    // Callbacks scheduled elsewhere (start-up, the samplings) do nothing once the tuner has gone.
    std::shared_ptr<char> _alive = std::make_shared<char>();
    std::weak_ptr<char> Alive() const { return _alive; }
};

}  // namespace KorvexGM
