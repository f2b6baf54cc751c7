/*
 * Times a step: the named constructor starts the stopwatch, and Finalize sets the count and
 * status, then folds the measured time into stepDuration.
 */
#include "gm/reporting/Models/PlayerProgress.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

namespace KorvexGM::Models {

PlayerProgress::PlayerProgress(std::string name) : stepName(std::move(name)) {
    _stopwatch.Start();
}

// The key changes with status, so Finalize can change it.
std::string PlayerProgress::Key() const {
    return stepName + std::to_string(status);
}

std::string PlayerProgress::LevelStepName(int32_t level) {
    char digits[16];
    // Sixteen bytes hold the longest 32-bit value, -2147483648, with its terminator.
    std::snprintf(digits, sizeof digits, "%03d", static_cast<int>(level));
    return std::string("L") + digits;
}

void PlayerProgress::SaveDuration() {
    _stopwatch.Stop();
    // 2.5 s counts as 2 and 3.5 s as 4.
    const double seconds = std::nearbyint(_stopwatch.Elapsed().TotalSeconds());
    // A sum that would pass the stored 32-bit range stays at its end.
    const double total = static_cast<double>(stepDuration) + seconds;
    stepDuration = total >= std::numeric_limits<int32_t>::max()
                       ? std::numeric_limits<int32_t>::max()
                       : static_cast<int32_t>(total);
    // Without the reset a second call would add the same time again.
    _stopwatch.Reset();
}

void PlayerProgress::Finalize(int32_t targetStatus) {
    stepCount = 1;
    status = targetStatus;
    SaveDuration();
}

}  // namespace KorvexGM::Models
