#pragma once

namespace Engine {

// The platform's tracking-authorization service. This platform has none: it is never
// available and there is nothing to ask.
class TrackingAuthorization {
public:
    static bool IsAvailable() { return false; }
};

}  // namespace Engine
