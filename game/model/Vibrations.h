#pragma once

namespace Game::Scripts::Helpers {

// The moments a player feels: a light vibration for a hit, a stronger one for a kill, the
// strongest for a won level.
enum class VibrationMoment { Hit, Kill, Win };

// Vibrates the device for the moment when the player's "Vibration" switch is on. A world that
// makes no sound (the solver's simulations) does not vibrate; without a device that vibrates,
// nothing happens, which the debug log says once.
void Vibrate(VibrationMoment moment);

}  // namespace Game::Scripts::Helpers
