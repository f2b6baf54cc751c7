/*
 * Gives popups their opening and closing steps and leaves the animations to derived classes.
 * OpenPopup and RestorePopup differ in whether new parameters are taken, and both end in
 * OpeningAnimation. Close ends in ClosingAnimation, which is empty here, so a derived popup has to
 * deactivate itself and call OnClosed there.
 */
#include "navigation/views/PopupView.h"

#include "engine/core/ComponentTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/RecordSettings.h"
#include "engine/ui/Button.h"
#include "navigation/Nav.h"
#include "navigation/views/CloseButtons.h"

namespace KorvexNavigation {

void PopupView::RegisterSettings(Engine::ComponentTypeBuilder<PopupView> type) {
    ContentBase::RegisterSettings(type.AsBase<ContentBase>());
    type.Field("CloseButton", &PopupView::CloseButton)
        .Field("_closeButtonElements", &PopupView::_closeButtonElements);
}

bool PopupView::OpenPopup(std::shared_ptr<Models::PopupParams> popupParams) {
    Open(std::move(popupParams));
    SetCloseButtonVisibility(false);
    OpeningAnimation();
    return true;
}

bool PopupView::RestorePopup(const std::any& info) {
    Restore(info);
    SetCloseButtonVisibility(false);
    OpeningAnimation();
    return true;
}

void PopupView::Restore(const std::any& /*info*/) {
    // Initialize is skipped on purpose: it would need parameters, and the earlier ones are still
    // stored in the view.
    InternalActivateContent();
}

void PopupView::Open(std::shared_ptr<Models::PopupParams> popupParams) {
    Initialize(std::move(popupParams));
    InternalActivateContent();
}

void PopupView::ClosePopup() {
    Close();
}

void PopupView::Close() {
    SetCloseButtonVisibility(false);
    ClosingAnimation();
}

void PopupView::ClosePopupNow() {
    SetCloseButtonVisibility(false);
    // The qualified call bypasses the virtual Close, which would start the closing animation
    // instead of deactivating at once.
    ContentBase::Close();
    OnClosed();
}

void PopupView::CloseButtonClicked() {
    if (!CloseButtons::IsShowing(CloseButton)) return;
    if (PopupManager* popups = Nav::Popup()) popups->Close();
}

void PopupView::OpeningAnimation() {
    transform().SetLocalScale({0.3f, 0.3f, 0.3f});
}

void PopupView::ClosingAnimation() {}

void PopupView::CleanCloseCallback() {
    // A later OnClosed still raises Closed but calls nobody. The callback returns with the next
    // Initialize, not with Restore.
    CloseCallback = nullptr;
}

void PopupView::SetCloseButtonVisibility(bool willBeOpened) {
    CloseButtons::SetVisibility(*this, CloseButton.get(), _closeButtonElements, willBeOpened,
                                _closeClicked);
}

}  // namespace KorvexNavigation
