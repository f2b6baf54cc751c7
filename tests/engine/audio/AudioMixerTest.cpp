/*
 * Drives an AudioMixer by hand, without a device or a second thread, so the expected output can be
 * given to the exact sample. A test adds clips, queues them with Play and calls Mix, which takes
 * up the queued plays and produces the next frames. Voice counts are therefore read only after a
 * Mix. Together the tests pin down volume, pitch, resampling, voice limits, pausing, clipping and
 * what is refused.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/audio/AudioMixer.h"

namespace Engine {
namespace {

AudioClip Constant(std::int16_t value, int frames, int rate = 48000) {
    return AudioClip{rate, std::vector<std::int16_t>(static_cast<std::size_t>(frames), value)};
}

std::vector<std::int16_t> Mix(AudioMixer& mixer, int frames) {
    // The filler 12345 would show up in a comparison if Mix left a frame unwritten, even where
    // silence is expected.
    std::vector<std::int16_t> out(static_cast<std::size_t>(frames), 12345);
    mixer.Mix(out.data(), frames);
    return out;
}

// Frames until the mixer's voices are all done, mixing one frame at a time.
int FramesUntilSilent(AudioMixer& mixer, int limit) {
    for (int frames = 1; frames <= limit; ++frames) {
        Mix(mixer, 1);
        if (mixer.ActiveVoices() == 0) return frames;
    }
    // The limit ran out with a voice still playing; -1 is far from any expected length, so the
    // caller's check fails.
    return -1;
}

TEST(AudioMixer, AVoiceIsItsSamplesTimesItsVolumeAndVoicesAdd) {
    AudioMixer mixer(48000);
    const auto ramp = mixer.AddClip(AudioClip{48000, {1000, 2000, 3000, 4000}});
    const auto flat = mixer.AddClip(Constant(-600, 2));
    ASSERT_TRUE(mixer.Play(ramp, 0.5f, 1));
    ASSERT_TRUE(mixer.Play(flat, 1, 1));
    // The ramp at half volume is 500, 1000, 1500, 2000; the flat clip takes 600 off the first two.
    // After the clips end, silence fills the rest and still counts as mixed frames.
    EXPECT_EQ(Mix(mixer, 6), (std::vector<std::int16_t>{-100, 400, 1500, 2000, 0, 0}));
    EXPECT_EQ(mixer.ActiveVoices(), 0);
    EXPECT_EQ(mixer.FramesMixed(), 6u);
}

// A clip lasts its length scaled by its rate over the output's and divided by its pitch.
TEST(AudioMixer, PitchAndTheClipsRateSetHowLongItPlays) {
    // The position advances by clipRate / 48000 * pitch per frame and has 479 steps to go from the
    // first sample to the last. At 24000 Hz that is 479 / 0.5 + 1 = 959 frames; at pitch 2 it is
    // 479 / 2 + 1, about 241.
    const struct {
        int clipRate;
        float pitch;
        int expectedFrames;
    } cases[] = {
        {48000, 1, 480}, {48000, 2, 241}, {24000, 1, 959}, {22050, 1, 1044}, {48000, 0.5f, 959}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.clipRate) + " Hz at pitch " + std::to_string(c.pitch));
        AudioMixer mixer(48000);
        mixer.Play(mixer.AddClip(Constant(1000, 480, c.clipRate)), 1, c.pitch);
        const int frames = FramesUntilSilent(mixer, 4000);
        EXPECT_NEAR(frames, c.expectedFrames, 1);
    }
}

TEST(AudioMixer, ResampledVoicesInterpolateBetweenSamples) {
    AudioMixer mixer(48000);
    mixer.Play(mixer.AddClip(AudioClip{24000, {0, 1000, 2000, 3000}}), 1, 1);
    const std::vector<std::int16_t> out = Mix(mixer, 6);
    // Each output frame moves half a sample on, so every second value is the mean of its
    // neighbours: position 0.5 gives 500.
    EXPECT_EQ(out, (std::vector<std::int16_t>{0, 500, 1000, 1500, 2000, 2500}));
}

TEST(AudioMixer, WhenEveryVoicePlaysTheOldestGivesWay) {
    AudioMixer mixer(48000);
    std::vector<AudioMixer::ClipId> clips;
    // Clip i holds the value i + 1, so the sum tells which voices still play.
    for (int i = 0; i < AudioMixer::Voices + 2; ++i)
        clips.push_back(mixer.AddClip(Constant(static_cast<std::int16_t>(i + 1), 100)));
    for (const auto clip : clips)
        mixer.Play(clip, 1, 1);
    const std::vector<std::int16_t> out = Mix(mixer, 1);
    EXPECT_EQ(mixer.ActiveVoices(), AudioMixer::Voices);
    int expected = 0;
    // The clips holding 1 and 2 were played first and had to go. With 4 voices, say, the sum would
    // be 3 + 4 + 5 + 6 = 18.
    for (int i = 2; i < AudioMixer::Voices + 2; ++i)
        expected += i + 1;
    EXPECT_EQ(out[0], expected);
}

TEST(AudioMixer, PauseHoldsEveryVoiceGainZeroSilencesStopAllEnds) {
    AudioMixer mixer(48000);
    const auto clip = mixer.AddClip(AudioClip{48000, {100, 200, 300, 400}});
    mixer.Play(clip, 1, 1);
    EXPECT_EQ(Mix(mixer, 2), (std::vector<std::int16_t>{100, 200}));
    mixer.SetPaused(true);
    EXPECT_EQ(Mix(mixer, 3), (std::vector<std::int16_t>{0, 0, 0}));
    mixer.SetPaused(false);
    // Resumes at the third sample, so the three paused frames used up none of the clip.
    EXPECT_EQ(Mix(mixer, 2), (std::vector<std::int16_t>{300, 400}));

    mixer.Play(clip, 1, 1);
    mixer.SetGain(0);
    EXPECT_EQ(Mix(mixer, 2), (std::vector<std::int16_t>{0, 0}));
    mixer.SetGain(1);
    EXPECT_EQ(Mix(mixer, 1), (std::vector<std::int16_t>{300}));  // it ran on, unheard
    mixer.StopAll();
    // The sample 400 was still to come, so the 0 shows that StopAll cut the voice short.
    EXPECT_EQ(Mix(mixer, 1), (std::vector<std::int16_t>{0}));
    EXPECT_EQ(mixer.ActiveVoices(), 0);
}

TEST(AudioMixer, LoudSumsClipInsteadOfWrappingAround) {
    AudioMixer mixer(48000);
    const auto loud = mixer.AddClip(Constant(30000, 4));
    const auto quiet = mixer.AddClip(Constant(-30000, 4));
    for (int i = 0; i < 3; ++i)
        mixer.Play(loud, 1, 1);
    // The sum is 90000; wrapped to 16 bits it would come out as 24464.
    EXPECT_EQ(Mix(mixer, 1)[0], 32767);
    // Removes the loud voices, which have three frames left and would cancel the quiet ones. Plays
    // queued after StopAll must still start.
    mixer.StopAll();
    for (int i = 0; i < 3; ++i)
        mixer.Play(quiet, 1, 1);
    EXPECT_EQ(Mix(mixer, 1)[0], -32768);
}

TEST(AudioMixer, RefusesUnknownClipsBadPitchesAndAFullQueue) {
    AudioMixer mixer(48000);
    const auto clip = mixer.AddClip(Constant(1, 10));
    EXPECT_FALSE(mixer.Play(clip + 1, 1, 1));
    EXPECT_FALSE(mixer.Play(-1, 1, 1));
    EXPECT_FALSE(mixer.Play(clip, 1, 0));
    int accepted = 0;
    // The bound of 1000 ends the loop should the queue never fill.
    while (mixer.Play(clip, 1, 1) && accepted < 1000)
        ++accepted;
    EXPECT_EQ(accepted, 64);  // until the audio thread takes them
    // One Mix empties the queue, which makes room for the next Play.
    Mix(mixer, 1);
    EXPECT_TRUE(mixer.Play(clip, 1, 1));

    // Starts at 1 because one clip is already in; the loop fills the table to exactly MaxClips.
    for (int i = 1; i < AudioMixer::MaxClips; ++i)
        ASSERT_GE(mixer.AddClip(Constant(1, 1)), 0);
    EXPECT_EQ(mixer.AddClip(Constant(1, 1)), -1);
}

}  // namespace
}  // namespace Engine
