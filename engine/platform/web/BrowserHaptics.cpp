#include <emscripten.h>

#include <memory>

#include "engine/platform/Haptics.h"
#include "engine/platform/SystemHaptics.h"

// navigator.vibrate where the browser has it (phones); 0 where it has none or refuses.
// clang-format off
EM_JS(int, ricochet_vibrate, (int milliseconds), {
    if (typeof navigator === 'undefined' || typeof navigator.vibrate !== 'function') return 0;
    try {
        return navigator.vibrate(milliseconds) ? 1 : 0;
    } catch (e) {
        return 0;
    }
});
// clang-format on

namespace {

// The browser's vibration has a length but no strength.
class BrowserHapticDevice final : public Engine::HapticDevice {
public:
    bool Vibrate(float strength, int milliseconds) override {
        return strength > 0 && ricochet_vibrate(milliseconds) != 0;
    }
};

}  // namespace

namespace Engine {

bool SystemHaptics::Install() {
    Haptics::SetDevice(std::make_unique<BrowserHapticDevice>());
    return true;
}

void SystemHaptics::Uninstall() {
    Haptics::SetDevice(nullptr);
}

}  // namespace Engine
