#pragma once

namespace Game::Scripts::Controllers {

// The slow motion of a level's last kill: the time scale eases down, holds, and eases back to
// where it was, measured in real seconds so that the slowed game does not stretch it.
class SlowMotion {
public:
    static constexpr float kLowScale = 0.2f;
    static constexpr float kEaseDown = 0.08f;
    static constexpr float kHold = 0.45f;
    static constexpr float kEaseBack = 0.5f;
    static constexpr float kDuration = kEaseDown + kHold + kEaseBack;

    // The share of the normal time scale `seconds` of real time after the start: 1 before
    // and after, kLowScale in the hold.
    static float ScaleAt(float seconds);

    // Starts from the current time scale, which the end gives back.
    void Start();
    // Advances by a frame's real seconds and sets the time scale.
    void Advance(float realSeconds);
    // Gives the time scale back at once (a level destroyed mid-way).
    void Stop();
    bool running() const { return _running; }

private:
    bool _running = false;
    float _elapsed = 0;
    float _baseScale = 1;
};

}  // namespace Game::Scripts::Controllers
