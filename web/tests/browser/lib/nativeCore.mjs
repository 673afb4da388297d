// The native programs of the end-to-end tests: tarvelo-host (TARVELO_HOST_BIN,
// else the release build) and the fake DSM device (FAKE_NAS_BIN or
// TARVELO_FAKE_NAS_BIN, else built beside the host). Both run as child processes
// inside the suite's own network namespace.
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';

const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../../..');
export const hostBinary = path.resolve(repoRoot, process.env.TARVELO_HOST_BIN ?? 'build/release/tarvelo-host');
export const fakeNasBinary = path.resolve(
  repoRoot,
  process.env.FAKE_NAS_BIN ?? process.env.TARVELO_FAKE_NAS_BIN ?? path.join(path.dirname(hostBinary), 'fake-nas'),
);
export const binariesPresent = existsSync(hostBinary) && existsSync(fakeNasBinary);

const START_TIMEOUT_MS = 10_000;

/**
 * The demo device on one port the system picks on 127.0.0.1, over HTTPS or
 * plain HTTP. `address` answers its origin ("https://127.0.0.1:port") once it
 * listens.
 */
export class FakeNasProcess {
  constructor({ scheme = 'https' } = {}) {
    this.output = '';
    const ports = scheme === 'https' ? ['--https-port', '0', '--no-http'] : ['--no-https', '--http-port', '0'];
    // Its standard input is a pipe: closing it (or this process ending) stops the device.
    this.child = spawn(fakeNasBinary, ['--demo', ...ports], { stdio: ['pipe', 'pipe', 'pipe'] });
    this.child.stdin.on('error', () => {});
    this.child.stderr.on('data', (chunk) => {
      this.output += chunk;
    });
    this.exited = new Promise((resolve) => this.child.once('exit', resolve));
    const listening = new RegExp(`listening on (${scheme}://127\\.0\\.0\\.1:\\d+)`);
    this.address = new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`fake-nas did not start: ${this.output}`)), START_TIMEOUT_MS);
      this.exited.then(() => {
        clearTimeout(timer);
        reject(new Error(`fake-nas ended: ${this.output}`));
      });
      createInterface({ input: this.child.stdout }).on('line', (line) => {
        this.output += `${line}\n`;
        const match = listening.exec(line);
        if (match) {
          clearTimeout(timer);
          resolve(match[1]);
        }
      });
    });
  }

  async close() {
    this.child.stdin.end();
    const timer = setTimeout(() => this.child.kill('SIGKILL'), 5000);
    await this.exited;
    clearTimeout(timer);
  }
}
