import { describe, expect, it } from 'vitest';
import { menuItems, menuPosition, menuTargets, type MenuContext } from '../../src/views/FileStation/contextMenuModel';
import {
  carriesSessionId,
  readEntry,
  readFilesReply,
  readInfo,
  readRefusal,
  readSharesReply,
  readShareUrl,
  type FileEntry,
} from '../../src/views/FileStation/fileEntries';
import type { FileStationEntry } from '../../src/commands/file_station';
import { propertyRows } from '../../src/views/FileStation/propertyRows';
import { refusalText } from '../../src/views/FileStation/texts';

const file = (path: string, overrides: Partial<FileEntry> = {}): FileEntry => ({
  path,
  name: path.split('/').pop() ?? '',
  isdir: false,
  size: 0,
  mtime: null,
  crtime: null,
  owner: null,
  type: null,
  ...overrides,
});
const folder = (path: string) => file(path, { isdir: true });

describe('context menu entries', () => {
  const labels = (context: Partial<MenuContext>) =>
    menuItems({ entry: null, selection: [], clipboardCount: 0, insideFolder: true, ...context }).map(
      (item) => `${item.dividerBefore ? '| ' : ''}${item.label}`,
    );

  it.each<[string, Partial<MenuContext>, string[]]>([
    ['background at the root, nothing held', { insideFolder: false }, []],
    ['background in a folder', {}, ['Create Folder']],
    ['background in a folder with a copied item', { clipboardCount: 1 }, ['Create Folder', 'Paste (1 item)']],
    ['background at the root with a clipboard: no paste there', { insideFolder: false, clipboardCount: 3 }, []],
    [
      'one file in a folder',
      { entry: file('/video/a.mkv'), selection: ['/video/a.mkv'] },
      ['Download', '| Create Folder', 'Compress to a.mkv.zip', '| Copy', 'Cut', '| Delete', 'Rename', '| Share Link', 'QR Code Share', '| Properties'],
    ],
    [
      'one folder at the root',
      { entry: folder('/video'), selection: ['/video'], insideFolder: false, clipboardCount: 2 },
      ['Copy', 'Cut', '| Delete', 'Rename', '| Share Link', 'QR Code Share', '| Properties'],
    ],
    [
      'a selected row among three selected',
      { entry: file('/v/a'), selection: ['/v/a', '/v/b', '/v/c'], clipboardCount: 2 },
      ['Create Folder', 'Compress 3 items', '| Copy 3 items', 'Cut 3 items', 'Paste (2 items)', '| Delete 3 items'],
    ],
    [
      'background with one row selected: targets without an entry',
      { selection: ['/video/Movies'] },
      ['Create Folder', 'Compress to Movies.zip', '| Copy', 'Cut', '| Delete'],
    ],
  ])('%s', (_, context, expected) => {
    expect(labels(context)).toEqual(expected);
  });

  it('marks only Delete as dangerous', () => {
    const items = menuItems({ entry: file('/v/a'), selection: ['/v/a'], clipboardCount: 1, insideFolder: true });
    expect(items.filter((item) => item.danger).map((item) => item.action)).toEqual(['delete']);
  });

  it('acts on the selection, else on the right-clicked row', () => {
    expect(menuTargets(file('/a'), ['/b', '/c'])).toEqual(['/b', '/c']);
    expect(menuTargets(file('/a'), [])).toEqual(['/a']);
    expect(menuTargets(null, [])).toEqual([]);
  });

  it.each([
    [[100, 50, 1280, 800], { left: 100, top: 50 }],
    [[1279, 799, 1280, 800], { left: 1040, top: 400 }],
    [[1100, 20, 1280, 800], { left: 1040, top: 20 }],
  ])('opens at %j → %j', ([x, y, width, height], position) => {
    expect(menuPosition(x, y, width, height)).toEqual(position);
  });
});

