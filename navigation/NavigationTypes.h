#pragma once

namespace KorvexNavigation {

// Registers the navigation components for data files: Nav, the panel, popup, overlay and
// blacken managers, and the plain PanelView and OverlayView. Calling it again changes
// nothing.
void RegisterNavigationTypes();

}  // namespace KorvexNavigation
