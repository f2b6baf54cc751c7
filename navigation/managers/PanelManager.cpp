#include "navigation/managers/PanelManager.h"

#include <stdexcept>

#include "engine/core/ComponentTypes.h"

namespace KorvexNavigation {

void PanelManager::RegisterSettings(Engine::ComponentTypeBuilder<PanelManager> type) {
    ContentManagerBase::RegisterSettings(type.AsBase<ContentManagerBase>());
}

ContentBase* PanelManager::Open(const std::string& contentType) {
    return Open(std::make_shared<Models::PanelParams>(contentType));
}

ContentBase* PanelManager::Open(std::shared_ptr<Models::PanelParams> panelParams) {
    if (PanelView* active = ActivePanelView()) {
        Log.Error(active->ContentType + " is ALREADY opened. Close it or use ChangePanel");
        return nullptr;
    }
    if (panelParams) Log.Debug("Opening Panel: " + panelParams->ContentType);
    auto* panel = dynamic_cast<PanelView*>(Initialize(panelParams));
    if (!panel) return nullptr;
    ++_opens;
    panel->OpenPanel(std::move(panelParams));
    // A panel that refused its record has reported the open closed already: it is not open.
    return ActiveView() == panel ? panel : nullptr;
}

void PanelManager::ChangePanel(const std::string& contentType) {
    ChangePanel(std::make_shared<Models::PanelParams>(contentType));
}

void PanelManager::ChangePanel(std::shared_ptr<Models::PanelParams> panelParams) {
    if (panelParams && CompareActiveContentType(panelParams->ContentType)) return;
    // Checked before the active panel closes, so that a bad request leaves it showing.
    if (!CanInitialize(panelParams.get())) return;
    Log.Debug("Changing Panel To: " + panelParams->ContentType);
    CloseAndDo([this, panelParams] { Open(panelParams); });
}

PanelView* PanelManager::GetPanelView(const std::string& contentType) const {
    for (const auto& [type, view] : Definitions()) {
        if (type == contentType) return dynamic_cast<PanelView*>(view.get());
    }
    throw std::invalid_argument("Content type " + contentType + " is not defined as a panel!");
}

void PanelManager::Close() {
    ContentManagerBase::Close();
    PanelView* panel = ActivePanelView();
    if (!panel) return;
    Log.Debug("Closing Panel: " + panel->ContentType);
    const uint64_t opens = _opens;
    panel->Close();
    // A panel whose own Close reported closed is done; its close callback may even have
    // opened it again, and that open must not be reported closed.
    if (_opens == opens && ActiveView() == panel) panel->OnClosed();
}

void PanelManager::ContentClosed(bool isSuccess) {
    if (PanelView* panel = ActivePanelView()) {
        PreviousPanelView = panel;
        Log.Debug("Panel Closed: " + panel->ContentType);
    }
    ContentManagerBase::ContentClosed(isSuccess);
}

bool PanelManager::AcceptsView(const ContentBase& view) const {
    return dynamic_cast<const PanelView*>(&view) != nullptr;
}

}  // namespace KorvexNavigation
