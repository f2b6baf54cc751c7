#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "navigation/managers/OverlayManager.h"
#include "navigation/managers/PanelManager.h"
#include "navigation/managers/PopupManager.h"

namespace KorvexNavigation {

// The base of Nav: references to the managers on the navigation object.
class VelNavigation : public Engine::Component {
public:
    Engine::Ref<KorvexNavigation::PanelManager> PanelManager;
    Engine::Ref<KorvexNavigation::PopupManager> PopupManager;
    Engine::Ref<KorvexNavigation::OverlayManager> OverlayManager;
};

// The one access point of the navigation framework: the three managers and the back key.
// The navigation object carries Nav and the three managers; Nav adds any that is missing.
class Nav : public VelNavigation {
public:
    // The cached manager, else the first active one in the scene (null when there is none).
    static KorvexNavigation::PanelManager* Panel();
    static KorvexNavigation::PopupManager* Popup();
    static KorvexNavigation::OverlayManager* Overlay();

    // The back key: the active popup, or with none the active panel, takes it alone when it
    // is an IBackKeyHandler that wants it. Otherwise it closes a popup that has a close
    // button, then goes back to the main menu (when there is one), or on the main menu quits
    // when pressed twice within a second.
    static void HandleEscapeButton();

    // Calls HandleEscapeButton when the back key (Escape) goes down; off unless set.
    bool _listenToBackKey = false;

    void Awake() override;
    void Update() override;

    static void RegisterSettings(Engine::ComponentTypeBuilder<Nav> type);

private:
    // The shared state lives as long as the running world, which stands for the process.
    struct State;
    static State* CurrentState();
};

}  // namespace KorvexNavigation
