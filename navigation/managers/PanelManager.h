#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Object.h"
#include "navigation/managers/ContentManagerBase.h"
#include "navigation/views/PanelView.h"

namespace KorvexNavigation {

// Shows the full-screen panels, one at a time; panels close synchronously.
class PanelManager : public ContentManagerBase {
public:
    // The panel that closed last.
    Engine::Ref<PanelView> PreviousPanelView;

    PanelView* ActivePanelView() const { return dynamic_cast<PanelView*>(ActiveView()); }

    ContentBase* Open(const std::string& contentType);
    // Refused while a panel is active (use ChangePanel). Null also when the panel reported
    // the open closed before it returned.
    virtual ContentBase* Open(std::shared_ptr<Models::PanelParams> panelParams);
    // Closes the active panel and opens this one after the next physics step (at once when
    // none is active); nothing happens when it is the active one already.
    void ChangePanel(const std::string& contentType);
    void ChangePanel(std::shared_ptr<Models::PanelParams> panelParams);
    // Throws std::invalid_argument when the content type has no definition; null when the
    // definition is not a panel.
    PanelView* GetPanelView(const std::string& contentType) const;

    void Close() override;
    void ContentClosed(bool isSuccess) override;

    static void RegisterSettings(Engine::ComponentTypeBuilder<PanelManager> type);

protected:
    bool AcceptsView(const ContentBase& view) const override;
    const char* ViewKindName() const override { return "PanelView"; }

    KorvexLog::KorLog Log{"PanelManager", KorvexLog::DebugLevels::Info};

private:
    // Counts the opens, so that Close can tell whether the panel was opened again meanwhile.
    uint64_t _opens = 0;
};

}  // namespace KorvexNavigation
