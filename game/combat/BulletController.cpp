/*
 * Tracks the bullets in flight and completes the level as lost once none is left and the magazine
 * is empty.
 */
#include "game/combat/BulletController.h"

#include <algorithm>

#include "game/combat/MagazineController.h"
#include "game/model/RunningLevel.h"

namespace Game::Scripts::Controllers {

void BulletController::Activate(Behaviours::BulletBehaviour& bullet, bool state) {
    if (state) {
        ActiveBullets.push_back(&bullet);
    } else {
        std::erase(ActiveBullets, &bullet);
    }
    // Adding a bullet always returns here, so a defeat can follow only from a removal.
    if (!ActiveBullets.empty()) return;
    MagazineController* magazine = MagazineController::Instance();
    Models::RunningLevel* level = Models::RunningLevel::Current();
    if (magazine && level && magazine->RemainingBullets <= 0) level->Complete(false, 0);
}

}  // namespace Game::Scripts::Controllers
