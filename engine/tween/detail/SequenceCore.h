#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/tween/detail/TweenCore.h"

namespace Engine::TweenDetail {

// A timeline of nested tweens and callbacks placed at times. Nested tweens play when the
// sequence's time reaches them and are rewound, latest first, when it restarts.
class SequenceCore : public TweenCore {
public:
    SequenceCore() { ease = Ease::Linear; }

    // Each returns an error text, or empty when the item was added.
    std::string Insert(double at, const std::shared_ptr<TweenCore>& tween);
    std::string Append(const std::shared_ptr<TweenCore>& tween) { return Insert(duration, tween); }
    std::string Join(const std::shared_ptr<TweenCore>& tween) { return Insert(_lastStart, tween); }
    std::string AppendInterval(double seconds);
    std::string InsertCallback(double at, std::function<void()> callback);

protected:
    void Render(double position) override;
    void Rewind() override;
    void OnKilled(bool silently) override;

private:
    struct Entry {
        double at = 0;
        std::shared_ptr<TweenCore> tween;  // or a callback
        std::function<void()> callback;
        bool fired = false;
    };
    std::string CheckOpen() const;

    std::vector<Entry> _entries;  // in the order added
    double _lastStart = 0;        // where the last tween went, for Join
    double _time = 0;             // the sequence time rendered last
};

}  // namespace Engine::TweenDetail
