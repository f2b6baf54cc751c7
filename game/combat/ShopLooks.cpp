/*
 * Applies the shop's equipped items to the scene: the character follows later changes through
 * Shop::LookChanged, while a trail reads its item once, on waking.
 */
#include "game/combat/ShopLooks.h"

#include "engine/core/ComponentTypes.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/effects/Renderer.h"
#include "game/model/Shop.h"

namespace Game::Scripts::Behaviours {

using Models::Shop;
using Models::ShopItemKind;

void CharacterLook::RegisterSettings(Engine::ComponentTypeBuilder<CharacterLook> type) {
    type.Field("_parts", &CharacterLook::_parts);
}

void CharacterLook::Awake() {
    _changed = Shop::LookChanged.Connect(this, &CharacterLook::Apply);
    // The event reports only later changes, so the current look is applied by hand.
    Apply();
}

void CharacterLook::OnDestroy() {
    _changed.Disconnect();
}

void CharacterLook::Apply() {
    const Models::ShopItem* worn = Shop::Shipped().Equipped(ShopItemKind::CharacterColour);
    // With nothing equipped the materials keep their own colours.
    if (!worn) return;
    for (Engine::Renderer* part : _parts) {
        if (!part || !part->material()) continue;
        Engine::Color c = worn->color;
        // A part with alpha 0.4 stays at 0.4, whatever alpha the item's colour has.
        c.a = part->material()->color().a;
        part->material()->SetColor(c);
    }
}

void TrailLook::RegisterSettings(Engine::ComponentTypeBuilder<TrailLook> type) {
    type.Field("_trail", &TrailLook::_trail);
}

void TrailLook::Awake() {
    const Models::ShopItem* worn = Shop::Shipped().Equipped(ShopItemKind::BulletTrail);
    // Without a worn trail the emitter keeps its own settings.
    if (!worn || !_trail) return;
    _trail->main.startColor = worn->color;
    _trail->main.startSize = worn->size;
    _trail->main.startLifetime = worn->lifetime;
}

}  // namespace Game::Scripts::Behaviours
