/*
 * Vibrates through SDL, using a game controller's rumble or else a haptic device. Install starts
 * the SDL subsystems and hands a device object to Haptics; that object's destructor shuts them
 * down again. Each vibration first goes through Open, which keeps a usable device or searches for
 * one, so at most one of the two handles is set.
 */
#include <SDL.h>

#include <memory>

#include "engine/platform/Haptics.h"
#include "engine/platform/SystemHaptics.h"

namespace Engine {

namespace {

constexpr Uint32 kSubsystems = SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC;

// A game controller's rumble where one is plugged in, else the first haptic device that
// rumbles. Devices come and go: with none open, each vibration looks again.
class SdlHapticDevice final : public HapticDevice {
public:
    ~SdlHapticDevice() override {
        // The handles have to be closed while their subsystems are still running.
        Close();
        SDL_QuitSubSystem(kSubsystems);
    }

    bool Vibrate(float strength, int milliseconds) override {
        if (!Open()) return false;
        const auto ms = static_cast<Uint32>(milliseconds);
        if (_controller) {
            // Maps a strength of 0 to 1 onto SDL's 16-bit range: 0.5 gives 32767. A strength
            // outside it would not fit the type.
            const auto level = static_cast<Uint16>(strength * 0xFFFF);
            return SDL_GameControllerRumble(_controller, level, level, ms) == 0;
        }
        return SDL_HapticRumblePlay(_haptic, strength, ms) == 0;
    }

private:
    bool Open() {
        if (_controller && SDL_GameControllerGetAttached(_controller)) return true;
        if (_haptic) return true;
        // Reached with a controller that was unplugged, whose handle must be released before the
        // search, or with nothing open.
        Close();
        for (int i = 0; i < SDL_NumJoysticks() && !_controller; ++i) {
            if (!SDL_IsGameController(i)) continue;
            _controller = SDL_GameControllerOpen(i);
            // Close sets the handle back to null, so the loop goes on to the next controller.
            if (_controller && !SDL_GameControllerHasRumble(_controller)) Close();
        }
        for (int i = 0; i < SDL_NumHaptics() && !_controller && !_haptic; ++i) {
            _haptic = SDL_HapticOpen(i);
            // SDL needs the rumble initialized before SDL_HapticRumblePlay; a device that fails
            // either step is closed and the next one tried.
            if (_haptic && (SDL_HapticRumbleSupported(_haptic) != SDL_TRUE ||
                            SDL_HapticRumbleInit(_haptic) != 0))
                Close();
        }
        return _controller || _haptic;
    }

    void Close() {
        if (_controller) SDL_GameControllerClose(_controller);
        if (_haptic) SDL_HapticClose(_haptic);
        _controller = nullptr;
        _haptic = nullptr;
    }

    SDL_GameController* _controller = nullptr;
    SDL_Haptic* _haptic = nullptr;
};

}  // namespace

bool SystemHaptics::Install() {
    if (SDL_InitSubSystem(kSubsystems) != 0) return false;
    Haptics::SetDevice(std::make_unique<SdlHapticDevice>());
    return true;
}

void SystemHaptics::Uninstall() {
    Haptics::SetDevice(nullptr);
}

}  // namespace Engine
