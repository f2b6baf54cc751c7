/*
 * Holds the top-level tweens of a world and moves them on each frame. A tween enters through Add,
 * is updated in AfterRoutines and leaves the list there once it is dead or nested in a sequence.
 * TopLevel hands out snapshots that share ownership, so walking one is unaffected by changes to
 * the list itself.
 */
#include "engine/tween/TweenSystem.h"

#include <algorithm>
#include <utility>

#include "engine/tween/detail/TweenCore.h"

namespace Engine {

namespace {

bool Dropped(const TweenDetail::TweenCore& t) {
    return !t.active || t.owner;
}

}  // namespace

TweenSystem::TweenSystem(World& world) : _time(world.time()) {}

TweenSystem::~TweenSystem() = default;

void TweenSystem::AfterRoutines() {
    const double scaled = _time.deltaTime;
    const double unscaled = _time.unscaledDeltaTime;
    // Tweens added from here on wait for the next frame; the list may grow meanwhile, so
    // it is walked by index.
    const size_t count = _tweens.size();
    bool anyDropped = false;
    for (size_t i = 0; i < count; ++i) {
        // The raw pointer survives a callback that adds tweens: the vector may reallocate, but the
        // tween it points to stays where it is.
        TweenDetail::TweenCore* t = _tweens[i].get();
        if (!Dropped(*t)) t->Update(t->independentUpdate ? unscaled : scaled);
        // Tested again after Update, which may have killed this tween. An earlier entry dropped by
        // a later tween's callback can go unnoticed here; the next frame skips and erases it.
        anyDropped = anyDropped || Dropped(*t);
    }
    if (anyDropped) std::erase_if(_tweens, [](const auto& t) { return Dropped(*t); });
}

void TweenSystem::Add(std::shared_ptr<TweenDetail::TweenCore> tween) {
    _tweens.push_back(std::move(tween));
}

TweenSystem::TweenList TweenSystem::TopLevel() {
    TweenList out;
    if (!_spareLists.empty()) {
        out = std::move(_spareLists.back());
        _spareLists.pop_back();
    }
    for (const auto& t : _tweens) {
        if (!Dropped(*t)) out.push_back(t);
    }
    return out;
}

void TweenSystem::Reuse(TweenList list) {
    list.clear();
    _spareLists.push_back(std::move(list));
}

size_t TweenSystem::TopLevelCount() const {
    return static_cast<size_t>(
        std::count_if(_tweens.begin(), _tweens.end(), [](const auto& t) { return !Dropped(*t); }));
}

}  // namespace Engine
