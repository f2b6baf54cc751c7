/*
 * Turns an object's sound settings into calls to Audio::Play. Settings are read and range-checked
 * while the component is built, Awake then trades the clip's name for an id, and plays use that
 * id. Plays started by OnEnable or PlayCue go through Play, which varies the pitch.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/Audio.h"
#include "engine/core/ComponentTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace Engine {

namespace {

// A float setting refused outside [min, max].
auto Bounded(float AudioSource::*member, float min, float max, const char* rule) {
    return [member, min, max, rule](AudioSource& source, const Value& v,
                                    const BuildContext& ctx) -> SettingError {
        float value = 0;
        if (auto error = SettingReader<float>::Read(v, ctx, value)) return error;
        // Written as a negation so that NaN, which fails both comparisons, is refused too; the
        // member keeps its value on an error.
        if (!(value >= min && value <= max)) return std::string(rule);
        source.*member = value;
        return std::nullopt;
    };
}

// A spread in [-1, 1] from the play's number: varied, and the same on every run, so sound
// takes nothing from the game's random numbers.
float Spread(unsigned n) {
    n = (n ^ 61u) ^ (n >> 16);
    n *= 9u;
    n ^= n >> 4;
    n *= 0x27d4eb2du;
    n ^= n >> 15;
    // The remainder runs from 0 to 2000: 0 gives -1, 1500 gives 0.5 and 2000 gives 1.
    return static_cast<float>(n % 2001u) / 1000.0f - 1.0f;
}

}  // namespace

void AudioSource::RegisterSettings(ComponentTypeBuilder<AudioSource> type) {
    type.Field("clip", &AudioSource::_clip)
        .Field("cue", &AudioSource::_cue)
        .Field("playOnEnable", &AudioSource::_playOnEnable)
        .Custom("volume", Bounded(&AudioSource::_volume, 0, 1, "volume must be in [0, 1]"))
        .Custom("pitch", Bounded(&AudioSource::_pitch, 0.25f, 4, "pitch must be in [0.25, 4]"))
        .Custom("pitchSpread",
                Bounded(&AudioSource::_pitchSpread, 0, 0.5f, "pitchSpread must be in [0, 0.5]"))
        .Check([](const AudioSource& source) -> SettingError {
            if (source._clip.empty()) return std::string("clip is required");
            return std::nullopt;
        });
}

void AudioSource::Awake() {
    _id = Audio::Clip(_clip);
}

void AudioSource::OnEnable() {
    if (_playOnEnable) Play();
}

void AudioSource::Play() {
    // Returning here leaves _plays as it was, so silenced plays do not shift later pitches.
    if (Audio::IsSilent(World::Current())) return;
    // With _pitch 1, _pitchSpread 0.1 and a Spread of 0.5, the pitch is 1.05.
    const float pitch = _pitch * (1 + _pitchSpread * Spread(++_plays));
    Audio::Play(_id, _volume, pitch);
}

bool AudioSource::PlayCue(const GameObject& object, std::string_view cue) {
    bool played = false;
    object.ForEachComponent<AudioSource>([&](AudioSource& source) {
        if (source._cue != cue || !source.enabled()) return;
        source.Play();
        // Set even when Play returned early for silence: the result says that a source matched.
        played = true;
    });
    return played;
}

void RegisterAudioTypes() {
    RegisterComponent<AudioSource>("AudioSource");
}

}  // namespace Engine
