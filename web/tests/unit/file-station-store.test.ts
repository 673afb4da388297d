import { afterEach, describe, expect, it } from 'vitest';
import { openShare } from '../../src/views/FileStation/fileStationLinks';
import { enter, leave, navigate, useFileStationStore } from '../../src/views/FileStation/fileStationStore';
import type { FileEntry } from '../../src/views/FileStation/fileEntries';
import { ROOT_PATH } from '../../src/views/FileStation/paths';

// A bridge whose answers the test releases one by one, in any order.
function heldBridge() {
  const pending: { cmd: string; args: unknown; answer: (value: unknown) => void }[] = [];
  (globalThis as { window?: unknown }).window = {
    __TARVELO_INTERNALS__: {
      invoke: (cmd: string, args: unknown) => new Promise((answer) => pending.push({ cmd, args, answer })),
    },
    setTimeout,
    clearTimeout,
  };
  const take = (cmd: string) => {
    const index = pending.findIndex((call) => call.cmd === cmd);
    if (index < 0) throw new Error(`no pending ${cmd}`);
    return pending.splice(index, 1)[0];
  };
  return { pending, take };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

const shares = (...paths: string[]) => ({
  success: true,
  data: { shares: paths.map((path) => ({ path, name: path.slice(1), isdir: true })), total: paths.length },
});

const file: FileEntry = { path: '/video/a.mkv', name: 'a.mkv', isdir: false, size: 1, mtime: null, crtime: null, owner: null, type: null };

afterEach(() => {
  leave();
  delete (globalThis as { window?: unknown }).window;
});

describe('File Station store', () => {
  it('each visit starts over, and replies asked for in an earlier visit never reach the next one', async () => {
    const bridge = heldBridge();
    enter();
    bridge.take('file_list_shares').answer(shares('/video'));
    await settle();
    navigate('/video');
    void openShare(file);
    const oldListing = bridge.take('file_list');
    const oldShare = bridge.take('file_share_link');
    leave();
    expect(useFileStationStore.getState()).toMatchObject({ path: ROOT_PATH, entries: [], loading: true });

    enter();
    oldListing.answer({ success: true, data: { files: [{ path: '/video/a.mkv', name: 'a.mkv' }], total: 1 } });
    oldShare.answer({ success: true, data: { links: [{ url: 'https://gofile.me/x' }] } });
    await settle();
    expect(useFileStationStore.getState()).toMatchObject({ path: ROOT_PATH, entries: [], loading: true, share: null, error: null });

    bridge.take('file_list_shares').answer(shares('/music'));
    await settle();
    expect(useFileStationStore.getState()).toMatchObject({ loading: false, total: 1, entries: [{ path: '/music' }] });
  });

  it('a failure that arrives after leaving shows nowhere', async () => {
    const answers: Record<string, () => Promise<unknown>> = {
      file_list_shares: () => Promise.resolve(shares()),
      file_share_link: () => Promise.reject('Not connected'),
    };
    const asked: string[] = [];
    (globalThis as { window?: unknown }).window = {
      __TARVELO_INTERNALS__: {
        invoke: (cmd: string) => {
          asked.push(cmd);
          return answers[cmd]?.() ?? Promise.reject(`no answer for ${cmd}`);
        },
      },
    };
    enter();
    const share = openShare(file);
    leave();
    await share;
    expect(useFileStationStore.getState().error).toBeNull();
    expect(asked).toEqual(['file_list_shares', 'file_share_link']);
  });
});
