// SDL's WebAudio output calls these two from its JavaScript: autoResumeAudioContext starts
// the sound at the first key, click or touch (browsers allow sound only after one), dynCall
// runs the mixing callback. Emscripten's own SDL port would pull them in; a library of our
// own SDL build has to ask for them.
mergeInto(LibraryManager.library, {
    ricochet_sdl_audio_deps__deps: ["$autoResumeAudioContext", "$dynCall"],
    ricochet_sdl_audio_deps: function () {},
});
