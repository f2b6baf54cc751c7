#pragma once

#include <memory>

#include "engine/core/ComponentTypes.h"
#include "engine/core/Connection.h"
#include "game/model/GameContentTypes.h"
#include "navigation/views/IBackKeyHandler.h"
#include "navigation/views/PanelView.h"

namespace Engine {
class Button;
class Text;
}  // namespace Engine
namespace Game::Scripts::Controllers {
class MagazineController;
}

namespace Game::Scripts::Views::Panels {

// The panel shown while a level is played: "LEVEL " and the level number, the magazine, and
// the pause button; the back key pauses too.
class InGamePanel : public KorvexNavigation::PanelView, public KorvexNavigation::IBackKeyHandler {
public:
    // The name data files give the component and the content type its manager opens it by.
    static constexpr const char* TypeName = Models::GameContentTypes::InGamePanel;

    using PanelView::Open;
    void Open(std::shared_ptr<KorvexNavigation::Models::PanelParams> panelParams) override;
    void Close() override;

    // The level label read once, and the magazine refilled and shown.
    void InitializeElements();
    void DisposeElements();

    // Opens the pause menu while a level is in play.
    void PauseClicked();
    bool HandleBackKey() override;

    void Awake() override;

    static void RegisterSettings(Engine::ComponentTypeBuilder<InGamePanel> type);

private:
    Engine::Text* _levelText = nullptr;
    Controllers::MagazineController* _magazine = nullptr;
    Engine::Button* _pauseButton = nullptr;
    Engine::ScopedConnection _pause;
};

// The panel that covers the screen from start-up until the first level is ready.
class LoadingPanel : public KorvexNavigation::PanelView {
public:
    // The name data files give the component and the content type its manager opens it by.
    static constexpr const char* TypeName = Models::GameContentTypes::LoadingPanel;
    static void RegisterSettings(Engine::ComponentTypeBuilder<LoadingPanel> type);

    using PanelView::Open;
    void Open(std::shared_ptr<KorvexNavigation::Models::PanelParams> panelParams) override;
    void Close() override;
};

}  // namespace Game::Scripts::Views::Panels
