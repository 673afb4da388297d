// The fake native bridge, installed by an init script before the page's own
// script runs. Each command answers from the scenario table: {ok: value},
// {error: text}, or a list of those answered in turn (the last one repeats).
// Every call is recorded in order.

export const DEFAULT_SCENARIO = {
  'plugin:window|minimize': { ok: null },
  'plugin:window|maximize': { ok: null },
  'plugin:window|unmaximize': { ok: null },
  'plugin:window|close': { ok: null },
  'plugin:window|is_maximized': { ok: false },
  'plugin:window|start_dragging': { ok: null },
  'plugin:opener|open_url': { ok: null },
  secure_load: { ok: null },
  secure_save: { ok: null },
};

/** Runs inside the page (serialised by addInitScript). */
export function installFakeBridge(initial) {
  const calls = [];
  const table = { ...initial.scenario };
  window.__TARVELO_EXPOSE_STORES__ = true;
  window.__TARVELO_FAKE__ = {
    calls,
    setAnswer(cmd, answer) {
      table[cmd] = answer;
    },
  };
  window.__TARVELO_INTERNALS__ = {
    invoke(cmd, args) {
      calls.push({ cmd, args: JSON.parse(JSON.stringify(args ?? {})) });
      let answer = table[cmd];
      if (Array.isArray(answer)) answer = answer.length > 1 ? answer.shift() : answer[0];
      if (answer === undefined) return Promise.reject(`Command ${cmd} not found`);
      if ('error' in answer) return Promise.reject(answer.error);
      return Promise.resolve(answer.ok);
    },
  };
}

/** Test-side handle on the page's fake bridge. */
export class FakeBridge {
  constructor(page) {
    this.page = page;
    this.scenario = { ...DEFAULT_SCENARIO };
  }

  /** Sets answers for the next page load (call before page.goto). */
  answer(cmd, answer) {
    this.scenario[cmd] = answer;
  }

  async install() {
    await this.page.addInitScript(installFakeBridge, { scenario: this.scenario });
  }

  /** Changes an answer in the page that is already loaded. */
  async answerNow(cmd, answer) {
    await this.page.evaluate(([name, value]) => window.__TARVELO_FAKE__.setAnswer(name, value), [cmd, answer]);
  }

  async calls(filter) {
    const calls = await this.page.evaluate(() => window.__TARVELO_FAKE__.calls.slice());
    return filter ? calls.filter((call) => filter(call.cmd)) : calls;
  }

  async windowCalls() {
    return this.calls((cmd) => cmd.startsWith('plugin:window|'));
  }
}
