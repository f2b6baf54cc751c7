/*
 * Collects frame-rate readings in a coroutine and hands the caller their mean without outliers.
 * TakeSample clears the readings and starts FpsSampler, which waits, reads and stores until it has
 * enough, then filters them and calls back.
 */
#include "gm/core/KorGmFpsSampler.h"

#include <utility>

#include "engine/core/Time.h"
#include "foundation/routines/EnumeratorExtensions.h"
#include "foundation/routines/RoutineKind.h"

namespace KorvexGM {

void KorGmFpsSampler::TakeSample(int sampleCount, int sampleRate, OnComplete onComplete) {
    _snapshots.clear();
    KorvexCoroutine::EnumeratorExtensions::StartCoroutine(
        FpsSampler(sampleCount, sampleRate, std::move(onComplete)));
}

Engine::Routine KorGmFpsSampler::FpsSampler(int targetSampleCount, int sampleRate,
                                            OnComplete onComplete) {
    // The lambda captures nothing and takes its values as parameters, so they live in the
    // coroutine's frame after this call returns.
    return KorvexCoroutine::WithKind(
        KORVEX_ROUTINE_KIND(KorGmFpsSampler),
        [](KorGmFpsSampler* sampler, std::weak_ptr<char> alive, int count, int rate,
           OnComplete done) -> Engine::Routine {
            const float interval = rate > 0 ? 1.0f / static_cast<float>(rate) : 0.0f;
            while (sampler->_snapshots.size() < static_cast<std::size_t>(std::max(count, 0))) {
                co_yield Engine::Wait::RealSeconds(interval);
                // The sampler may have gone during the wait, so this test must precede any use of
                // its pointer; the callback is then not called.
                if (alive.expired()) co_return;
                // A frame of no length has no rate; it gives no reading.
                const float frame = Engine::Time::unscaledDeltaTime();
                if (frame > 0) sampler->_snapshots.push_back(1.0f / frame);
            }
            const auto reading = [](float v) { return static_cast<double>(v); };
            // Readings of 60, 60, 60 and 20 have mean 50 and deviation about 17.3, so 20 is
            // dropped and 60 is reported.
            const std::vector<float> kept = SkipOutliers(sampler->_snapshots, 1.0, reading);
            double sum = 0;
            for (float v : kept)
                sum += v;
            const double mean = kept.empty() ? 0.0 : sum / static_cast<double>(kept.size());
            if (done) done(static_cast<float>(mean));
        },
        this, std::weak_ptr<char>(_alive), targetSampleCount, sampleRate, std::move(onComplete));
}

}  // namespace KorvexGM
