// What the game's page tests share: its readiness, its state as the page reports it, and the
// console line of a page served without a gm.json (it then plays offline).

export const NO_GM_CONFIG = /Failed to load resource: .*\/gm\.json\)$/;

export const gameState = async (browser) =>
  JSON.parse(await browser.evaluate('Module.ricochetState()'));

export const waitForReady = (browser, options = {}) =>
  browser.waitFor('Module.ricochetReady === true', {
    timeoutMs: 60000, what: 'the first frame of the game (Module.ricochetReady)', ...options,
  });
