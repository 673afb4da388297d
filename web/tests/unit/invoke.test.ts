import { afterEach, describe, expect, it } from 'vitest';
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
