#pragma once

#include <vector>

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

// Sets the button and its decorations active or inactive and adds or removes the view's
// listener; nothing without a button. Removed first, so that showing the button twice still
// leaves one listener.
template <class View>
void SetVisibility(View& view, Engine::Button* button,
                   const std::vector<Engine::Ref<Engine::GameObject>>& elements,
                   bool willBeOpened) {
    if (!button) return;
    for (const auto& element : elements) {
        if (Engine::GameObject* o = element.get()) o->SetActive(willBeOpened);
    }
    button->gameObject().SetActive(willBeOpened);
    button->onClick.Remove(&view, &View::CloseButtonClicked);
    if (willBeOpened) button->onClick.Add(&view, &View::CloseButtonClicked);
}

template <class View>
void StopListening(View& view, Engine::Button* button) {
    if (button) button->onClick.Remove(&view, &View::CloseButtonClicked);
}

}  // namespace KorvexNavigation::CloseButtons
