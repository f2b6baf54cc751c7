#pragma once

namespace KorvexNavigation {

// Implemented by a view that answers the back key itself (a pause menu closes, a game's
// screen opens its pause menu). The topmost such view, the active popup before the active
// panel, takes the press alone.
class IBackKeyHandler {
public:
    virtual ~IBackKeyHandler() = default;

    // True when the view took the press; false leaves it to the framework's back key.
    virtual bool HandleBackKey() = 0;
};

}  // namespace KorvexNavigation
