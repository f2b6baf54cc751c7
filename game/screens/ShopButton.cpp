/*
 * Checks each frame whether a shop-opening button may take presses, and repaints its face when the
 * answer changes. Awake keeps the face's colour and connects the clicks; OnEnable clears the spent
 * flag and settles the look at once.
 */
#include "game/screens/ShopButton.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "game/combat/PlayerBehaviour.h"
#include "game/flow/LevelBehaviour.h"
#include "game/screens/ShopPopup.h"

namespace Game::Scripts::Views {

namespace {

bool AimingPossible() {
    Behaviours::LevelBehaviour* level = Behaviours::LevelBehaviour::Instance();
    if (!level || level->Finished) return false;
    auto* player = level->gameObject().GetComponentInChildren<Behaviours::PlayerBehaviour>();
    return player && player->InputAvailable();
}

}  // namespace

void ShopButton::RegisterSettings(Engine::ComponentTypeBuilder<ShopButton> type) {
    type.Field("_face", &ShopButton::_face)
        .Field("_whileAiming", &ShopButton::_whileAiming)
        .Field("_until", &ShopButton::_until);
}

void ShopButton::Awake() {
    _button = gameObject().GetComponent<Engine::Button>();
    if (_face) _faceColor = _face->color();
    if (_button) _clicked = _button->onClick.Connect(this, &ShopButton::Pressed);
    for (Engine::Button* other : _until) {
        // Spent lasts until the next OnEnable, so a press on one of these shuts the shop button
        // for as long as the panel stays enabled.
        if (other) _untilClicked.emplace_back(other->onClick.Connect([this] { _spent = true; }));
    }
}

void ShopButton::OnEnable() {
    _spent = false;
    Update();
}

void ShopButton::OnDestroy() {
    _clicked.Disconnect();
    _untilClicked.clear();
}

bool ShopButton::Available() const {
    return !_spent && (!_whileAiming || AimingPossible());
}

void ShopButton::Update() {
    if (!_button) return;
    const bool available = Available();
    // The button's own flag is the remembered state, so the face is recoloured only on a change.
    if (available == _button->interactable()) return;
    _button->SetInteractable(available);
    if (_face) _face->SetColor(available ? _faceColor : Engine::Color(0.5f, 0.5f, 0.53f, 1));
}

void ShopButton::Pressed() {
    // Asked again, since an `_until` press may have come after the last Update.
    if (Available()) ShopPopup::OpenShop();
}

}  // namespace Game::Scripts::Views
