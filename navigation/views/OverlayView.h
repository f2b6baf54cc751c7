#pragma once

#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/RecordSettings.h"
#include "engine/ui/Button.h"
#include "navigation/views/ContentBase.h"

namespace KorvexNavigation {

// A full-screen layer above panels and popups; it opens and closes, reporting both, within
// one call.
class OverlayView : public ContentBase {
public:
    // Registers the type and its settings for data files.
    static void RegisterType();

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

    void OnDestroy() override;

    // Adds the settings of every overlay (and of every view) to the registration of type T.
    template <class T>
    static void AddSettings(Engine::ComponentTypeBuilder<T>& type) {
        ContentBase::AddSettings(type);
        type.Field("CloseButton",
                   static_cast<Engine::Ref<Engine::Button> T::*>(&OverlayView::CloseButton))
            .Field("_closeButtonElements",
                   static_cast<std::vector<Engine::Ref<Engine::GameObject>> T::*>(
                       &OverlayView::_closeButtonElements));
    }

protected:
    // The parameters of the current open.
    const std::shared_ptr<Models::OverlayParams>& OverlayParams() const { return _overlayParams; }

private:
    std::shared_ptr<Models::OverlayParams> _overlayParams;
};

}  // namespace KorvexNavigation
