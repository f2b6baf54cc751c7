/*
 * Binds the component names used in data files to their classes; the strings are what data refers
 * to, so changing one breaks data that uses the old name.
 */
#include "navigation/NavigationTypes.h"

#include "engine/core/ComponentTypes.h"
#include "navigation/Nav.h"
#include "navigation/managers/BlackenManager.h"

namespace KorvexNavigation {

void RegisterNavigationTypes() {
    using Engine::RegisterComponent;
    RegisterComponent<PanelView>("PanelView");
    RegisterComponent<OverlayView>("OverlayView");
    RegisterComponent<PanelManager>("PanelManager");
    RegisterComponent<PopupManager>("PopupManager");
    RegisterComponent<OverlayManager>("OverlayManager");
    RegisterComponent<BlackenManager>("BlackenManager");
    RegisterComponent<Nav>("Nav");
}

}  // namespace KorvexNavigation
