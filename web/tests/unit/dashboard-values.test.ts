import { describe, expect, it } from 'vitest';
import { arcDash, dashboardValues, networkBarHeights, pushNetworkSample, volumeFillLevel, volumeName } from '../../src/views/Dashboard/dashboardValues';

const nas = { model: 'DS920+', dsm_version: 'DSM 7.2.2-72806', name: 'Vault', serial: '2030ABC', host: '127.0.0.1' };

describe('dashboard values', () => {
  it('before any reply: no figures, health unknown, and the active device for the identity', () => {
    const values = dashboardValues(null, nas);
    expect(values).toMatchObject({
      cpu: null,
      memoryPercent: null,
      memoryText: '— / — GB',
      upload: null,
      download: null,
      read: { dsm: false, utilization: false, storage: false, packages: false },
      health: { kind: 'unknown' },
      volumes: [],
      disks: [],
      packages: [],
      fileSystem: null,
      model: 'DS920+',
      version: 'DSM 7.2.2-72806',
      hostname: 'Vault',
      serial: '2030ABC',
      temperature: 0,
      uptime: '',
    });
    expect(dashboardValues(null, null)).toMatchObject({ model: 'Unknown', version: 'Unknown', hostname: '', serial: '' });
  });

  it('reads a reply in the shapes devices send', () => {
    const reply = {
      dsm: { model: 'DS1821+', version: '69057', version_string: 'DSM 7.2.1-69057', serial: '2140XYZ0007', temperature: 44, uptime: 200_000 },
      utilization: {
        cpu: { user_load: 12, system_load: 5, other_load: 1 },
        memory: { total_real: 16_000_000, avail_real: 1_000_000, buffer: 200_000, cached: 8_000_000, total_swap: 4_000_000, avail_swap: 3_000_000 },
        network: [
          { device: 'total', rx: 40_960, tx: 102_400 },
          { device: 'eth0', rx: 40_960, tx: 102_400 },
        ],
        disk: { disk: [{ device: 'sda' }], total: { device: 'total' } },
      },
      storage: {
        volumes: [
          { id: 'volume_1', fs_type: 'btrfs', size: { total: '8000000000000', used: '6000000000000' } },
          { vol_path: '/volume2', size: { total: '1099511627776', used: '0' } },
        ],
        disks: [{ vendor: 'Toshiba ', model: 'MG08ACA16TE', status: 'normal' }, { model: 'WD40EFRX', smart_status: 'failing' }, { status: 'initialized' }],
      },
      packages: { packages: [{ id: 'Docker', dname: 'Container Manager', version: '20.10', additional: { status: 'running' } }] },
    };
    const values = dashboardValues(reply, nas);
    expect(values).toMatchObject({
      cpu: 17,
      memoryPercent: 43,
      // 6800000 KiB in use of 16000000: 6641 MB and 15625 MB.
      memoryText: '6.5 / 15 GB',
      // The total entry only: the interfaces repeat what it sums.
      upload: 100,
      download: 40,
      model: 'DS1821+',
      version: 'DSM 7.2.1-69057',
      hostname: 'Vault',
      serial: '2140XYZ0007',
      temperature: 44,
      uptime: '2 Days, 7 Hours',
      fileSystem: 'BTRFS',
      storage: { usedText: '5.5 TB', totalText: '8.3 TB', percent: 66 },
    });
    expect(values.volumes.map((volume) => [volume.name, volume.usedText, volume.totalText, volume.percent])).toEqual([
      ['volume_1', '5.5 TB', '7.3 TB', 75],
      ['volume_2', '0 B', '1.0 TB', 0],
    ]);
    expect(values.disks).toEqual([
      { bay: 1, vendor: 'Toshiba', model: 'MG08ACA16TE', status: 'normal', healthy: true },
      { bay: 2, vendor: '', model: 'WD40EFRX', status: 'failing', healthy: false },
      { bay: 3, vendor: '', model: 'Unknown', status: 'initialized', healthy: true },
    ]);
  });

  it.each<[string, object, string]>([
    ['version_string first', { version_string: 'DSM 7.2', version: '64570' }, 'DSM 7.2'],
    ['else "DSM " and the build', { version: '64570' }, 'DSM 64570'],
    ['else the active device', {}, 'DSM 7.2.2-72806'],
  ])('version: %s', (_, dsm, expected) => {
    expect(dashboardValues({ dsm }, nas).version).toBe(expected);
  });

  it('caps the CPU at 100 and treats odd members as missing', () => {
    expect(dashboardValues({ utilization: { cpu: { user_load: 80, system_load: 45 } } }, null).cpu).toBe(100);
    expect(dashboardValues({ utilization: { cpu: { user_load: '80' } }, storage: { volumes: 'none' } }, null)).toMatchObject({ cpu: 0, volumes: [] });
  });

  it('shows the first ten packages with their names, versions and running flags', () => {
    const flags: object[] = [
      { additional: { status: 'running' } },
      { additional: { running_status: 'running' } },
      { status: 'running' },
      { additional: { is_running: true } },
      { is_running: true },
      { additional: { status: 'status_description', status_origin: 'running' } },
      { status: 'stop' },
    ];
    const packages = [
      ...flags.map((flag, index) => ({ id: `p${index}`, name: `name${index}`, ...flag })),
      { id: 'OnlyId', additional: { is_running: 'true' } },
      { id: 'x', name: 'WithName', dname: 'Display', version: '1.2' },
      { id: 'tenth' },
      { id: 'eleventh' },
      { id: 'twelfth' },
    ];
    const rows = dashboardValues({ packages: { packages } }, null).packages;
    expect(rows).toHaveLength(10);
    expect(rows.map((row) => row.running)).toEqual([true, true, true, true, true, true, false, false, false, false]);
    expect(rows.slice(7).map((row) => [row.name, row.version])).toEqual([
      ['OnlyId', '—'],
      ['Display', '1.2'],
      ['tenth', '—'],
    ]);
  });

  it.each<[object, string]>([
    [{ id: '/volume1' }, 'volume_1'],
    [{ id: 'volume_2' }, 'volume_2'],
    [{ vol_path: '/volume3' }, 'volume_3'],
    [{}, 'Volume'],
    [{ id: '/volume1/volume1' }, 'volume_1/volume1'],
  ])('volume %j is named %s', (volume, expected) => {
    expect(volumeName(volume as Record<string, unknown>)).toBe(expected);
  });

  it.each<[number, 'red' | 'amber' | null]>([
    [70, null],
    [72, 'amber'],
    [80, 'amber'],
    [90, 'amber'],
    [91, 'red'],
  ])('a volume at %d %% fills %s', (percent, expected) => {
    expect(volumeFillLevel(percent)).toBe(expected);
  });
});

describe('network samples', () => {
  it('keeps exactly 30, oldest first', () => {
    let samples = new Array<number>(30).fill(0);
    for (let value = 1; value <= 32; value++) samples = pushNetworkSample(samples, value);
    expect(samples).toHaveLength(30);
    expect(samples[0]).toBe(3);
    expect(samples[29]).toBe(32);
  });

  it.each<[number[], number[]]>([
    [
      [0, 0, 0],
      [3, 3, 3],
    ],
    [
      [0, 50, 100],
      [3, 50, 100],
    ],
    [
      [0.5, 1, 0],
      [50, 100, 3],
    ],
    [
      [1, 2, 400],
      [3, 3, 100],
    ],
  ])('bars of %j are %j percent high', (samples, expected) => {
    expect(networkBarHeights(samples)).toEqual(expected);
  });
});

describe('gauge arcs', () => {
  it.each<[number, number, string]>([
    [0, 301.6, '0 301.6'],
    [50, 301.6, '150.8 150.8'],
    [100, 301.6, '301.6 0'],
    [25, 427.3, '106.825 320.475'],
  ])('%s %% of %s', (percent, circumference, expected) => {
    expect(arcDash(percent, circumference)).toBe(expected);
  });
});
