#pragma once

#include "engine/core/Event.h"

namespace KorvexNavigation {

// Implemented by a panel that plays entry animations; the popup manager holds popups back
// until they are over.
class IPanelAnimationsHandler {
public:
    virtual ~IPanelAnimationsHandler() = default;

    // Raised when the panel's animations are over (isSkipped: they were cut short).
    Engine::Event<bool> AllAnimationsFinished;

    virtual bool IsAnimationsFinished() const = 0;
};

}  // namespace KorvexNavigation
