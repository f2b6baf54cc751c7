// The test programs run under node: they read its environment (RICOCHET_SOURCE_DIR, TZ,
// HOME) as a desktop program reads its own.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  Object.assign(ENV, process.env);
});
