#include "navigation/views/PopupView.h"

#include "engine/core/ComponentTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/RecordSettings.h"
#include "engine/ui/Button.h"
#include "navigation/Nav.h"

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
    ContentBase::Close();
    OnClosed();
}

void PopupView::CloseButtonClicked() {
    Engine::Button* button = CloseButton.get();
    if (!button || !button->gameObject().activeSelf()) return;
    if (PopupManager* popups = Nav::Popup()) popups->Close();
}

void PopupView::OpeningAnimation() {
    transform().SetLocalScale({0.3f, 0.3f, 0.3f});
}

void PopupView::ClosingAnimation() {}

void PopupView::CleanCloseCallback() {
    CloseCallback = nullptr;
}

void PopupView::SetCloseButtonVisibility(bool willBeOpened) {
    Engine::Button* button = CloseButton.get();
    if (!button) return;
    for (auto& element : _closeButtonElements) {
        if (Engine::GameObject* o = element.get()) o->SetActive(willBeOpened);
    }
    button->gameObject().SetActive(willBeOpened);
    // Removed first, so that showing the button twice still leaves one listener.
    button->onClick.Remove(this, &PopupView::CloseButtonClicked);
    if (willBeOpened) button->onClick.Add(this, &PopupView::CloseButtonClicked);
}

void PopupView::OnDestroy() {
    if (Engine::Button* button = CloseButton.get()) {
        button->onClick.Remove(this, &PopupView::CloseButtonClicked);
    }
}

}  // namespace KorvexNavigation
