#pragma once

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "engine/routines/Routine.h"
#include "foundation/log/KorLog.h"

namespace KorvexGM {

// Measures the frame rate the device achieves: readings of 1 / the frame's unscaled duration,
// taken at a fixed rate per second of real time; the readings more than one standard deviation
// from their mean are dropped and the mean of the rest goes to the callback. One sampling runs
// at a time (all share one scheduler key).
class KorGmFpsSampler {
public:
    using OnComplete = std::function<void(float averageFps)>;

    KorvexLog::KorLog Log{"KorGmFpsSampler", KorvexLog::DebugLevels::Info};

    // Empties the readings and starts sampling; returns at once.
    void TakeSample(int sampleCount, int sampleRate, OnComplete onComplete);
    Engine::Routine FpsSampler(int targetSampleCount, int sampleRate, OnComplete onComplete);
    const std::vector<float>& Snapshots() const { return _snapshots; }

    // The population standard deviation of the selected values; the sequence is not empty.
    template <class T, class Selector>
    static double StandardDeviation(const std::vector<T>& values, Selector selector) {
        double sum = 0;
        for (const T& v : values)
            sum += selector(v);
        const double mean = sum / static_cast<double>(values.size());
        double squares = 0;
        for (const T& v : values)
            squares += (selector(v) - mean) * (selector(v) - mean);
        return std::sqrt(squares / static_cast<double>(values.size()));
    }

    // The elements within k standard deviations of the mean, in their order.
    template <class T, class Selector>
    static std::vector<T> SkipOutliers(const std::vector<T>& values, double k, Selector selector) {
        if (values.empty()) return {};
        double sum = 0;
        for (const T& v : values)
            sum += selector(v);
        const double mean = sum / static_cast<double>(values.size());
        const double delta = k * StandardDeviation(values, selector);
        std::vector<T> kept;
        for (const T& v : values) {
            if (std::fabs(selector(v) - mean) <= delta) kept.push_back(v);
        }
        return kept;
    }

private:
    std::vector<float> _snapshots;
    // The sampling routine stops when the sampler has gone.
    std::shared_ptr<char> _alive = std::make_shared<char>();
};

}  // namespace KorvexGM
