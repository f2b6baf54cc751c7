#pragma once

#include <any>
#include <memory>
#include <vector>

#include "engine/core/Connection.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "navigation/views/ContentBase.h"

namespace KorvexNavigation {

// A dialog shown by the popup manager. OpenPopup and RestorePopup leave it at 30 % scale
// with its close button hidden; a concrete popup's OpeningAnimation brings it to full size,
// shows the close button and calls OnOpened, and its ClosingAnimation deactivates it and
// calls OnClosed at its end. ClosePopupNow closes and reports at once.
class PopupView : public ContentBase {
public:
    // May be absent; its decorations are shown and hidden with it.
    Engine::Ref<Engine::Button> CloseButton;
    std::vector<Engine::Ref<Engine::GameObject>> _closeButtonElements;

    // Open, hide the close button, OpeningAnimation; true.
    virtual bool OpenPopup(std::shared_ptr<Models::PopupParams> popupParams);
    // Restore, hide the close button, OpeningAnimation; true.
    virtual bool RestorePopup(const std::any& info);
    // Activates the view again with the parameters and callbacks of its previous open;
    // concrete popups rebuild their state from `info`.
    virtual void Restore(const std::any& info);
    using ContentBase::Open;
    virtual void Open(std::shared_ptr<Models::PopupParams> popupParams);
    // The animated close.
    virtual void ClosePopup();
    // Hides the close button, deactivates and reports closed at once.
    virtual void ClosePopupNow();
    // Asks the popup manager to close the active popup, when the close button is showing.
    virtual void CloseButtonClicked();
    // Sets the view's scale to 0.3; concrete popups animate from there.
    virtual void OpeningAnimation();
    virtual void ClosingAnimation();

    // Hides the close button, then ClosingAnimation.
    void Close() override;

    void CleanCloseCallback();
    // Shows or hides the close button and its decorations and adds or removes its click
    // listener; does nothing without a close button.
    void SetCloseButtonVisibility(bool willBeOpened);

    // The settings of every popup and of every view.
    static void RegisterSettings(Engine::ComponentTypeBuilder<PopupView> type);

private:
    Engine::ScopedConnection _closeClicked;
};

}  // namespace KorvexNavigation
