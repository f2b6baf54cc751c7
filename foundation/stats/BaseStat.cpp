/*
 * Holds the non-template half of a stat: flagging and announcing changes, and checking types.
 */
#include "foundation/stats/BaseStat.h"

namespace Plugins::VelStats {

void BaseStat::SetIsDirty(bool value) {
    // The flag is set before the event, so handlers already see the stat as dirty.
    _isDirty = value;
    if (value) Changed.Raise();
}

void BaseStat::ValidateType(std::type_index type) const {
    if (type != GetStatType()) throw std::bad_cast();
}

}  // namespace Plugins::VelStats
