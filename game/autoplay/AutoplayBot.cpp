/*
 * Plays the running game by queueing pointer events, as a small state machine advanced once per
 * frame by BeforeFrame. Watching looks for a game-over button to press or a character ready to
 * aim, and fills a queue of touches. Touching then sends that queue at one event per frame. After
 * a shot the bot waits for the bullet to appear, for it to be gone and for the character to move
 * on, then goes back to Watching; after a button press it goes back directly. The solver's
 * headings are looked up by level name and shot number.
 */
#include "game/autoplay/AutoplayBot.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "game/autoplay/LevelRun.h"
#include "game/combat/BulletController.h"
#include "game/combat/EnemyBehaviour.h"
#include "game/combat/InputController.h"
#include "game/combat/PlayerBehaviour.h"
#include "game/flow/InGameController.h"
#include "game/flow/LevelBehaviour.h"
#include "game/model/Shop.h"
#include "game/screens/GameOverPanel.h"
#include "navigation/Nav.h"

namespace Game::Autoplay {

using Scripts::Behaviours::EnemyBehaviour;
using Scripts::Behaviours::LevelBehaviour;
using Scripts::Behaviours::PlayerBehaviour;
using Scripts::Controllers::BulletController;
using Scripts::Controllers::InGameController;
using Scripts::Controllers::InputController;
using Scripts::Views::Panels::GameOverPanel;

namespace {

constexpr float kFrame = 1.0f / 60;
// How long the bot looks at a game-over panel before it presses its button.
constexpr int kPanelReadFrames = 45;

// Rounds to the nearest whole frame, as the bot counts calls and not time: 0.5 seconds gives 30
// frames, 1.1 seconds gives 66.
int Frames(float seconds) {
    return static_cast<int>(seconds / kFrame + 0.5f);
}

// Asks the event system what lies on top at the point where the swipe will start, so a panel
// covering the centre of the screen holds the bot back.
bool TouchReachesGame() {
    Engine::GameObject* hit = Engine::EventSystem::current().RaycastTopmost(ScreenCentre());
    return hit && hit->GetComponent<InputController>();
}

bool ShotInFlight() {
    BulletController* bullets = BulletController::Instance();
    return bullets && !bullets->ActiveBullets.empty();
}

}  // namespace

Solutions SolveLevels(const std::vector<std::string>& names) {
    Solutions solutions;
    for (const std::string& name : names) {
        // A name listed twice is solved once, since the search is costly.
        if (solutions.count(name)) continue;
        if (std::optional<Solution> s = SolveLevel(name)) solutions[name] = *s;
    }
    return solutions;
}

AutoplayBot::AutoplayBot(Solutions solutions) : _solutions(std::move(solutions)) {}

void AutoplayBot::BeforeFrame() {
    LevelBehaviour* level = LevelBehaviour::Instance();
    // A new level instance, a retry of the same level included, starts again from the first solved
    // heading and must prove itself ready anew.
    if (level != _level.get()) {
        _level = level;
        _shot = 0;
        _readyFrames = 0;
    }
    switch (_phase) {
        case Phase::Watching:
            Watch();
            break;
        case Phase::Touching: {
            // One event per frame lets the game handle the press, the moves and the release in
            // separate frames, as it would a finger's.
            Touch t = _touches.front();
            _touches.pop_front();
            if (t.kind == Touch::Down) Engine::Input::QueuePointerDown(t.at);
            if (t.kind == Touch::Move) Engine::Input::QueuePointerMove(t.at);
            if (t.kind == Touch::Up) Engine::Input::QueuePointerUp(t.at);
            if (_touches.empty()) {
                // StartShot stores a count of zero or more here and a button press stores -1, so
                // the sign tells which kind of touch has just ended.
                _phase = _runTriggersBefore >= 0 ? Phase::ShotLeaving : Phase::Watching;
                _waitFrames = 0;
            }
            break;
        }
        // The half-second limit (30 frames) keeps the bot from hanging here when no bullet
        // appears.
        case Phase::ShotLeaving:
            // The bullet leaves at the firing frame of the firing clip.
            if (ShotInFlight() || ++_waitFrames > Frames(0.5f)) {
                _phase = Phase::ShotFlying;
                _waitFrames = 0;
            }
            break;
        case Phase::ShotFlying:
            // Ends when no bullet is left, or after 600 frames at the latest. The wait of 66
            // frames applies if more run triggers are dead than before the touch; otherwise
            // Settling ends on its next frame.
            if (!ShotInFlight() || ++_waitFrames > Frames(10)) {
                // A run trigger's death sends the character on after a second's pause.
                _waitFrames = DeadRunTriggers() > _runTriggersBefore ? Frames(1.1f) : 0;
                _phase = Phase::Settling;
            }
            break;
        case Phase::Settling:
            if (--_waitFrames <= 0) {
                _phase = Phase::Watching;
                _readyFrames = 0;
            }
            break;
    }
}

// The game-over panel comes first: while PressGameOverButton returns true, no shot is considered.
// A finished level yields no player, which also resets the ready count.
void AutoplayBot::Watch() {
    if (PressGameOverButton()) return;
    LevelBehaviour* level = _level.get();
    PlayerBehaviour* player = level && !level->Finished
                                  ? level->gameObject().GetComponentInChildren<PlayerBehaviour>()
                                  : nullptr;
    // The path tween starts at the first tween update after the character starts, so input
    // counts as available once it has stayed so for a few frames; and a touch must reach the
    // game, not a cover or a panel above it.
    _readyFrames = player && player->InputAvailable() && TouchReachesGame() ? _readyFrames + 1 : 0;
    // The sixth ready frame in a row acts; a single frame that fails the test starts the count
    // over.
    if (_readyFrames < 6) return;
    if (Bought) BuyCheapest();
    StartShot();
}

// Picks among items not yet owned that the balance covers; of equal prices the first in the
// catalogue wins. The callback runs after a purchase that succeeded, and nothing happens when no
// item qualifies.
void AutoplayBot::BuyCheapest() {
    Scripts::Models::Shop shop = Scripts::Models::Shop::Shipped();
    const Scripts::Models::ShopItem* cheapest = nullptr;
    for (const Scripts::Models::ShopItem& item : shop.Catalogue().Items()) {
        if (shop.Owns(item) || !shop.CanAfford(item)) continue;
        if (!cheapest || item.price < cheapest->price) cheapest = &item;
    }
    if (cheapest && shop.Buy(*cheapest) == Scripts::Models::PurchaseResult::Bought) {
        Bought(*cheapest);
    }
}

// Called from Watch once level and player are known to exist, hence no null checks. An unsolved
// level, or more shots than the solution holds, leaves the heading at 0, straight ahead.
void AutoplayBot::StartShot() {
    LevelBehaviour* level = _level.get();
    PlayerBehaviour* player = level->gameObject().GetComponentInChildren<PlayerBehaviour>();
    float heading = 0;
    if (InGameController* run = InGameController::Instance()) {
        auto it = _solutions.find(run->CurrentLevelName());
        if (it != _solutions.end() && _shot < it->second.size()) heading = it->second[_shot];
    }
    ++_shot;
    // The swipe covers the difference between the wanted heading and the present aim, turned from
    // degrees into input units and then into pixels. With the aim at 10 and a heading of 30, it is
    // worth 20 degrees.
    float dx = (heading - AimHeading(player)) / PlayerBehaviour::DegreesPerUnit *
               InputController::PixelsPerUnit();
    Engine::Vector2 at = ScreenCentre();
    _touches.push_back({Touch::Down, at});
    for (float x : SwipeMoves(dx))
        _touches.push_back({Touch::Move, {at.x + x, at.y}});
    _touches.push_back({Touch::Up, {at.x + dx, at.y}});
    // Taken before the touches are sent, so that a death caused by this shot shows up as an
    // increase.
    _runTriggersBefore = DeadRunTriggers();
    _phase = Phase::Touching;
}

bool AutoplayBot::PressGameOverButton() {
    KorvexNavigation::PanelManager* panels = KorvexNavigation::Nav::Panel();
    auto* panel = panels ? dynamic_cast<GameOverPanel*>(panels->ActiveView()) : nullptr;
    // A record whose button was already pressed is skipped, which prevents a second press while
    // the panel is still up. The weak pointer remembers the record without keeping it alive.
    if (!panel || !panel->Params() || panel->Params() == _pressedFor.lock()) return false;
    Engine::Button* button =
        panel->Params()->IsSuccess ? panel->ClaimButton() : panel->RetryButton();
    if (!button || !button->interactable() || !button->gameObject().activeInHierarchy()) {
        return false;
    }
    // A player's look at the panel once it has come in, before the press.
    if (++_panelFrames < kPanelReadFrames) return true;
    _panelFrames = 0;
    _pressedFor = panel->Params();
    Engine::Rect r = Engine::RectTransform::Of(button->gameObject()).screenRect();
    Engine::Vector2 centre{r.x + r.width / 2, r.y + r.height / 2};
    _touches.push_back({Touch::Down, centre});
    _touches.push_back({Touch::Up, centre});
    _runTriggersBefore = -1;  // no shot to follow
    _phase = Phase::Touching;
    return true;
}

int AutoplayBot::DeadRunTriggers() const {
    LevelBehaviour* level = _level.get();
    int dead = 0;
    if (!level) return dead;
    for (EnemyBehaviour* e : level->gameObject().GetComponentsInChildren<EnemyBehaviour>()) {
        dead += e->IsDead && e->IsRunTrigger;
    }
    return dead;
}

}  // namespace Game::Autoplay
