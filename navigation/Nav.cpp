/*
 * Gives static access to the panel, popup and overlay managers and turns the Escape key into a
 * step back. The cached references and the time of the last quit press sit in a system of the
 * current world, so callers need no Nav instance, and without a world the accessors return null.
 * Awake completes the managers on the object; Update polls the key and hands over to
 * HandleEscapeButton.
 */
#include "navigation/Nav.h"

#include "engine/core/ComponentTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/RecordSettings.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/platform/DateTime.h"
#include "engine/ui/Input.h"
#include "navigation/models/CommonContentTypes.h"
#include "navigation/views/IBackKeyHandler.h"

namespace KorvexNavigation {

struct Nav::State final : Engine::System {
    explicit State(Engine::World&) {}

    // The namespace is spelled out because Nav inherits members with the same names as these
    // classes, and lookup would find those first.
    Engine::Ref<KorvexNavigation::PanelManager> _panel;
    Engine::Ref<KorvexNavigation::PopupManager> _popup;
    Engine::Ref<KorvexNavigation::OverlayManager> _overlay;
    // The last back-key press on the main menu; the first press never counts as a repeat.
    Engine::DateTime _lastQuitRequested = Engine::DateTime::MinValue();
};

Nav::State* Nav::CurrentState() {
    Engine::World* world = Engine::World::CurrentOrNull();
    return world ? &world->GetSystem<State>() : nullptr;
}

namespace {

// A null argument means there is no world to search. A failed search leaves the reference null, so
// the next call searches again.
template <class M>
M* Find(Engine::Ref<M>* cached) {
    if (!cached) return nullptr;
    if (M* live = cached->get()) return live;
    *cached = Engine::World::Current().scene().FindObjectOfType<M>();
    return cached->get();
}

// The object gets its own manager even when the reference already points elsewhere; a reference
// that is already set is kept.
template <class M>
void Require(Engine::GameObject& object, Engine::Ref<M>& reference) {
    M* manager = object.GetComponent<M>();
    if (!manager) manager = &object.AddComponent<M>();
    if (!reference) reference = manager;
}

// A null view is allowed: dynamic_cast then gives null, which counts as not handled.
bool TakesBackKey(ContentBase* view) {
    auto* handler = dynamic_cast<IBackKeyHandler*>(view);
    return handler && handler->HandleBackKey();
}

bool Defines(const ContentManagerBase& manager, const std::string& contentType) {
    for (const auto& [type, view] : manager.Definitions()) {
        if (type == contentType && view) return true;
    }
    return false;
}

}  // namespace

void Nav::RegisterSettings(Engine::ComponentTypeBuilder<Nav> type) {
    type.Field("PanelManager",
               static_cast<Engine::Ref<KorvexNavigation::PanelManager> Nav::*>(&Nav::PanelManager))
        .Field("PopupManager",
               static_cast<Engine::Ref<KorvexNavigation::PopupManager> Nav::*>(&Nav::PopupManager))
        .Field("OverlayManager", static_cast<Engine::Ref<KorvexNavigation::OverlayManager> Nav::*>(
                                     &Nav::OverlayManager))
        .Field("_listenToBackKey", &Nav::_listenToBackKey);
}

PanelManager* Nav::Panel() {
    State* state = CurrentState();
    return Find(state ? &state->_panel : nullptr);
}

PopupManager* Nav::Popup() {
    State* state = CurrentState();
    return Find(state ? &state->_popup : nullptr);
}

OverlayManager* Nav::Overlay() {
    State* state = CurrentState();
    return Find(state ? &state->_overlay : nullptr);
}

void Nav::HandleEscapeButton() {
    KorvexNavigation::PopupManager* popups = Popup();
    PopupView* popup = popups ? popups->ActivePopupView() : nullptr;
    KorvexNavigation::PanelManager* panels = Panel();
    PanelView* panel = panels ? panels->ActivePanelView() : nullptr;
    if (TakesBackKey(popup) || (!popup && TakesBackKey(panel))) return;
    // Closing the popup does not end the press: the panel steps below still run.
    if (popup && popup->CloseButton) popups->Close();

    if (!panel) return;
    if (panel->ContentType != Models::CommonContentTypes::MainMenuPanel) {
        // A navigation without a main menu (a game whose screens follow its own cycle) has
        // nowhere to go back to.
        if (Defines(*panels, Models::CommonContentTypes::MainMenuPanel))
            panels->ChangePanel(Models::CommonContentTypes::MainMenuPanel);
        return;
    }
    const Engine::DateTime now = Engine::DateTime::UtcNow();
    // CurrentState is not null here, since a non-null panel can only have come from a world.
    Engine::DateTime& last = CurrentState()->_lastQuitRequested;
    // With presses at 0, 1500 and 2200 ms, the second comes 1500 ms after the first and is only
    // recorded; the third comes 700 ms after the second and quits.
    const double sinceLast = (now - last).TotalMilliseconds();
    // A clock that stepped back is no second press.
    if (sinceLast >= 0 && sinceLast < 1000) {
        Engine::Application::Quit();
    } else {
        last = now;
    }
}

void Nav::Awake() {
    Require(gameObject(), PanelManager);
    Require(gameObject(), PopupManager);
    Require(gameObject(), OverlayManager);
}

void Nav::Update() {
    if (_listenToBackKey && Engine::Input::GetKeyDown(Engine::KeyCode::Escape))
        HandleEscapeButton();
}

}  // namespace KorvexNavigation
