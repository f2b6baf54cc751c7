/*
 * Turns a game moment into one device vibration by table lookup, after checks on the current world
 * and on the player's switch.
 */
#include "game/model/Vibrations.h"

#include "engine/audio/Audio.h"
#include "engine/core/World.h"
#include "engine/platform/Haptics.h"
#include "foundation/log/KorLog.h"
#include "foundation/stats/PlayerStats.h"
#include "game/model/PlayerData.h"
#include "game/model/StatKeys.h"

namespace Game::Scripts::Helpers {

namespace {

struct Pattern {
    float strength;
    int milliseconds;
};

// By VibrationMoment.
constexpr Pattern kPatterns[] = {{0.35f, 25}, {0.7f, 45}, {1.0f, 120}};

const KorvexLog::KorLog Log{"Vibrations", KorvexLog::DebugLevels::Debug};

}  // namespace

void Vibrate(VibrationMoment moment) {
    if (Engine::Audio::IsSilent(Engine::World::Current())) return;
    // HasStat comes first: the short-circuit keeps the switch from being read when its stat is not
    // declared.
    if (!Plugins::VelStats::PlayerStats::HasStat(Models::StatKeys::Vibration) ||
        !Models::PlayerData::Instance().Vibration())
        return;
    // The enum value is the index, so kPatterns needs one entry per moment in the enum's order:
    // Kill is 1, which gives strength 0.7 for 45 ms.
    const Pattern& pattern = kPatterns[static_cast<int>(moment)];
    if (Engine::Haptics::Vibrate(pattern.strength, pattern.milliseconds)) return;
    static bool told = false;
    if (told) return;
    told = true;
    Log.Debug("nothing to vibrate on this device: vibrations are not felt");
}

}  // namespace Game::Scripts::Helpers
