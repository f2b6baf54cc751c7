#pragma once

#include <memory>
#include <string>

#include "engine/core/Object.h"
#include "navigation/managers/ContentManagerBase.h"
#include "navigation/views/OverlayView.h"

namespace KorvexNavigation {

// Shows overlays, one at a time, above panels and popups; each opens and closes within one
// call.
class OverlayManager : public ContentManagerBase {
public:
    // The overlay that closed last.
    Engine::Ref<OverlayView> PreviousOverlayView;

    OverlayView* ActiveOverlayView() const { return dynamic_cast<OverlayView*>(ActiveView()); }

    ContentBase* Open(const std::string& contentType);
    // Both forms are refused while another overlay is active.
    virtual ContentBase* Open(std::shared_ptr<Models::OverlayParams> overlayParams);
    // The registered view as an overlay; null, with an error, when there is none.
    OverlayView* GetOverlayView(const std::string& contentType) const;
    void CloseButtonClicked();

    void Close() override;
    void ContentClosed(bool isSuccess) override;

    static void RegisterSettings(Engine::ComponentTypeBuilder<OverlayManager> type);

protected:
    bool AcceptsView(const ContentBase& view) const override;
    const char* ViewKindName() const override { return "OverlayView"; }

    KorvexLog::KorLog Log{"OverlayManager", KorvexLog::DebugLevels::Info};

private:
    bool RefuseWhileActive(const std::string& contentType) const;
};

}  // namespace KorvexNavigation
