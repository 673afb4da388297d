import { describe, expect, it } from 'vitest';
import {
  canInstall,
  categoriesOf,
  detectedVolume,
  installArgs,
  installedShown,
  installFailure,
  isPackageRunning,
  isSystemPackage,
  offeredOnly,
  offeredShown,
  refusalMessage,
  sizeOf,
  type InstalledPackage,
  type OfferedPackage,
} from '../../src/views/Packages/packageValues';

describe('installed packages', () => {
  it.each<[InstalledPackage, boolean]>([
    [{ additional: { status: 'running' } }, true],
    [{ additional: { status_origin: 'running', status: 'status_description' } }, true],
    [{ additional: { running_status: 'running' } }, true],
    [{ additional: { is_running: true } }, true],
    [{ status: 'running' }, true],
    [{ is_running: true }, true],
    [{ additional: { status: 'stop' }, status: 'stopped' }, false],
    [{}, false],
  ])('running %j', (pkg, running) => expect(isPackageRunning(pkg)).toBe(running));

  it.each<[InstalledPackage, boolean]>([
    [{ additional: { install_type: 'system' } }, true],
    [{ additional: { install_type: 'system', ctl_uninstall: true } }, false],
    [{ additional: { install_type: '' } }, false],
  ])('system %j', (pkg, system) => expect(isSystemPackage(pkg)).toBe(system));

  it('lists matches running first, in list order, searching the display name', () => {
    const list: InstalledPackage[] = [
      { id: 'a', dname: 'Alpha', additional: { status: 'stop' } },
      { id: 'b', name: 'Beta Tool', additional: { status: 'running' } },
      { id: 'c', dname: 'Gamma', additional: { status: 'running' } },
    ];
    expect(installedShown(list, '').map((p) => p.id)).toEqual(['b', 'c', 'a']);
    expect(installedShown(list, 'BETA').map((p) => p.id)).toEqual(['b']);
  });

  it.each<[InstalledPackage[], string | null]>([
    [[{ additional: { installed_info: { path: '/volume2/@appstore/x' } } }, { additional: { installed_info: { path: '/volume1/y' } } }], '/volume2'],
    [[{ additional: { installed_info: { path: '/volume12' } } }], '/volume12'],
    [[{ additional: { installed_info: { path: '/usr/local/packages/@appstore/x' } } }], null],
    [[{ additional: { installed_info: { path: '/volumeX/a' } } }], null],
    [[{}], null],
    [[], null],
  ])('install volume of %j', (list, volume) => expect(detectedVolume(list)).toBe(volume));
});

describe('offered packages', () => {
  const offered: OfferedPackage[] = [
    { id: 'b', dname: 'Backup', desc: 'keeps copies', category: 'utilities' },
    { id: 'a', dname: 'Audio', category: 'multimedia', beta: true },
    { id: 'n', desc: 'take NOTES', category: 'productivity' },
    { id: 'x', category: '' },
  ];

  it('leaves out beta packages, filters by name, description and category', () => {
    const shown = offeredOnly(offered);
    expect(shown.map((p) => p.id)).toEqual(['b', 'n', 'x']);
    expect(offeredShown(shown, 'notes', 'all').map((p) => p.id)).toEqual(['n']);
    expect(offeredShown(shown, '', 'utilities').map((p) => p.id)).toEqual(['b']);
    expect(categoriesOf(offered)).toEqual(['multimedia', 'productivity', 'utilities']);
  });

  it.each<[unknown, number]>([
    [1378697, 1378697],
    ['1378697', 1378697],
    [' 42 ', 42],
    ['12abc', 0],
    ['-5', 0],
    [-5, 0],
    [1.5, 0],
    ['99999999999999999999', 0],
    [undefined, 0],
  ])('size %j is sent as %d', (size, sent) => expect(sizeOf(size)).toBe(sent));

  it('installs only from a download link, with the size as a number', () => {
    expect(canInstall({ id: 'x', link: '' })).toBe(false);
    expect(canInstall({ id: 'x' })).toBe(false);
    expect(canInstall({ id: 'x', link: 'https://example.test/x.spk' })).toBe(true);
    expect(installArgs({ id: 'x', link: 'l', size: '2048', md5: 'm' }, '/volume2')).toEqual({
      id: 'x',
      url: 'l',
      volume: '/volume2',
      size: 2048,
      checksum: 'm',
    });
    expect(installArgs({ id: 'x' }, '/volume1')).toEqual({ id: 'x', url: '', volume: '/volume1', size: 0, checksum: '' });
  });

  it.each<[unknown, string]>([
    [{ success: false, error: { code: 4501 } }, 'Error code: 4501\n\n{\n  "code": 4501\n}'],
    [{ success: false, error: { code: 0 } }, 'Error code: unknown\n\n{\n  "code": 0\n}'],
    [{ success: false }, 'Error code: unknown\n\n{\n  "success": false\n}'],
  ])('refusal %j', (reply, message) => expect(refusalMessage(reply)).toBe(message));
});

describe('installFailure', () => {
  it.each([
    [
      'Install failed: no taskid returned. Response: Object {"success": Bool(false)}',
      'Install failed: no taskid returned. Response:',
      'Object {"success": Bool(false)}',
    ],
    ['Error code: 4501\n\n{\n  "code": 4501\n}', 'Error code: 4501', '{\n  "code": 4501\n}'],
    ['Download timed out or failed: no filename returned', 'Download timed out or failed: no filename returned', null],
  ])('%j', (message, lead, detail) => {
    expect(installFailure(message)).toEqual({ title: 'Installation Failed', lead, detail });
  });
});
