#pragma once

#include <memory>
#include <vector>

#include "engine/core/Connection.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "navigation/views/ContentBase.h"

namespace KorvexNavigation {

// A full-screen layer above panels and popups; it opens and closes, reporting both, within
// one call.
class OverlayView : public ContentBase {
public:
    Engine::Ref<Engine::Button> CloseButton;
    std::vector<Engine::Ref<Engine::GameObject>> _closeButtonElements;

    // Keeps the record, opens, reports opened and shows the close button.
    void OpenOverlay(std::shared_ptr<Models::OverlayParams> overlayParams);
    // Close.
    void CloseOverlay();

    using ContentBase::Open;
    virtual void Open(std::shared_ptr<Models::OverlayParams> overlayParams);
    // Asks the overlay manager to close the active overlay, when the close button is showing.
    virtual void CloseButtonClicked();
    virtual void SetCloseButtonVisibility(bool willBeOpened);

    // Hides the close button, deactivates and reports closed.
    void Close() override;

    // The settings of every overlay and of every view.
    static void RegisterSettings(Engine::ComponentTypeBuilder<OverlayView> type);

protected:
    // The parameters of the current open.
    const std::shared_ptr<Models::OverlayParams>& OverlayParams() const { return _overlayParams; }

private:
    std::shared_ptr<Models::OverlayParams> _overlayParams;
    Engine::ScopedConnection _closeClicked;
};

}  // namespace KorvexNavigation
