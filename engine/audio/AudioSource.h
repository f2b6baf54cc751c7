#pragma once

#include <string>
#include <string_view>

#include "engine/audio/AudioMixer.h"
#include "engine/core/Component.h"

namespace Engine {

class GameObject;

// A sound an object makes, set up in the data files: its clip (a WAV file in the content
// folder), volume, pitch and a random spread of pitch, and the cue the game plays it by
// ("shot", "hit"), or playOnEnable to sound when the object appears.
class AudioSource : public Component {
public:
    void Awake() override;
    void OnEnable() override;

    void Play();
    // Plays every enabled source of the object with this cue; false when it has none.
    static bool PlayCue(const GameObject& object, std::string_view cue);

    const std::string& Clip() const { return _clip; }
    const std::string& Cue() const { return _cue; }
    float Volume() const { return _volume; }

    static void RegisterSettings(ComponentTypeBuilder<AudioSource> type);

private:
    std::string _clip;
    std::string _cue;
    float _volume = 1;
    float _pitch = 1;
    float _pitchSpread = 0;  // each play's pitch is off by up to this fraction either way
    bool _playOnEnable = false;
    AudioMixer::ClipId _id = -1;
    unsigned _plays = 0;
};

void RegisterAudioTypes();

}  // namespace Engine
