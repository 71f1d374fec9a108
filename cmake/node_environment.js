// Run before the program starts under node: the program sees the environment node was given
// (TMPDIR among it), where emscripten would otherwise hand it a fixed one of its own.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  if (typeof ENV === 'object' && typeof process === 'object' && process.env)
    Object.assign(ENV, process.env);
});
