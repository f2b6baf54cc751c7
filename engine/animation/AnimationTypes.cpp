/*
 * Makes the two animation components known under their data file names; the static's initialiser
 * runs the registration once, however often it is called.
 */
#include "engine/animation/AnimationTypes.h"

#include "engine/animation/Animator.h"
#include "engine/animation/CharacterMotion.h"
#include "engine/core/ComponentTypes.h"

namespace Engine {

void RegisterAnimationTypes() {
    static const bool registered = [] {
        RegisterComponent<Animator>("Animator");
        RegisterComponent<CharacterMotion>("CharacterMotion");
        return true;
    }();
    (void)registered;
}

}  // namespace Engine
