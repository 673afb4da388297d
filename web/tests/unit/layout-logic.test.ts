import { describe, expect, it } from 'vitest';
import { ADMIN_NAV_ITEMS, BOTTOM_NAV_ITEM, MAIN_NAV_ITEMS } from '../../src/components/navItems';
import { MODEL_PICTURES } from '../../src/modelPictures';
import { connectingNasName, type NasConnection } from '../../src/stores/connectionStore';

const MODELS = [
  'DS118',
  'DS124',
  'DS218',
  'DS218plus',
  'DS220j',
  'DS220plus',
  'DS223',
  'DS223j',
  'DS225plus',
  'DS416play',
  'DS418',
  'DS418play',
  'DS420j',
  'DS420plus',
  'DS423',
  'DS425plus',
  'DS620slim',
  'DS718plus',
  'DS720plus',
  'DS723plus',
  'DS725plus',
  'DS916plus',
  'DS918plus',
  'DS920plus',
  'DS923plus',
  'DS925plus',
  'DS1019plus',
  'DS1517',
  'DS1520plus',
  'DS1522plus',
  'DS1525plus',
  'DS1618plus',
  'DS1621plus',
  'DS1817',
  'DS1819plus',
  'DS1821plus',
  'DS1823xsplus',
  'DS1825plus',
  'DS2422plus',
  'DS3018xs',
  'DS3617xs',
  'DS3617xsII',
  'DS3622xsplus',
  'DVA1622',
];

function connection(fields: Partial<NasConnection>): NasConnection {
  return {
    id: 'nas-1',
    name: '',
    host: 'h',
    port: 5001,
    protocol: 'https',
    username: 'u',
    password: 'p',
    model: null,
    dsm_version: null,
    serial: null,
    status: 'offline',
    is_admin: false,
    updatedAt: '',
    ...fields,
  };
}

describe('connecting device name', () => {
  it.each([
    [[], undefined],
    [[connection({ name: 'Vault', status: 'online' })], undefined],
    [[connection({ name: 'A', status: 'offline' }), connection({ name: 'B', status: 'connecting' })], 'B'],
    [[connection({ name: '', model: 'DS920+', status: 'connecting' })], 'DS920+'],
    [[connection({ name: '', model: null, status: 'connecting' })], undefined],
    [[connection({ name: 'First', status: 'connecting' }), connection({ name: 'Second', status: 'connecting' })], 'First'],
  ])('%#', (connections, expected) => {
    expect(connectingNasName(connections)).toBe(expected);
  });
});

describe('navigation table', () => {
  it('has the items, paths and colour classes in order', () => {
    const rows = [...MAIN_NAV_ITEMS, ...ADMIN_NAV_ITEMS, BOTTOM_NAV_ITEM].map(({ label, path, colorClass }) => [label, path, colorClass]);
    expect(rows).toEqual([
      ['Dashboard', '/app/dashboard', 'icon--dashboard'],
      ['File Station', '/app/files', 'icon--files'],
      ['Media', '/app/media', 'icon--media'],
      ['Photos', '/app/photos', 'icon--photos'],
      ['Resource Monitor', '/app/monitor', 'icon--monitor'],
      ['Users & Groups', '/app/users', 'icon--users'],
      ['Packages', '/app/packages', 'icon--packages'],
      ['Docker', '/app/docker', 'icon--docker'],
      ['Log Center', '/app/logs', 'icon--monitor'],
      ['NAS Account', '/app/settings', 'icon--settings'],
    ]);
  });
});

describe('model pictures', () => {
  it('bundles one picture per model, keyed by base name in code-point order', () => {
    const sorted = [...MODELS].sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
    expect(Object.keys(MODEL_PICTURES)).toEqual(sorted);
    expect(Object.values(MODEL_PICTURES).every((url) => typeof url === 'string' && url.endsWith('.png'))).toBe(true);
  });
});
