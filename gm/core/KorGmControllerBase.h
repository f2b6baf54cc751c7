#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/core/ComponentTypes.h"
#include "engine/core/Event.h"
#include "foundation/log/KorLog.h"
#include "foundation/singleton/SingletonBehaviour.h"
#include "gm/core/Models/KorGmGameSettings.h"
#include "gm/core/RemoteSettings/RemoteVariable.h"

namespace KorvexGM {

class KorGmLiveTune;

// The scene component that brings the GM client up: placed once in the first scene, kept
// across scene loads. It constructs the facade when it wakes, starts initialization at its
// first frame, and counts as initialized once the remote settings are usable (from the
// service, the cache or the defaults), so the game starts without the service. It forwards
// pause, focus and quit (not in the first frame), checks the minimum client version and
// turns live tune's quality setting into a resolution. Its static state and events belong to
// the current world.
//
// The game id and secret key come from KorGm::HostConfig(), never from a data file.
class KorGmControllerBase : public KorvexUtils::SingletonBehaviour<KorGmControllerBase> {
public:
    static Engine::Event<>& Initialized();
    static Engine::Event<bool>& PauseStateChanged();
    static Engine::Event<bool>& FocusStateChanged();
    static Engine::Event<>& ApplicationQuit();
    static Engine::Event<>& UpdateRequired();
    static Engine::Event<int, int>& ResolutionChanged();

    static bool IsInitialized();
    static void SetIsInitialized(bool value);
    // Runs the action now when initialized, else once when that happens.
    static void DoAfterInitialized(std::function<void()> action);

    // Nothing while the GM client is not initialized.
    std::optional<bool> IsUpdateRequired();

    KorvexLog::KorLog Log{"KorGmControllerBase", KorvexLog::DebugLevels::Debug};
    RemoteSettings::RemoteBool IdfaAuthenticationOnInitialize{"idfaAuthenticationOnInitialize",
                                                              true};

    // Data files set "_gameSettings": {"AppStoreId": "...", "PersistentProgressEnabled": true}.
    template <class T>
    static void RegisterSettings(Engine::ComponentTypeBuilder<T> type) {
        type.Custom("_gameSettings", [](T& c, const Engine::Value& v, const Engine::BuildContext&) {
            return c.ReadGameSettings(v);
        });
    }
    Engine::SettingError ReadGameSettings(const Engine::Value& value);

protected:
    void OnAwake() override;
    void Start() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool hasFocus) override;
    void OnApplicationQuit() override;
    virtual void OnQualitySettingsApplied(int qualitySetting);
    // The name the logger takes when the object wakes.
    virtual std::string ClassName() const { return "KorGmControllerBase"; }

    int32_t _gameId = 0;
    std::string _secretKey;
    Models::GameSettings _gameSettings;
    bool _firstFrame = true;

private:
    void Initialize();
    void AfterStart();
    void CheckClientVersion();

    KorGmLiveTune* _liveTune = nullptr;
    Engine::ScopedConnection _qualitySettingsApplied;
};

}  // namespace KorvexGM
