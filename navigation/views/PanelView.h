#pragma once

#include <memory>

#include "foundation/log/KorLog.h"
#include "navigation/views/ContentBase.h"

namespace KorvexNavigation {

class PanelManager;

// A full-screen view; the panel manager shows one at a time. A panel never reports itself
// opened unless a concrete panel calls OnOpened.
class PanelView : public ContentBase {
public:
    static void RegisterSettings(Engine::ComponentTypeBuilder<PanelView> type);
    using ContentBase::Open;
    // Initialize and InternalActivateContent.
    virtual void Open(std::shared_ptr<Models::PanelParams> panelParams);

    // Keeps the record, then Open(panelParams).
    void OpenPanel(std::shared_ptr<Models::PanelParams> panelParams);
    // Close, then OnClosed.
    void ClosePanel();
    // A shallow copy of the parameters of the current open.
    std::shared_ptr<Models::PanelParams> GetParameters() const;

protected:
    const std::shared_ptr<Models::PanelParams>& Parameters() const { return _panelParams; }

    static inline const KorvexLog::KorLog Log{"PanelView", KorvexLog::DebugLevels::Info};

private:
    friend class PanelManager;

    std::shared_ptr<Models::PanelParams> _panelParams;
};

}  // namespace KorvexNavigation
