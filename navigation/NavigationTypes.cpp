#include "navigation/NavigationTypes.h"

#include "navigation/Nav.h"
#include "navigation/managers/BlackenManager.h"

namespace KorvexNavigation {

void RegisterNavigationTypes() {
    PanelView::RegisterType();
    OverlayView::RegisterType();
    PanelManager::RegisterType();
    PopupManager::RegisterType();
    OverlayManager::RegisterType();
    BlackenManager::RegisterType();
    Nav::RegisterType();
}

}  // namespace KorvexNavigation
