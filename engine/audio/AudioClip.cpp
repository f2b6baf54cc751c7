/*
 * Decodes a WAV file from memory in two stages. ReadWav first walks the chunks, noting the format
 * and a view of the sample data, and then, once both have been checked, converts the data to mono
 * samples. The samples are copied, so the clip does not depend on the bytes it was read from.
 */
#include "engine/audio/AudioClip.h"

#include <cstring>

namespace Engine {

namespace {

std::uint32_t Le32(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    // The top byte is widened first, since a value of 128 or more shifted by 24 does not fit a
    // signed int. The bytes 44 AC 00 00 (hex) give 44100.
    return b[0] | (b[1] << 8) | (b[2] << 16) | (std::uint32_t{b[3]} << 24);
}

std::uint16_t Le16(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

std::int16_t Sample(const char* p) {
    // The cast restores the sign: FF FF reads as 65535 and becomes -1.
    return static_cast<std::int16_t>(Le16(p));
}

}  // namespace

std::optional<AudioClip> ReadWav(std::string_view bytes, std::string& error) {
    if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE") {
        error = "not a RIFF WAVE file";
        return std::nullopt;
    }
    int channels = 0;
    int rate = 0;
    std::string_view data;
    bool haveData = false;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::string_view id = bytes.substr(at, 4);
        const std::uint32_t size = Le32(bytes.data() + at + 4);
        const std::size_t start = at + 8;
        // Compared with the bytes left, which the loop's condition keeps from going below 0,
        // rather than by adding an untested size to an offset.
        if (size > bytes.size() - start) {
            error = "the chunk \"" + std::string(id) + "\" runs past the end of the file";
            return std::nullopt;
        }
        if (id == "fmt ") {
            if (size < 16) {
                error = "the format chunk is too short";
                return std::nullopt;
            }
            const char* f = bytes.data() + start;
            // The format tag must be 1 (plain PCM), so the extensible format is refused even when
            // it holds 16-bit samples.
            if (Le16(f) != 1 || Le16(f + 14) != 16) {
                error = "only 16-bit PCM is supported";
                return std::nullopt;
            }
            channels = Le16(f + 2);
            rate = static_cast<int>(Le32(f + 4));
        } else if (id == "data") {
            data = bytes.substr(start, size);
            haveData = true;
        }
        // A 5-byte chunk starting at 20 is followed by one at 26.
        at = start + size + (size & 1);  // chunks are padded to even sizes
    }
    // Checked after the walk, so the chunks may come in either order.
    if (channels != 1 && channels != 2) {
        error = channels == 0 ? "no format chunk" : "only mono or stereo is supported";
        return std::nullopt;
    }
    if (rate < 1000 || rate > 192000) {
        error = "a sample rate of " + std::to_string(rate) + " Hz is out of range";
        return std::nullopt;
    }
    if (!haveData) {
        error = "no data chunk";
        return std::nullopt;
    }
    AudioClip clip;
    clip.sampleRate = rate;
    const std::size_t frameBytes = 2 * static_cast<std::size_t>(channels);
    clip.samples.reserve(data.size() / frameBytes);
    // An incomplete last frame is dropped: 7 bytes of stereo give one sample. The two channels are
    // added as int, so 30000 + 30000 does not overflow before it is halved.
    for (std::size_t at = 0; at + frameBytes <= data.size(); at += frameBytes) {
        const char* p = data.data() + at;
        clip.samples.push_back(
            channels == 1 ? Sample(p) : static_cast<std::int16_t>((Sample(p) + Sample(p + 2)) / 2));
    }
    return clip;
}

}  // namespace Engine
