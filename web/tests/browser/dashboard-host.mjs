// The system views against the real core: the demo `fake-nas` device on plain
// HTTP, a `tarvelo-host` child signed in to it, and a page whose bridge forwards
// to that host.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { attachHostBridge, HostProcess } from './lib/hostBridge.mjs';
import { FakeNasProcess, hostBinary } from './lib/nativeCore.mjs';

/** A signed-in native session on the demo device, and a page bridged to it. */
export async function openOnRealCore(page) {
  const configHome = mkdtempSync(path.join(tmpdir(), 'tarvelo-dashview-'));
  const device = new FakeNasProcess({ scheme: 'http' });
  const address = await device.address;
  const host = new HostProcess(hostBinary, { ...process.env, XDG_CONFIG_HOME: configHome, HOME: configHome });
  const login = await host.call('nas_login', {
    request: { address, username: 'demo', password: 'demo', otp_code: null, device_id: null },
  });
  await page.addInitScript(() => {
    window.__TARVELO_EXPOSE_STORES__ = true;
  });
  await attachHostBridge(page, host);
  return {
    address,
    login,
    host,
    async close() {
      await host.close();
      await device.close();
      rmSync(configHome, { recursive: true, force: true });
    },
  };
}
