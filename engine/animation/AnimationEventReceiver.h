#pragma once

#include <string_view>

namespace Engine {

// Implemented by components that take animation events, the engine's way of calling a
// named member at a frame of a clip:
//   void OnAnimationEvent(std::string_view function) override {
//       if (function == "Shoot") Shoot();
//   }
class AnimationEventReceiver {
public:
    virtual ~AnimationEventReceiver() = default;
    virtual void OnAnimationEvent(std::string_view function) = 0;
};

}  // namespace Engine
