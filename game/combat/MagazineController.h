#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Game::Scripts::Controllers {

// The bullets left in the level (three a level), shown as icons: the first child holds one
// slot a bullet, and each slot's first child carries the icon image.
class MagazineController : public Engine::Component {
public:
    static MagazineController* Instance() { return _instance.get(); }

    int RemainingBullets = 3;

    // Refills the magazine and shows (or hides) its icons.
    void SetActive(bool state);
    // Spends one bullet, hiding the icon of the last full slot.
    void DecreaseAmmo();

    void Awake() override;

private:
    static inline Engine::Ref<MagazineController> _instance;
    Engine::GameObject* _magazine = nullptr;
};

}  // namespace Game::Scripts::Controllers
