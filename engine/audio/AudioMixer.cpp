#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

constexpr int Block = 256;  // frames mixed at once into the stack's accumulator

// The two loops every mix runs over every sample; on x86-64 they are also built for AVX2
// (picked at load time where the processor has it), which converts and adds eight samples
// at a time.
#if defined(__x86_64__) && !defined(__EMSCRIPTEN__) && defined(__ELF__)
#define RICOCHET_MIX_LOOP __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define RICOCHET_MIX_LOOP
#endif

RICOCHET_MIX_LOOP void AddScaled(const std::int16_t* samples, float volume, float* into, int n) {
    for (int i = 0; i < n; ++i)
        into[i] += static_cast<float>(samples[i]) * volume;
}

RICOCHET_MIX_LOOP void ToPcm(const float* mixed, float gain, std::int16_t* out, int n) {
    for (int i = 0; i < n; ++i) {
        // Rounded half away from 0 in 32 bits (volumes and gain are bounded, so the sum fits),
        // then limited to 16: clamping the float instead makes the compiler branch per sample
        // rather than take eight at once.
        const float s = mixed[i] * gain;
        const auto rounded = static_cast<std::int32_t>(s + std::copysign(0.5f, s));
        out[i] = static_cast<std::int16_t>(std::min(std::max(rounded, -32768), 32767));
    }
}

}  // namespace

AudioMixer::AudioMixer(int outputRate) : _outputRate(outputRate) {
    _owned.reserve(MaxClips);
}

AudioMixer::ClipId AudioMixer::AddClip(AudioClip clip) {
    if (_owned.size() >= MaxClips || clip.sampleRate <= 0) return -1;
    _owned.push_back(std::make_unique<const AudioClip>(std::move(clip)));
    const auto id = static_cast<ClipId>(_owned.size() - 1);
    _clips[static_cast<std::size_t>(id)].store(_owned.back().get(), std::memory_order_release);
    return id;
}

bool AudioMixer::Play(ClipId clip, float volume, float pitch) {
    if (clip < 0 || clip >= static_cast<ClipId>(_owned.size()) || !(pitch > 0)) return false;
    return Push({clip, std::clamp(volume, 0.0f, MaxVolume), pitch});
}

void AudioMixer::StopAll() {
    Push({-1, 0, 1});
}

bool AudioMixer::Push(const Request& request) {
    const std::size_t tail = _queueTail.load(std::memory_order_relaxed);
    if (tail - _queueHead.load(std::memory_order_acquire) >= QueueSize) return false;
    _queue[tail % QueueSize] = request;
    _queueTail.store(tail + 1, std::memory_order_release);
    return true;
}

void AudioMixer::TakeRequests() {
    std::size_t head = _queueHead.load(std::memory_order_relaxed);
    const std::size_t tail = _queueTail.load(std::memory_order_acquire);
    for (; head != tail; ++head)
        Start(_queue[head % QueueSize]);
    _queueHead.store(head, std::memory_order_release);
}

void AudioMixer::Start(const Request& request) {
    if (request.clip < 0) {
        for (Voice& v : _voices)
            v.clip = nullptr;
        return;
    }
    const AudioClip* clip =
        _clips[static_cast<std::size_t>(request.clip)].load(std::memory_order_acquire);
    if (clip == nullptr || clip->samples.empty()) return;
    // A free voice, or else the one that started first.
    Voice* chosen = &_voices[0];
    for (Voice& v : _voices) {
        if (v.clip == nullptr) {
            chosen = &v;
            break;
        }
        if (v.started < chosen->started) chosen = &v;
    }
    *chosen = Voice{clip, 0.0, static_cast<double>(request.pitch) * clip->sampleRate / _outputRate,
                    request.volume / 32768.0f, ++_started};
}

void AudioMixer::MixVoice(Voice& voice, float* into, int frames) {
    const std::int16_t* samples = voice.clip->samples.data();
    const auto count = static_cast<std::ptrdiff_t>(voice.clip->samples.size());
    const float volume = voice.volume;
    if (voice.step == 1.0) {
        // The clip's own rate and pitch: a scaled copy.
        const auto at = static_cast<std::ptrdiff_t>(voice.position);
        const int n = static_cast<int>(std::min<std::ptrdiff_t>(frames, count - at));
        AddScaled(samples + at, volume, into, n);
        voice.position += n;
        if (n < frames || at + n >= count) voice.clip = nullptr;
        return;
    }
    // Frames before the interpolation would read past the last sample, so that the loop
    // itself has no test of the end (the margin covers the sum's rounding).
    const double left = (static_cast<double>(count - 1) - voice.position) / voice.step;
    const int n =
        left <= 0 ? 0 : static_cast<int>(std::min<double>(frames, std::ceil(left - 1e-6)));
    // In 32.32 fixed point, whose whole part and fraction are cheaper to take than a double's.
    constexpr double One = 4294967296.0;
    const auto start = static_cast<std::uint64_t>(voice.position * One);
    const auto step = static_cast<std::uint64_t>(voice.step * One);
    std::uint64_t position = start;
    for (int i = 0; i < n; ++i) {
        const auto at = static_cast<std::size_t>(position >> 32);
        const float frac =
            static_cast<float>(static_cast<std::uint32_t>(position)) * (1.0f / 4294967296.0f);
        const auto a = static_cast<float>(samples[at]);
        const auto b = static_cast<float>(samples[at + 1]);
        into[i] += (a + (b - a) * frac) * volume;
        position += step;
    }
    voice.position = static_cast<double>(position) / One;
    if (n < frames) voice.clip = nullptr;
}

void AudioMixer::Mix(std::int16_t* out, int frames) {
    TakeRequests();
    const bool paused = _paused.load(std::memory_order_relaxed);
    const float gain = _gain.load(std::memory_order_relaxed) * 32767.0f;
    for (int done = 0; done < frames;) {
        const int n = std::min(Block, frames - done);
        float mixed[Block] = {};
        if (!paused) {
            for (Voice& v : _voices) {
                if (v.clip != nullptr) MixVoice(v, mixed, n);
            }
        }
        ToPcm(mixed, gain, out + done, n);
        done += n;
    }
    _framesMixed.fetch_add(static_cast<std::uint64_t>(frames), std::memory_order_relaxed);
    int active = 0;
    for (const Voice& v : _voices)
        active += v.clip != nullptr ? 1 : 0;
    _activeVoices.store(active, std::memory_order_relaxed);
}

}  // namespace Engine
