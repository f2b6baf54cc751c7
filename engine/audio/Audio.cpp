/*
 * Holds the process's one mixer and decides what may reach it. Clip turns a path into an id,
 * loading the file on first use, and Play passes that id on only if the mute, hold and output
 * flags allow. Silent worlds are merely recorded here: Play is given no world, so its callers have
 * to ask IsSilent themselves.
 */
#include "engine/audio/Audio.h"

#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include "engine/core/Resources.h"
#include "engine/platform/Log.h"

namespace Engine {

namespace {

struct State {
    AudioMixer mixer;
    // The transparent comparison lets Clip search with a string_view without building a string.
    std::map<std::string, AudioMixer::ClipId, std::less<>> clips;
    std::set<const World*> silent;
    // One bit for each Hold that is in force.
    unsigned held = 0;
    bool muted = false;
    bool outputOpen = false;

    void Apply() { mixer.SetPaused(held != 0); }
};

State& Shared() {
    static State state;
    return state;
}

AudioMixer::ClipId Load(const std::string& path) {
    const std::filesystem::path file = Resources::ContentDir() / path;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Log::Error("Sound \"" + path + "\": cannot read " + file.string());
        return -1;
    }
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string error;
    std::optional<AudioClip> clip = ReadWav(bytes, error);
    if (!clip) {
        Log::Error("Sound \"" + path + "\": " + error);
        return -1;
    }
    const AudioMixer::ClipId id = Shared().mixer.AddClip(std::move(*clip));
    if (id < 0) Log::Error("Sound \"" + path + "\": the mixer holds its most clips already");
    return id;
}

}  // namespace

AudioMixer::ClipId Audio::Clip(std::string_view path) {
    State& s = Shared();
    if (const auto it = s.clips.find(path); it != s.clips.end()) return it->second;
    const AudioMixer::ClipId id = Load(std::string(path));
    // A failed load is stored too, as -1, so the file is not tried again and its error is not
    // logged again.
    s.clips.emplace(std::string(path), id);
    return id;
}

void Audio::Play(AudioMixer::ClipId clip, float volume, float pitch) {
    State& s = Shared();
    // A sound started while held would be heard late, out of place, when the hold ends.
    if (s.muted || s.held != 0 || !s.outputOpen || clip < 0) return;
    s.mixer.Play(clip, volume, pitch);
}

void Audio::SetMuted(bool muted) {
    State& s = Shared();
    // Cuts the voices only on the change to muted; unmuting does not bring them back.
    if (muted && !s.muted) s.mixer.StopAll();
    s.muted = muted;
}

bool Audio::Muted() {
    return Shared().muted;
}

void Audio::SetHeld(Hold hold, bool held) {
    State& s = Shared();
    const auto bit = static_cast<unsigned>(hold);
    // Holds are bits, not a count: with Paused and Game set (1 | 4 = 5), releasing Paused leaves 4
    // and the mixer stays paused. Setting a hold twice needs one release.
    s.held = held ? (s.held | bit) : (s.held & ~bit);
    s.Apply();
}

// Worlds are known by address alone, so a silent world should be removed before it is destroyed,
// or a later one at the same address would count as silent.
void Audio::SetSilentWorld(const World& world, bool silent) {
    if (silent) {
        Shared().silent.insert(&world);
    } else {
        Shared().silent.erase(&world);
    }
}

bool Audio::IsSilent(const World& world) {
    return Shared().silent.contains(&world);
}

AudioMixer& Audio::Mixer() {
    return Shared().mixer;
}

void Audio::SetOutputOpen(bool open) {
    Shared().outputOpen = open;
}

bool Audio::OutputOpen() {
    return Shared().outputOpen;
}

}  // namespace Engine
