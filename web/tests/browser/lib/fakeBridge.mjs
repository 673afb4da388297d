// The fake native bridge, installed by an init script before the page's own
// script runs. Each command answers from the scenario table: {ok: value},
// {error: text}, or a list of those answered in turn (the last one repeats).
// Every call is recorded in order. The table starts with the window's and the
// store's commands and the shared demo device's reads (demoDevice.mjs); a test
// answers what it tests on top. A command the table has no answer for (every
// write, unless a test answers it) is rejected in the page and reported to the
// test, which then fails (see the `bridge` fixture), so that nothing passes on
// an answer nobody chose.
import { DEMO_DEVICE } from './demoDevice.mjs';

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

/** The name of the function through which the page reports a command without an answer. */
const UNANSWERED = '__tarveloFakeUnanswered';

/** Runs inside the page (serialised by addInitScript). */
export function installFakeBridge(initial) {
  const calls = [];
  const table = { ...initial.scenario };
  const record = (cmd, args) => calls.push({ cmd, args: JSON.parse(JSON.stringify(args ?? {})) });
  window.__TARVELO_EXPOSE_STORES__ = true;
  window.__TARVELO_FAKE__ = {
    calls,
    setAnswer(cmd, answer) {
      table[cmd] = answer;
    },
    /** Records a call that a wrapper of this bridge answers itself. */
    record,
  };
  window.__TARVELO_INTERNALS__ = {
    invoke(cmd, args) {
      record(cmd, args);
      let answer = table[cmd];
      if (Array.isArray(answer)) answer = answer.length > 1 ? answer.shift() : answer[0];
      if (answer === undefined) {
        window[initial.unanswered]?.(cmd);
        return Promise.reject(`The fake bridge has no answer for ${cmd}`);
      }
      if ('error' in answer) return Promise.reject(answer.error);
      return Promise.resolve(answer.ok);
    },
  };
}

/** Test-side handle on the page's fake bridge. */
export class FakeBridge {
  constructor(page) {
    this.page = page;
    this.scenario = { ...DEFAULT_SCENARIO, ...DEMO_DEVICE };
    /** The commands the page called that the scenario had no answer for, in order. */
    this.unanswered = [];
  }

  /** Sets answers for the next page load (call before page.goto). */
  answer(cmd, answer) {
    this.scenario[cmd] = answer;
  }

  async install() {
    await this.page.exposeFunction(UNANSWERED, (cmd) => {
      this.unanswered.push(cmd);
    });
    await this.page.addInitScript(installFakeBridge, { scenario: this.scenario, unanswered: UNANSWERED });
  }

  /** The unanswered commands, once every report the page has sent has arrived. */
  async unansweredCommands() {
    // A round trip: the page's reports travel ahead of its answer to this one.
    if (!this.page.isClosed()) await this.page.evaluate(() => 0).catch(() => {});
    return [...new Set(this.unanswered)];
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
