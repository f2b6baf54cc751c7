#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/ComponentTypes.h"
#include "engine/core/Connection.h"
#include "navigation/views/OverlayView.h"

namespace Engine {
class Button;
class Text;
}  // namespace Engine

namespace Game::Scripts::Views {

// The debug options page: the level number with buttons to lower and raise it, and a button
// that clears the stored preferences.
class DebugOptionsPage : public KorvexNavigation::OverlayView {
public:
    // The name data files give the component; its view object, and so its content type, is
    // named "DebugOptions".
    static constexpr const char* TypeName = "DebugOptionsPage";
    static constexpr const char* ContentType = "DebugOptions";

    using OverlayView::Open;
    void Open(std::shared_ptr<KorvexNavigation::Models::OverlayParams> overlayParams) override;

    void LevelDownClicked();
    void LevelUpClicked();
    void ClearPreferencesClicked();
    // What the page shows: "level 3".
    const std::string& Shown() const;

    void Awake() override;

    static void RegisterSettings(Engine::ComponentTypeBuilder<DebugOptionsPage> type);

private:
    void Refresh();

    Engine::Text* _levelText = nullptr;
    Engine::Button* _levelDownButton = nullptr;
    Engine::Button* _levelUpButton = nullptr;
    Engine::Button* _clearButton = nullptr;
    Engine::ScopedConnection _levelDown, _levelUp, _clear;
};

// Opens the debug options page when the D key goes down, and closes it on the next press.
class DebugOptionsKey : public Engine::Component {
public:
    void Update() override;
};

}  // namespace Game::Scripts::Views
