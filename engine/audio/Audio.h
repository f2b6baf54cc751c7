#pragma once

#include <string_view>

#include "engine/audio/AudioMixer.h"

namespace Engine {

class World;

// The process's sound: one mixer, fed by the game's thread, heard through the output a
// windowed program opens (AudioDevice); without one (headless runs, tests) nothing is
// queued and nothing is heard.
class Audio {
public:
    // What holds the sound paused; it plays only while none does.
    enum class Hold : unsigned {
        Paused = 1,     // the application is in the background
        Unfocused = 2,  // its window has lost the focus
        Game = 4,       // the game's own pause (a pause menu)
    };

    // A clip from the content folder ("audio/shot.wav"), read the first time it is named;
    // -1, with an error logged once, when it cannot be read.
    static AudioMixer::ClipId Clip(std::string_view path);
    // Starts the clip on a voice unless the sound is muted or held or no output is open.
    static void Play(AudioMixer::ClipId clip, float volume = 1, float pitch = 1);

    // The player's "Sound" switch: muted, nothing plays.
    static void SetMuted(bool muted);
    static bool Muted();
    static void SetHeld(Hold hold, bool held);

    // A world whose sources make no sound: a simulation run beside the game's (the solver's).
    static void SetSilentWorld(const World& world, bool silent);
    static bool IsSilent(const World& world);

    static AudioMixer& Mixer();
    // Set by the output while it runs.
    static void SetOutputOpen(bool open);
    static bool OutputOpen();
};

}  // namespace Engine
