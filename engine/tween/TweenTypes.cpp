/*
 * Registers the path component through a function-local static, whose initializer runs only on the
 * first call.
 */
#include "engine/tween/TweenTypes.h"

#include "engine/core/ComponentTypes.h"
#include "engine/tween/TweenPath.h"

namespace Engine {

void RegisterTweenTypes() {
    static const bool registered = [] {
        RegisterComponent<TweenPath>("TweenPath");
        return true;
    }();
    (void)registered;
}

}  // namespace Engine
