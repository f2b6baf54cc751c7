/*
 * Builds WAV files in memory and checks what ReadWav makes of them: the samples and rate of a good
 * file, the error text for a bad one. Chunk writes a tagged block of samples, Wav puts the format
 * fields and the RIFF header around such blocks, and both write their numbers through Put16 and
 * Put32. The last test reads the files in the content folder instead, so its outcome depends on
 * them too.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "tests/support/TempDir.h"

namespace Engine {
namespace {

// Low byte first, as WAV stores numbers: 0x1234 becomes 34 12.
void Put16(std::string& out, unsigned v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

void Put32(std::string& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// A WAV file's bytes; the chunks after "fmt " are given whole.
std::string Wav(unsigned format, unsigned channels, std::uint32_t rate, unsigned bits,
                const std::string& chunks) {
    std::string fmt;
    Put16(fmt, format);
    Put16(fmt, channels);
    Put32(fmt, rate);
    // Bytes per second: 48000 Hz in 16-bit stereo gives 192000.
    Put32(fmt, rate * channels * bits / 8);
    Put16(fmt, channels * bits / 8);
    Put16(fmt, bits);
    std::string body = "WAVEfmt ";
    Put32(body, static_cast<std::uint32_t>(fmt.size()));
    body += fmt + chunks;
    std::string file = "RIFF";
    // The RIFF size counts what follows it, so the eight bytes of tag and size stay out.
    Put32(file, static_cast<std::uint32_t>(body.size()));
    return file + body;
}

std::string Chunk(const std::string& id, const std::vector<std::int16_t>& samples) {
    std::string out = id;
    // The size is in bytes, two per sample, and therefore even, so no padding byte is needed.
    Put32(out, static_cast<std::uint32_t>(samples.size() * 2));
    for (const std::int16_t s : samples)
        Put16(out, static_cast<std::uint16_t>(s));
    return out;
}

TEST(ReadWav, ReadsMonoAndMixesStereoDownSkippingOtherChunks) {
    std::string error;
    const auto mono = ReadWav(
        Wav(1, 1, 22050, 16, Chunk("LIST", {7}) + Chunk("data", {0, 1000, -32768, 32767})), error);
    ASSERT_TRUE(mono) << error;
    EXPECT_EQ(mono->sampleRate, 22050);
    EXPECT_EQ(mono->samples, (std::vector<std::int16_t>{0, 1000, -32768, 32767}));

    // Each left and right pair becomes its mean: (100 + 300) / 2 = 200. The second pair sums to
    // -65536, which 16 bits cannot hold, so the sum must be made in a wider type.
    const auto stereo =
        ReadWav(Wav(1, 2, 48000, 16, Chunk("data", {100, 300, -32768, -32768})), error);
    ASSERT_TRUE(stereo) << error;
    EXPECT_EQ(stereo->samples, (std::vector<std::int16_t>{200, -32768}));
}

TEST(ReadWav, RefusesWhatItCannotPlayAndSaysWhy) {
    const std::string data = Chunk("data", {1, 2});
    std::string truncated = Wav(1, 1, 22050, 16, data);
    // The data chunk still announces 4 bytes but only 3 are left.
    truncated.resize(truncated.size() - 1);
    const struct {
        std::string bytes;
        const char* error;
    } cases[] = {
        {"", "not a RIFF WAVE file"},
        {"RIFF\x04\0\0\0AVI ", "not a RIFF WAVE file"},
        {Wav(1, 1, 22050, 8, data), "only 16-bit PCM is supported"},
        {Wav(3, 1, 22050, 16, data), "only 16-bit PCM is supported"},
        {Wav(1, 6, 22050, 16, data), "only mono or stereo is supported"},
        {Wav(1, 1, 12, 16, data), "a sample rate of 12 Hz is out of range"},
        {Wav(1, 1, 22050, 16, ""), "no data chunk"},
        {truncated, "the chunk \"data\" runs past the end of the file"},
    };
    for (const auto& c : cases) {
        // A fresh string per case, so a message left by the case before cannot pass for this one.
        std::string error;
        EXPECT_FALSE(ReadWav(c.bytes, error));
        EXPECT_EQ(error, c.error);
    }
}

// Every sound the game ships reads as a clip of a fraction of a second to a few seconds.
TEST(ReadWav, ReadsEveryShippedSound) {
    const std::filesystem::path folder = TestSupport::SourceDir() / "content" / "audio";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        SCOPED_TRACE(entry.path().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        std::string error;
        const auto clip = ReadWav(bytes, error);
        ASSERT_TRUE(clip) << error;
        const double seconds = static_cast<double>(clip->samples.size()) / clip->sampleRate;
        EXPECT_GT(seconds, 0.03);
        EXPECT_LT(seconds, 4.0);
        ++files;
    }
    // Without a minimum, an empty folder would pass with nothing read.
    EXPECT_GE(files, 11);
}

}  // namespace
}  // namespace Engine
