/*
 * Opens a panel by keeping its typed parameters and activating it, and closes it by deactivating
 * it before reporting closed.
 */
#include "navigation/views/PanelView.h"

#include "engine/core/ComponentTypes.h"

namespace KorvexNavigation {

void PanelView::RegisterSettings(Engine::ComponentTypeBuilder<PanelView> type) {
    ContentBase::RegisterSettings(type.AsBase<ContentBase>());
}

void PanelView::Open(std::shared_ptr<Models::PanelParams> panelParams) {
    Initialize(std::move(panelParams));
    InternalActivateContent();
}

void PanelView::OpenPanel(std::shared_ptr<Models::PanelParams> panelParams) {
    _panelParams = panelParams;
    Open(std::move(panelParams));
}

void PanelView::ClosePanel() {
    Close();
    OnClosed();
}

std::shared_ptr<Models::PanelParams> PanelView::GetParameters() const {
    // Null before the first OpenPanel; a call of Open alone leaves _panelParams as it was.
    return _panelParams ? _panelParams->CreateShallowCopy() : nullptr;
}

}  // namespace KorvexNavigation
