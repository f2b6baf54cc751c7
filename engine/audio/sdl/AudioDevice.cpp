/*
 * Connects SDL's audio output to the shared mixer. Open starts SDL's audio, opens a device and
 * unpauses it; SDL then calls Fill for each buffer, and the mixer writes the samples. A nonzero
 * g_device marks the device as open, so Open on an open device and Close on a closed one do
 * nothing.
 */
#include "engine/audio/sdl/AudioDevice.h"

#include <SDL.h>

#include <cstdint>
#include <string>

#include "engine/audio/Audio.h"
#include "engine/platform/Log.h"

#ifdef __EMSCRIPTEN__
// SdlAudioDeps.js: referencing it links the JavaScript SDL's output needs.
extern "C" void ricochet_sdl_audio_deps();
#endif

namespace Engine {

namespace {

SDL_AudioDeviceID g_device = 0;

void Fill(void*, Uint8* stream, int bytes) {
    // SDL counts bytes and Mix counts samples: 1024 bytes of mono are 512 samples.
    Audio::Mixer().Mix(reinterpret_cast<std::int16_t*>(stream),
                       bytes / static_cast<int>(sizeof(std::int16_t)));
}

}  // namespace

bool AudioDevice::Open() {
    if (g_device != 0) return true;
#ifdef __EMSCRIPTEN__
    ricochet_sdl_audio_deps();
#endif
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Info(std::string("No sound: ") + SDL_GetError() + "; the game plays silent");
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;  // about 11 ms a buffer
    want.callback = &Fill;
    SDL_AudioSpec got{};
    // Only the rate may differ from the request, so Fill can rely on 16-bit mono.
    g_device = SDL_OpenAudioDevice(nullptr, 0, &want, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (g_device == 0) {
        Log::Info(std::string("No sound: ") + SDL_GetError() + "; the game plays silent");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // The device opens paused, so the rate is set before the first Mix.
    Audio::Mixer().SetOutputRate(got.freq);
    Audio::SetOutputOpen(true);
    SDL_PauseAudioDevice(g_device, 0);
    Log::Info("Sound: " + std::string(SDL_GetCurrentAudioDriver()) + " at " +
              std::to_string(got.freq) + " Hz");
    return true;
}

void AudioDevice::Close() {
    if (g_device == 0) return;
    SDL_CloseAudioDevice(g_device);
    g_device = 0;
    Audio::SetOutputOpen(false);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace Engine
