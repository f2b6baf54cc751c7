#pragma once

#include <functional>
#include <utility>

#include "engine/math/Color.h"
#include "engine/math/Mathf.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/tween/detail/TweenCore.h"

namespace Engine::TweenDetail {

// Interpolation of the value types a tween can drive. The ends are exact: progress 0 gives
// `a`, progress 1 gives `b`; progress outside 0..1 (back and elastic eases) extrapolates.
inline float Interpolate(float a, float b, float t) {
    return t == 1 ? b : a + (b - a) * t;
}
inline int Interpolate(int a, int b, float t) {
    if (t == 1) return b;
    return static_cast<int>(Mathf::RoundToInt64(a + static_cast<double>(b - a) * t));
}
inline Vector2 Interpolate(Vector2 a, Vector2 b, float t) {
    return {Interpolate(a.x, b.x, t), Interpolate(a.y, b.y, t)};
}
inline Vector3 Interpolate(Vector3 a, Vector3 b, float t) {
    return {Interpolate(a.x, b.x, t), Interpolate(a.y, b.y, t), Interpolate(a.z, b.z, t)};
}
inline Color Interpolate(Color a, Color b, float t) {
    return {Interpolate(a.r, b.r, t), Interpolate(a.g, b.g, t), Interpolate(a.b, b.b, t),
            Interpolate(a.a, b.a, t)};
}

inline float Add(float a, float b) {
    return a + b;
}
inline int Add(int a, int b) {
    return a + b;
}
inline Vector2 Add(Vector2 a, Vector2 b) {
    return a + b;
}
inline Vector3 Add(Vector3 a, Vector3 b) {
    return a + b;
}
inline Color Add(Color a, Color b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
}

// Snapping rounds to whole units; integers and colours are left as they are.
inline float Snap(float v) {
    return Mathf::Round(v);
}
inline int Snap(int v) {
    return v;
}
inline Vector2 Snap(Vector2 v) {
    return {Snap(v.x), Snap(v.y)};
}
inline Vector3 Snap(Vector3 v) {
    return {Snap(v.x), Snap(v.y), Snap(v.z)};
}
inline Color Snap(Color v) {
    return v;
}

// A tween from a start value to an end value through a getter and a setter.
template <class T>
class ValueTweener : public TweenCore {
public:
    // Adjusts the end once the start is known (the shortest turn of a rotation).
    using Adjust = void (*)(const T& start, T& end);

    ValueTweener(std::function<T()> getter, std::function<void(T)> setter, T end)
        : _getter(std::move(getter)), _setter(std::move(setter)), _end(end) {}

    bool relative = false;
    bool snapping = false;
    Adjust adjust = nullptr;

    // Starts from `value`, applied at once (before the tween plays).
    void From(T value) { Begin(value, relative ? Add(value, _end) : _end); }
    // Swaps the ends: starts from the end value, applied at once, back to the current value.
    void From() {
        T current = _getter();
        Begin(relative ? Add(current, _end) : _end, current);
    }

protected:
    void Startup() override {
        _start = _getter();
        if (relative) _end = Add(_start, _end);
        if (adjust) adjust(_start, _end);
    }
    void Render(double position) override {
        T value = Interpolate(_start, _end, EasedAt(position));
        _setter(snapping ? Snap(value) : value);
    }

private:
    void Begin(T start, T end) {
        _start = start;
        _end = end;
        if (adjust) adjust(_start, _end);
        started = true;
        _setter(snapping ? Snap(_start) : _start);
    }

    std::function<T()> _getter;
    std::function<void(T)> _setter;
    T _start{};
    T _end;
};

}  // namespace Engine::TweenDetail
