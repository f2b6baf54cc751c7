// Mixing 16 voices for one frame of a 60 Hz game (800 frames at 48 kHz) against a plain
// copy of the same samples, and the heap allocations the mix makes (0 is the rule for the
// audio thread).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "bench/game/CountingAllocator.h"
#include "engine/audio/AudioMixer.h"

namespace {

constexpr int Voices = 16;
constexpr int FrameOfAudio = 48000 / 60;

// Ten seconds of a different tone per voice.
std::vector<Engine::AudioClip> Clips(int rate) {
    std::vector<Engine::AudioClip> clips;
    for (int v = 0; v < Voices; ++v) {
        Engine::AudioClip clip{rate,
                               std::vector<std::int16_t>(static_cast<std::size_t>(rate) * 10)};
        for (std::size_t i = 0; i < clip.samples.size(); ++i)
            clip.samples[i] = static_cast<std::int16_t>(
                2000 * std::sin(0.01 * static_cast<double>((v + 1) * static_cast<int>(i))));
        clips.push_back(std::move(clip));
    }
    return clips;
}

// The clips at the output's rate and pitch 1 (a scaled copy), or at the shipped sounds'
// 22050 Hz with pitches spread around 1 (interpolated).
void BM_MixSixteenVoices(benchmark::State& state) {
    const bool resampled = state.range(0) != 0;
    Engine::AudioMixer mixer(48000);
    std::vector<Engine::AudioMixer::ClipId> ids;
    for (Engine::AudioClip& clip : Clips(resampled ? 22050 : 48000))
        ids.push_back(mixer.AddClip(std::move(clip)));
    const auto start = [&] {
        for (int v = 0; v < Voices; ++v)
            mixer.Play(ids[static_cast<std::size_t>(v)], 0.5f,
                       resampled ? 0.9f + 0.0125f * static_cast<float>(v) : 1.0f);
    };
    start();
    std::vector<std::int16_t> out(FrameOfAudio);
    std::size_t allocations = 0;
    for (auto _ : state) {
        if (mixer.ActiveVoices() < Voices && mixer.FramesMixed() > 0) {
            mixer.StopAll();
            start();
        }
        const std::size_t before = GameBench::AllocationCount();
        mixer.Mix(out.data(), FrameOfAudio);
        allocations += GameBench::AllocationCount() - before;
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["allocations"] = static_cast<double>(allocations);
    state.counters["voices"] = mixer.ActiveVoices();
    state.SetItemsProcessed(state.iterations() * Voices * FrameOfAudio);
}
BENCHMARK(BM_MixSixteenVoices)->ArgName("resampled")->Arg(0)->Arg(1);

// The baseline: the same 16 x 800 samples copied out of their clips, nothing mixed.
void BM_CopySixteenVoices(benchmark::State& state) {
    const std::vector<Engine::AudioClip> clips = Clips(48000);
    std::vector<std::int16_t> out(static_cast<std::size_t>(Voices) * FrameOfAudio);
    std::size_t offset = 0;
    for (auto _ : state) {
        for (int v = 0; v < Voices; ++v) {
            const std::int16_t* from = clips[static_cast<std::size_t>(v)].samples.data() + offset;
            std::copy(from, from + FrameOfAudio,
                      out.begin() + static_cast<std::ptrdiff_t>(v) * FrameOfAudio);
        }
        offset = (offset + FrameOfAudio) % (clips[0].samples.size() - FrameOfAudio);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Voices * FrameOfAudio);
}
BENCHMARK(BM_CopySixteenVoices);

}  // namespace
