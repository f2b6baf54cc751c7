/*
 * Keeps the bullet count and its slot icons in step: SetActive refills both, and DecreaseAmmo
 * takes one from each.
 */
#include "game/combat/MagazineController.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"

namespace Game::Scripts::Controllers {

using Engine::Image;
using Engine::Transform;

namespace {

// Gives null for a slot without children, so callers skip it.
Image* SlotIcon(Transform& slot) {
    if (slot.childCount() == 0) return nullptr;
    return slot.GetChild(0)->gameObject().GetComponent<Image>();
}

}  // namespace

void MagazineController::Awake() {
    _instance = this;
    if (transform().childCount() > 0) _magazine = &transform().GetChild(0)->gameObject();
}

void MagazineController::SetActive(bool state) {
    // The count refills even when the icons are being hidden or there is no magazine object.
    RemainingBullets = 3;
    if (!_magazine) return;
    _magazine->SetActive(state);
    for (Transform* slot : _magazine->transform().children()) {
        if (Image* icon = SlotIcon(*slot)) icon->SetEnabled(true);
    }
}

void MagazineController::DecreaseAmmo() {
    if (RemainingBullets <= 0) return;
    // Slots count from 0: with 3 bullets left, slot 2 loses its icon and the count becomes 2.
    if (_magazine && RemainingBullets <= _magazine->transform().childCount()) {
        if (Image* icon = SlotIcon(*_magazine->transform().GetChild(RemainingBullets - 1))) {
            icon->SetEnabled(false);
        }
    }
    --RemainingBullets;
}

}  // namespace Game::Scripts::Controllers
