/*
 * Plays one level without a player: a LevelRun owns a world, starts the level in it and advances
 * it by fixed steps of a sixtieth of a second. A caller checks Loaded, then alternates
 * WaitUntilReady and Shoot, and calls Finish to let the result arrive through the Completed event.
 * The level, bullet and enemy controllers are reached through global instances, so runs should
 * follow one another and not overlap. ScreenCentre, SwipeMoves and AimHeading also serve the bot
 * in the running game.
 */
#include "game/autoplay/LevelRun.h"

#include <cmath>

#include "engine/audio/Audio.h"
#include "engine/camera/IkChain.h"
#include "engine/core/Time.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Input.h"
#include "game/combat/BulletController.h"
#include "game/combat/EnemyBehaviour.h"
#include "game/combat/EnemyController.h"
#include "game/combat/InputController.h"
#include "game/combat/MagazineController.h"
#include "game/combat/PlayerBehaviour.h"
#include "game/flow/LevelBehaviour.h"
#include "game/flow/LevelStartup.h"

namespace Game::Autoplay {

using namespace Engine;
using Game::Scripts::Behaviours::EnemyBehaviour;
using Game::Scripts::Behaviours::LevelBehaviour;
using Game::Scripts::Behaviours::PlayerBehaviour;
using Game::Scripts::Controllers::BulletController;
using Game::Scripts::Controllers::EnemyController;
using Game::Scripts::Controllers::InputController;
using Game::Scripts::Controllers::MagazineController;

namespace {

constexpr float kFrame = 1.0f / 60;

bool ShotInFlight() {
    BulletController* bullets = BulletController::Instance();
    return bullets && !bullets->ActiveBullets.empty();
}

}  // namespace

Vector2 ScreenCentre() {
    return {Screen::Width() * 0.5f, Screen::Height() * 0.5f};
}

std::vector<float> SwipeMoves(float dx) {
    // With no distance to cover, the press and the release alone make the shot.
    if (dx == 0) return {};
    // The event system begins a drag 10 pixels out: go out past it, then to the end.
    float out = std::abs(dx) >= 20 ? dx : (dx > 0 ? dx + 40 : dx - 40);
    // A short swipe overshoots by 40 pixels and comes back: dx 5 gives moves to 45 and 5, dx -8
    // gives -48 and -8. From 20 pixels on, one move is enough, so 25 gives just 25.
    if (out == dx) return {dx};
    return {out, dx};
}

// Steps the world after each queued event so that press, moves and release are handled in separate
// frames.
void Swipe(World& world, float dx) {
    Vector2 at = ScreenCentre();
    Input::QueuePointerDown(at);
    world.Step(kFrame);
    for (float x : SwipeMoves(dx)) {
        Input::QueuePointerMove({at.x + x, at.y});
        world.Step(kFrame);
    }
    Input::QueuePointerUp({at.x + dx, at.y});
    world.Step(kFrame);
}

float AimHeading(const PlayerBehaviour* player) {
    Transform* aim =
        player && player->RotationPoint() ? player->RotationPoint()->target() : nullptr;
    if (!aim) return 0;
    // Brings the yaw into a signed range around straight ahead, so 350 becomes -10 and the swipe
    // takes the short way. A missing player, rotation point or target counts as heading 0.
    float yaw = aim->eulerAngles().y;
    return yaw > 180 ? yaw - 360 : yaw;
}

LevelRun::LevelRun(std::string_view level) : _world(std::make_unique<World>()) {
    // The pressed flag is static and outlives a world, so it is cleared here and again in the
    // destructor to keep one run's touch out of the next.
    InputController::IsPressed = false;
    Engine::Audio::SetSilentWorld(*_world, true);
    // Subscribed before the level starts, so a result raised during the start is caught too.
    _token = LevelBehaviour::Completed.Add([this](bool success) { _outcome = success; });
    _level = Scripts::Controllers::StartLevel(_world->scene(), level);
    if (_level) _player = _level->GetComponentInChildren<PlayerBehaviour>();
}

LevelRun::~LevelRun() {
    // The event is static and its handler captures this run, so the handler has to go before the
    // run does. The silent mark needs the world as well and is therefore lifted before the reset.
    LevelBehaviour::Completed.Remove(_token);
    Engine::Audio::SetSilentWorld(*_world, false);
    _world.reset();
    InputController::IsPressed = false;
}

bool LevelRun::WaitUntilReady() {
    if (!_player) return false;
    // The path tween starts playing at the first tween update after the character starts,
    // so input counts as available once it has stayed so for a few frames.
    int availableFrames = 0;
    // Gives up after 15 seconds of game time. The level is looked up afresh on each pass because
    // it may end or vanish while the world steps.
    for (float waited = 0; waited < 15; waited += kFrame) {
        LevelBehaviour* level = LevelBehaviour::Instance();
        if (!level || level->Finished) return false;
        availableFrames = _player->InputAvailable() ? availableFrames + 1 : 0;
        if (availableFrames >= 6) return true;
        _world->Step(kFrame);
    }
    return false;
}

// Needs a loaded level, and WaitUntilReady should have returned true, or the press may not start
// an aim. Dead run triggers are counted before and after to tell whether the character is about to
// move on.
void LevelRun::Shoot(float heading) {
    int runTriggersBefore = 0;
    for (EnemyBehaviour* e : _level->GetComponentsInChildren<EnemyBehaviour>()) {
        runTriggersBefore += e->IsDead && e->IsRunTrigger;
    }
    Swipe(*_world, (heading - AimHeading()) / PlayerBehaviour::DegreesPerUnit *
                       InputController::PixelsPerUnit());
    RunUntilNoBullets();
    int runTriggersAfter = 0;
    for (EnemyBehaviour* e : _level->GetComponentsInChildren<EnemyBehaviour>()) {
        runTriggersAfter += e->IsDead && e->IsRunTrigger;
    }
    // A run trigger's death sends the character on after a second's pause.
    if (runTriggersAfter > runTriggersBefore) _world->RunFor(1.1f);
}

// Waits in two stages, since no bullet exists yet right after the release: up to half a second for
// one to appear, then up to ten seconds for the last to go. If none appears, the second loop ends
// at once.
void LevelRun::RunUntilNoBullets() {
    // The bullet leaves at the firing frame of the firing clip.
    for (float t = 0; t < 0.5f && !ShotInFlight(); t += kFrame)
        _world->Step(kFrame);
    for (float t = 0; t < 10 && ShotInFlight(); t += kFrame)
        _world->Step(kFrame);
}

void LevelRun::Finish(float limit) {
    LevelBehaviour* level = LevelBehaviour::Instance();
    // An undecided level has no result to wait for, so this returns without stepping.
    if (!level || !level->Finished) return;
    for (float t = 0; t < limit && !_outcome; t += kFrame)
        _world->Step(kFrame);
}

// Sums over the enemy controller's list; without a controller the result is 0.
int LevelRun::RemainingHealth() const {
    int health = 0;
    if (EnemyController* enemies = EnemyController::Instance()) {
        for (EnemyBehaviour* e : enemies->EnemyList)
            health += e->Health();
    }
    return health;
}

float LevelRun::AimHeading() const {
    return Autoplay::AimHeading(_player);
}

}  // namespace Game::Autoplay