describe('device replies', () => {
  const raw = (path: string, isdir = false, additional?: FileStationEntry['additional']) => ({ path, name: path.split('/').pop(), isdir, additional });

  it('reads the fields of an entry, with the gaps a device leaves', () => {
    expect(readEntry(raw('/v/a.mkv', false, { size: 1536, time: { mtime: 1700000000, crtime: 1600000000 }, owner: { user: 'admin' }, type: 'MKV' }))).toEqual({
      path: '/v/a.mkv',
      name: 'a.mkv',
      isdir: false,
      size: 1536,
      mtime: 1700000000,
      crtime: 1600000000,
      owner: 'admin',
      type: 'MKV',
    });
    expect(readEntry({ path: '/v/b', isdir: true })).toEqual(folder('/v/b'));
    expect(readEntry({ name: 'no path' })).toBeNull();
    expect(readEntry('garbage')).toBeNull();
  });

  it.each([
    ['shares with a total', { success: true, data: { shares: [raw('/a', true), raw('/b', true)], total: 7 } }, { ok: true, count: 2, total: 7 }],
    ['shares without a total count their rows', { success: true, data: { shares: [raw('/a', true)] } }, { ok: true, count: 1, total: 1 }],
    ['a refusal names its first sub-error code', { success: false, error: { code: 402, errors: [{ code: 119 }, { code: 5 }] } }, { ok: false, error: '119' }],
    ['a refusal without sub-errors', { success: false, error: { code: 402 } }, { ok: false, error: 'Failed to list shares' }],
    ['success without shares', { success: true, data: {} }, { ok: false, error: 'Failed to list shares' }],
  ])('%s', (_, reply, expected) => {
    const result = readSharesReply(reply, 'Failed to list shares');
    expect(result.ok ? { ok: true, count: result.entries.length, total: result.total } : result).toEqual(expected);
  });

  it('reads a folder listing, and its failure as the given text', () => {
    const many = Array.from({ length: 200 }, (_, index) => raw(`/v/f${index}`));
    const result = readFilesReply({ success: true, data: { files: many, total: 500, offset: 0 } }, 'x');
    expect(result.ok && [result.entries.length, result.total]).toEqual([200, 500]);
    expect(readFilesReply({ success: false, error: { code: 408 } }, 'Failed to list files')).toEqual({ ok: false, error: 'Failed to list files' });
    expect(readFilesReply(null, 'Failed to list files')).toEqual({ ok: false, error: 'Failed to list files' });
  });

  it.each([
    ['success', { success: true, data: { taskid: 'x' } }, { refused: false }],
    ['a refusal with its code', { success: false, error: { code: 414 } }, { refused: true, code: 414 }],
    ['the first sub-error when the main code is missing', { success: false, error: { errors: [{ code: 1100, path: '/a' }] } }, { refused: true, code: '1100' }],
    ['a refusal with no code at all', { success: false }, { refused: true, code: null }],
    ['a reply that is not an envelope is no refusal', null, { refused: false }],
  ])('edit reply: %s', (_, reply, expected) => {
    expect(readRefusal(reply)).toEqual(expected);
  });

  it('words a refusal with the device code when there is one', () => {
    expect(refusalText('rename', 414)).toBe('Rename failed (error 414)');
    expect(refusalText('delete', null)).toBe('Delete failed');
  });

  it('reads the first share link and the first info record', () => {
    const link = 'https://gofile.me/6Abc/XyZ';
    expect(readShareUrl({ success: true, data: { links: [{ url: link }, { url: 'second' }] } })).toBe(link);
    expect(readShareUrl({ success: true, data: { links: [] } })).toBeNull();
    expect(readShareUrl({ success: false, error: { code: 2000 } })).toBeNull();
    expect(readInfo({ success: true, data: { files: [raw('/v/a', false, { size: 3 })] } })?.size).toBe(3);
    expect(readInfo({ success: false })).toBeNull();
  });

  it.each([
    ['https://nas:5001/webapi/entry.cgi?api=SYNO.FileStation.Download&path=%2Fa&_sid=abc', true],
    ['https://nas:5001/webapi/entry.cgi?api=x&_sid=', true],
    ['https://nas:5001/webapi/entry.cgi?_sid=abc&api=x', true],
    ['https://nas/x?%5Fsid=abc', true],
    ['https://nas/x?_SID=abc', true],
    ['https://gofile.me/6Abc/XyZ', false],
    ['https://nas/sharing/XyZ?my_sid=1&side=2', false],
    ['https://nas/sharing/_sid=1', false],
  ])('%s carries a session id: %s', (url, carries) => {
    expect(carriesSessionId(url)).toBe(carries);
  });
});

describe('properties', () => {
  it('lists the rows in order, dates only when present', () => {
    const rows = propertyRows(file('/v/a.mkv', { size: 1536, owner: 'admin', type: 'MKV', mtime: 1700000000 }));
    expect(rows).toEqual([
      ['Name', 'a.mkv'],
      ['Path', '/v/a.mkv'],
      ['Type', 'MKV'],
      ['Size', '1.5 KB'],
      ['Owner', 'admin'],
      ['Modified', new Date(1700000000 * 1000).toLocaleString()],
    ]);
    expect(propertyRows(folder('/v')).map(([label, value]) => `${label}=${value}`)).toEqual(['Name=v', 'Path=/v', 'Type=Folder', 'Size=0 B', 'Owner=—']);
    expect(propertyRows(file('/x', { crtime: 1 })).at(-1)?.[0]).toBe('Created');
    expect(propertyRows(file('/x')).find(([label]) => label === 'Type')?.[1]).toBe('File');
  });
});
