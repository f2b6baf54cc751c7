#pragma once

namespace Engine {

// The sound card, through SDL: mixes Audio::Mixer() into the system's default output
// (SDL_AUDIODRIVER picks another, "disk" writes it to SDL_DISKAUDIOFILE). In the browser,
// SDL's output is WebAudio, which the page resumes at the first touch or click.
class AudioDevice {
public:
    // False, with one log line, when there is no output: the game then carries on silent.
    static bool Open();
    static void Close();
};

}  // namespace Engine
