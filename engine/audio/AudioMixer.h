#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace Engine {

// Mixes clips into one mono 16-bit stream. The game's thread adds clips and asks for
// voices; the audio thread's Mix takes those requests from a lock-free queue and never
// allocates, locks or waits. Clips stay loaded for the mixer's life.
class AudioMixer {
public:
    static constexpr int Voices = 24;
    static constexpr int MaxClips = 64;
    // The loudest a voice's volume or the master gain may be (4 times the clip's level).
    static constexpr float MaxVolume = 4;
    using ClipId = int;

    explicit AudioMixer(int outputRate = 48000);

    // The game's side.
    // The clip's id, or -1 when the mixer holds MaxClips already.
    ClipId AddClip(AudioClip clip);
    // Starts a voice (the oldest one gives way when all play); pitch 2 is an octave up, the
    // volume is held to 0..MaxVolume.
    // False when the clip is unknown or the queue of requests is full.
    bool Play(ClipId clip, float volume, float pitch);
    // Ends every voice at the next Mix.
    void StopAll();
    // The master volume (0 silences every voice, which still runs on), and a pause that
    // holds every voice where it is and mixes silence.
    void SetGain(float gain) {
        _gain.store(std::clamp(gain, 0.0f, MaxVolume), std::memory_order_relaxed);
    }
    void SetPaused(bool paused) { _paused.store(paused, std::memory_order_relaxed); }
    bool Paused() const { return _paused.load(std::memory_order_relaxed); }
    // Only while no Mix runs (before the device starts).
    void SetOutputRate(int rate) { _outputRate = rate; }
    int OutputRate() const { return _outputRate; }

    // The audio thread's side: writes `frames` samples.
    void Mix(std::int16_t* out, int frames);
    // Frames written by Mix so far, and voices playing after the last Mix.
    std::uint64_t FramesMixed() const { return _framesMixed.load(std::memory_order_relaxed); }
    int ActiveVoices() const { return _activeVoices.load(std::memory_order_relaxed); }

private:
    struct Request {
        ClipId clip = -1;  // -1: stop all
        float volume = 0;
        float pitch = 1;
    };
    struct Voice {
        const AudioClip* clip = nullptr;
        double position = 0;
        double step = 1;
        float volume = 0;
        std::uint64_t started = 0;
    };
    static constexpr std::size_t QueueSize = 64;

    bool Push(const Request& request);
    void TakeRequests();
    void Start(const Request& request);
    void MixVoice(Voice& voice, float* into, int frames);

    int _outputRate;
    std::vector<std::unique_ptr<const AudioClip>> _owned;  // the game's thread only
    std::array<std::atomic<const AudioClip*>, MaxClips> _clips{};
    std::array<Request, QueueSize> _queue{};
    std::atomic<std::size_t> _queueHead{0};  // written by the audio thread
    std::atomic<std::size_t> _queueTail{0};  // written by the game's thread
    std::array<Voice, Voices> _voices{};     // the audio thread only
    std::uint64_t _started = 0;
    std::atomic<float> _gain{1};
    std::atomic<bool> _paused{false};
    std::atomic<std::uint64_t> _framesMixed{0};
    std::atomic<int> _activeVoices{0};
};

}  // namespace Engine
