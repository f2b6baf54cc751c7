/*
 * Plays sounds through the real audio device code, with SDL writing to a file in place of a sound
 * card, and looks for the sound in the samples written. The fixture picks the driver before a test
 * opens the device; a test then plays, waits in PlayFor while the device mixes, and collects the
 * output with Written, which closes the device. The mixer, mute and hold states are reached
 * through Audio and outlive a test, so the destructor resets them. The last test covers a device
 * that fails to open.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/sdl/AudioDevice.h"
#include "engine/platform/Log.h"
#include "tests/support/TempDir.h"

namespace Engine {
namespace {

using namespace std::chrono_literals;

// SDL's "disk" driver writes what the device plays to a file, paced like a sound card.
class DiskAudio : public testing::Test {
protected:
    // SDL reads these variables when the device opens, so they must be set before
    // AudioDevice::Open.
    DiskAudio() {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    }
    ~DiskAudio() override {
        AudioDevice::Close();
        Audio::Mixer().StopAll();
        Audio::SetMuted(false);
        Audio::SetHeld(Audio::Hold::Game, false);
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
    }

    // Mixes on until `frames` more frames have been played (3 s at most).
    void PlayFor(std::uint64_t frames) {
        // The target is relative because the mixer's count may already be above zero. A stalled
        // device only ends the wait at the deadline, without a failure here; callers notice it by
        // the length of the output.
        const std::uint64_t until = Audio::Mixer().FramesMixed() + frames;
        const auto deadline = std::chrono::steady_clock::now() + 3s;
        while (Audio::Mixer().FramesMixed() < until && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(2ms);
    }

    std::vector<std::int16_t> Written() {
        // Closing first ends the writing, so the file is complete when read. The destructor closes
        // again, so Close must bear a second call.
        AudioDevice::Close();
        std::ifstream in(file, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        std::vector<std::int16_t> samples(bytes.size() / 2);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
        return samples;
    }

    // The peak over from up to but not including to, cut off at the end of the samples. An empty
    // range gives 0, the same as silence, so callers check the length first.
    static int Loudest(const std::vector<std::int16_t>& samples, std::uint64_t from,
                       std::uint64_t to) {
        int loudest = 0;
        for (std::uint64_t i = from; i < std::min<std::uint64_t>(to, samples.size()); ++i)
            loudest = std::max(loudest, std::abs(static_cast<int>(samples[i])));
        return loudest;
    }

    // Members initialize in this order: file needs dir's path.
    TestSupport::TempDir dir;
    std::string file = (dir.path() / "out.raw").string();
    AudioMixer::ClipId tone =
        Audio::Mixer().AddClip(AudioClip{24000, std::vector<std::int16_t>(2400, 8000)});  // 0.1 s
};

TEST_F(DiskAudio, APlayedClipIsHeardWithin50MsAndSilenceAroundIt) {
    LogCapture log;
    ASSERT_TRUE(AudioDevice::Open());
    EXPECT_TRUE(log.Contains(LogChannel::Info, "Sound: disk at "));
    const int rate = Audio::Mixer().OutputRate();
    PlayFor(rate / 20);
    // Read before Play, so the tone cannot start earlier than this frame. It also serves as an
    // index into the output, one sample per frame.
    const std::uint64_t at = Audio::Mixer().FramesMixed();
    Audio::Play(tone, 0.5f);
    PlayFor(rate / 5);
    const std::vector<std::int16_t> out = Written();
    ASSERT_GE(out.size(), at + rate / 5);
    EXPECT_EQ(Loudest(out, 0, at), 0);
    // The tone's 8000 at volume 0.5 peaks near 4000; 3000 leaves some margin.
    EXPECT_GT(Loudest(out, at, at + rate / 20), 3000);
}

TEST_F(DiskAudio, MutedOrHeldNothingIsHeard) {
    ASSERT_TRUE(AudioDevice::Open());
    const int rate = Audio::Mixer().OutputRate();
    Audio::SetMuted(true);
    Audio::Play(tone);
    // As long as the tone itself: 2400 samples at 24000 Hz last 0.1 s.
    PlayFor(rate / 10);
    Audio::SetMuted(false);
    Audio::SetHeld(Audio::Hold::Game, true);
    Audio::Play(tone);
    PlayFor(rate / 10);
    const std::vector<std::int16_t> out = Written();
    ASSERT_GE(out.size(), static_cast<std::size_t>(rate / 5));
    EXPECT_EQ(Loudest(out, 0, out.size()), 0);
}

TEST(NoAudioDevice, TheGameCarriesOnSilentWithOneLogLine) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    LogCapture log;
    EXPECT_FALSE(AudioDevice::Open());
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_FALSE(Audio::OutputOpen());
    const std::vector<std::string> lines = log.Texts(LogChannel::Info);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.starts_with("No sound: "); }),
              1)
        << testing::PrintToString(lines);
    // Nothing is queued without an output: mixing by hand finds no voice to start.
    const auto tone = Audio::Mixer().AddClip(AudioClip{48000, {5000, 5000}});
    Audio::Play(tone);
    // Starts at 1 so that the 0 expected below shows Mix wrote silence.
    std::int16_t sample = 1;
    Audio::Mixer().Mix(&sample, 1);
    EXPECT_EQ(sample, 0);
    EXPECT_EQ(Audio::Mixer().ActiveVoices(), 0);
}

}  // namespace
}  // namespace Engine
