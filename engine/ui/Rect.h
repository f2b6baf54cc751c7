/*
 * Stores one corner and a size, and derives the other edges, corners and centre on demand.
 */
#pragma once

#include "engine/math/Vector2.h"

namespace Engine {

// An axis-aligned rectangle: its lower-left corner (x, y) and its size.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float width_, float height_)
        : x(x_), y(y_), width(width_), height(height_) {}
    // The corners are not sorted: (2, 3) and (5, 7) give width 3 and height 4, but swapped they
    // give negative sizes, and Contains is then false for every point.
    static constexpr Rect MinMax(Vector2 min, Vector2 max) {
        return {min.x, min.y, max.x - min.x, max.y - min.y};
    }

    constexpr float xMin() const { return x; }
    constexpr float yMin() const { return y; }
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    constexpr Vector2 min() const { return {x, y}; }
    constexpr Vector2 max() const { return {x + width, y + height}; }
    constexpr Vector2 size() const { return {width, height}; }
    constexpr Vector2 center() const { return {x + width / 2, y + height / 2}; }
    // Minimum edges inside, maximum edges outside.
    constexpr bool Contains(Vector2 p) const {
        // With x 0 and width 10, 0 is inside and 10 is not, so rectangles side by side never both
        // claim a point on their shared edge.
        return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
    }
    constexpr bool operator==(const Rect&) const = default;
};

}  // namespace Engine
