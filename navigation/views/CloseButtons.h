#pragma once

#include <vector>

#include "engine/core/Connection.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"

// The close button that popups and overlays share: shown and hidden with its decorations,
// its click going to the view's CloseButtonClicked.
namespace KorvexNavigation::CloseButtons {

// True when the view has a close button whose own object is active.
inline bool IsShowing(const Engine::Ref<Engine::Button>& button) {
    return button && button->gameObject().activeSelf();
}

// Sets the button and its decorations active or inactive and connects the view's listener
// in `clicked` or disconnects it; nothing without a button. Showing the button twice still
// leaves one listener.
template <class View>
void SetVisibility(View& view, Engine::Button* button,
                   const std::vector<Engine::Ref<Engine::GameObject>>& elements, bool willBeOpened,
                   Engine::ScopedConnection& clicked) {
    if (!button) return;
    for (const auto& element : elements) {
        if (Engine::GameObject* o = element.get()) o->SetActive(willBeOpened);
    }
    button->gameObject().SetActive(willBeOpened);
    clicked.Disconnect();
    if (willBeOpened) clicked = button->onClick.Connect(&view, &View::CloseButtonClicked);
}

}  // namespace KorvexNavigation::CloseButtons
