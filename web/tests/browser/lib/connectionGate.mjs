// Holds chosen commands of the page's bridge until the test lets them finish,
// so that the states in between (connecting, testing) can be seen. The call
// itself reaches the bridge at once (and is recorded there); only its answer
// waits. Works whichever bridge the page gets, since it wraps the bridge object
// when the page's start-up assigns it.

/** Runs inside the page (serialised by addInitScript). */
export function installConnectionGate() {
  const held = new Set();
  const pending = [];
  window.__TARVELO_GATE__ = {
    hold(cmd) {
      held.add(cmd);
    },
    pendingCount(cmd) {
      return pending.filter((entry) => entry.cmd === cmd).length;
    },
    release(cmd) {
      held.delete(cmd);
      for (const entry of pending.splice(0)) {
        if (entry.cmd === cmd) entry.settle();
        else pending.push(entry);
      }
    },
  };
  let bridge;
  Object.defineProperty(window, '__TARVELO_INTERNALS__', {
    configurable: true,
    get: () => bridge,
    set(value) {
      const inner = value;
      bridge = {
        invoke(cmd, args) {
          const answer = inner.invoke(cmd, args);
          if (!held.has(cmd)) return answer;
          return new Promise((resolve) => pending.push({ cmd, settle: () => resolve(answer) }));
        },
      };
    },
  });
}

export class ConnectionGate {
  constructor(page) {
    this.page = page;
  }

  static async install(page) {
    await page.addInitScript(installConnectionGate);
    return new ConnectionGate(page);
  }

  hold(cmd) {
    return this.page.evaluate((name) => window.__TARVELO_GATE__.hold(name), cmd);
  }

  /** Waits until a held call of the command is waiting for its answer. */
  async waitPending(cmd) {
    await this.page.waitForFunction((name) => window.__TARVELO_GATE__.pendingCount(name) > 0, cmd);
  }

  release(cmd) {
    return this.page.evaluate((name) => window.__TARVELO_GATE__.release(name), cmd);
  }
}

/** Collects the page's console lines as {type, text}. */
export function collectConsole(page) {
  const lines = [];
  page.on('console', (message) => lines.push({ type: message.type(), text: message.text() }));
  return lines;
}

/** The connection store's state, read in the page. */
export function storeState(page) {
  return page.evaluate(() => {
    const { connections, activeNas, isConnecting, connectionError } = window.__TARVELO_STORES__.connection.getState();
    return { connections, activeNas, isConnecting, connectionError };
  });
}

/** A sign-in reply as the native side gives it. */
export function loginOk(fields = {}) {
  return {
    ok: {
      success: true,
      error: null,
      error_code: null,
      host: '127.0.0.1',
      port: 5001,
      use_https: true,
      model: 'DS923+',
      dsm_version: 'DSM 7.2.2-72806',
      serial: '2260NEW',
      hostname: 'fresh-nas',
      is_admin: true,
      did: null,
      certificate_sha256: null,
      ...fields,
    },
  };
}

export function loginRefused(error, code) {
  return {
    ok: {
      success: false,
      error,
      error_code: code ?? null,
      host: null,
      port: null,
      use_https: null,
      model: null,
      dsm_version: null,
      serial: null,
      hostname: null,
      is_admin: null,
      did: null,
      certificate_sha256: null,
    },
  };
}
