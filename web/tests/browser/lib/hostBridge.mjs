// A bridge to the real native core: calls from the page go to a tarvelo-host
// child process, one JSON line per call on its standard input, answers read
// back line by line from its standard output.
import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';

// A call that gets no answer in this time fails the test instead of hanging it.
const CALL_TIMEOUT_MS = 10_000;

export class HostProcess {
  constructor(binary, environment, args = []) {
    this.nextId = 1;
    this.pending = new Map();
    this.stderr = '';
    this.ended = null;
    this.child = spawn(binary, args, { env: environment, stdio: ['pipe', 'pipe', 'pipe'] });
    this.child.stderr.on('data', (chunk) => {
      this.stderr += chunk;
    });
    // A write to a host that has gone is reported through the exit below.
    this.child.stdin.on('error', () => {});
    this.exited = new Promise((resolve) => this.child.once('exit', (code, signal) => resolve({ code, signal })));
    this.exited.then(({ code, signal }) => {
      this.ended = new Error(`tarvelo-host ended (${code ?? signal}) ${this.stderr}`.trim());
      for (const { reject } of this.pending.values()) reject(this.ended);
      this.pending.clear();
    });
    createInterface({ input: this.child.stdout }).on('line', (line) => this.onLine(line));
  }

  onLine(line) {
    let reply;
    try {
      reply = JSON.parse(line);
    } catch {
      return;
    }
    const waiter = this.pending.get(reply.id);
    if (!waiter) return;
    this.pending.delete(reply.id);
    clearTimeout(waiter.timer);
    waiter.resolve('error' in reply ? { error: reply.error } : { ok: reply.ok });
  }

  /** Resolves with {ok: value} or {error: text}. */
  call(cmd, args) {
    if (this.ended) return Promise.reject(this.ended);
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.pending.delete(id);
        reject(new Error(`tarvelo-host gave no answer to ${cmd} within ${CALL_TIMEOUT_MS} ms`));
      }, CALL_TIMEOUT_MS);
      this.pending.set(id, { resolve, reject, timer });
      this.child.stdin.write(`${JSON.stringify({ id, cmd, args: args ?? {} })}\n`);
    });
  }

  async close() {
    this.child.stdin.end();
    const timer = setTimeout(() => this.child.kill('SIGKILL'), 5000);
    await this.exited;
    clearTimeout(timer);
  }
}

/** Runs inside the page: the internal bridge object forwards to the exposed function. */
export function installHostBridge() {
  window.__TARVELO_INTERNALS__ = {
    async invoke(cmd, args) {
      const reply = await window.__tarveloHostInvoke(cmd, args ?? {});
      if ('error' in reply) throw reply.error;
      return reply.ok;
    },
  };
}

export async function attachHostBridge(page, host) {
  await page.exposeFunction('__tarveloHostInvoke', (cmd, args) => host.call(cmd, args));
  await page.addInitScript(installHostBridge);
}
