#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// A sound held in memory, read once: 16-bit mono samples at their own rate.
struct AudioClip {
    int sampleRate = 0;
    std::vector<std::int16_t> samples;
};

// Reads a RIFF WAV file's bytes: 16-bit PCM, mono, or stereo mixed down to mono. Nothing,
// with `error` saying what is wrong, for anything else.
std::optional<AudioClip> ReadWav(std::string_view bytes, std::string& error);

}  // namespace Engine
