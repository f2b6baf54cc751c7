#pragma once

#include <cstdint>

namespace KorvexNavigation::Models {

// How a popup waits: behind everything already waiting, or ahead of it.
enum class NavigationType : uint8_t { Queue = 0, Stack = 1 };

// Where a view sits on the screen; carried for views, the framework never reads it.
enum class LocationType : uint8_t { Bottom = 0, Left = 1, Top = 2, Right = 3 };

const char* ToString(NavigationType type);

}  // namespace KorvexNavigation::Models
