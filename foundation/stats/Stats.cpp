/*
 * Clamps a date's tick count into the stat's range, then returns what Store reports.
 */
#include "foundation/stats/Stats.h"

namespace Plugins::VelStats {

bool DateStat::SetValue(Engine::DateTime value) {
    std::int64_t ticks = value.Ticks();
    if (ticks < Min) {
        ticks = Min;
    } else if (ticks > Max) {
        ticks = Max;
    }
    return Store(Current, ticks);
}

}  // namespace Plugins::VelStats
