import { afterEach, describe, expect, it } from 'vitest';
import { call, onDeviceReach } from '../../src/commands';
import { BRIDGE_MISSING_ERROR, errorText, invoke } from '../../src/lib/invoke';

type Bridge = { invoke: (cmd: string, args: Record<string, unknown>) => Promise<unknown> };

function installWindow(bridge?: Bridge) {
  (globalThis as { window?: unknown }).window = bridge ? { __TARVELO_INTERNALS__: bridge } : {};
}

afterEach(() => {
  delete (globalThis as { window?: unknown }).window;
});

describe('invoke', () => {
  it('passes the name and the argument object, empty when omitted, and resolves with the value', async () => {
    const seen: unknown[] = [];
    installWindow({
      invoke: async (cmd, args) => {
        seen.push([cmd, args]);
        return { success: true, data: { files: [] } };
      },
    });
    await expect(invoke('file_list', { request: { folder_path: '/home' } })).resolves.toEqual({ success: true, data: { files: [] } });
    await expect(invoke('nas_logout')).resolves.toBeDefined();
    expect(seen).toEqual([
      ['file_list', { request: { folder_path: '/home' } }],
      ['nas_logout', {}],
    ]);
  });

  it.each([
    ['a plain text', 'Not connected', 'Not connected'],
    ['an Error', new Error('Network error: refused'), 'Network error: refused'],
    ['an object with a message', { message: 'Command x not allowed by ACL' }, 'Command x not allowed by ACL'],
    ['something else', 42, '42'],
  ])('a rejection with %s arrives as a plain text', async (_kind, reason, text) => {
    installWindow({ invoke: () => Promise.reject(reason) });
    await expect(invoke('get_proxy_port')).rejects.toBe(text);
  });

  it('rejects with a text when the bridge is missing or throws synchronously', async () => {
    installWindow();
    await expect(invoke('nas_discover')).rejects.toBe(BRIDGE_MISSING_ERROR);
    installWindow({
      invoke: () => {
        throw new Error('boom');
      },
    });
    await expect(invoke('nas_discover')).rejects.toBe('boom');
  });

  it('errorText keeps texts and unwraps messages', () => {
    expect(errorText('x')).toBe('x');
    expect(errorText(new TypeError('y'))).toBe('y');
    expect(errorText(null)).toBe('null');
  });
});

describe('call', () => {
  it('hands the name and the arguments to the bridge, an empty object when the command takes none', async () => {
    const seen: unknown[] = [];
    installWindow({
      invoke: async (cmd, args) => {
        seen.push([cmd, args]);
        return cmd === 'secure_load' ? 'stored' : null;
      },
    });
    await expect(call('secure_load', { userUid: 'u', key: 'k' })).resolves.toBe('stored');
    await expect(call('nas_logout')).resolves.toBeNull();
    expect(seen).toEqual([
      ['secure_load', { userUid: 'u', key: 'k' }],
      ['nas_logout', {}],
    ]);
  });

  it('keeps the plain-text rejection of the bridge', async () => {
    installWindow({ invoke: () => Promise.reject(new Error('Not connected')) });
    await expect(call('file_list_shares')).rejects.toBe('Not connected');
  });

  it.each([
    ['a refusal', 'user_list', () => Promise.resolve({ success: false, error: { code: 105 } }), [true]],
    ['a reply', 'nas_get_logs', () => Promise.resolve({ success: true, data: {} }), [true]],
    ['a network failure', 'docker_list', () => Promise.reject("Network error: Couldn't connect to server"), [false]],
    ['an ended session', 'file_list_shares', () => Promise.reject('Not connected'), []],
    ['a sign-in, which may go to another device', 'nas_login', () => Promise.reject("Network error: Couldn't connect to server"), []],
    ['four empty system reads', 'nas_get_system_info', () => Promise.resolve({ dsm: null, packages: null, storage: null, utilization: null }), []],
  ])('after %s (%s) the reach listeners hear whether the device answered', async (_case, name, reply, told) => {
    const heard: boolean[] = [];
    const stop = onDeviceReach((answered) => heard.push(answered));
    installWindow({ invoke: reply });
    await (call as (name: string, args?: object) => Promise<unknown>)(name, {}).catch(() => undefined);
    stop();
    expect(heard).toEqual(told);
  });
});
