import { describe, expect, it } from 'vitest';
import { areaPath, dualMaximum, gaugeColor, linePoints, PLOT_STEP, plotPoints, volumeColor } from '../../src/views/ResourceMonitor/chartGeometry';
import { addSamples, EMPTY_SAMPLES, memoryPercent, type MonitorSamples } from '../../src/views/ResourceMonitor/monitorSamples';
import { diskActivityRows, interfaceRows, physicalDiskRows, volumeCardRows } from '../../src/views/ResourceMonitor/monitorValues';

const step = 200 / 59;
const round = (value: number) => Math.round(value * 1000) / 1000;

describe('plot geometry', () => {
  it.each<[string, number[], number, [number, number][]]>([
    ['nothing', [], 100, []],
    ['one value sits at the right edge', [50], 100, [[200, 25]]],
    [
      'a short series starts further right',
      [0, 100],
      100,
      [
        [round(58 * step), 50],
        [200, 0],
      ],
    ],
    ['values above the maximum stop at the top', [250], 100, [[200, 0]]],
    ['another maximum', [5], 10, [[200, 25]]],
  ])('%s', (_, values, maximum, expected) => {
    expect(plotPoints(values, maximum).map((point) => [point.x, point.y])).toEqual(expected);
  });

  it('a full window runs from the left edge to the right one', () => {
    const points = plotPoints(
      Array.from({ length: 70 }, (_, index) => index),
      100,
    );
    expect(points).toHaveLength(60);
    expect(points[0]).toEqual({ x: 0, y: 45 });
    expect(points[59]).toEqual({ x: 200, y: round(50 - (69 / 100) * 50) });
    expect(PLOT_STEP).toBeCloseTo(step);
  });

  it('the area closes along the bottom edge under the points', () => {
    const points = plotPoints([0, 100], 100);
    expect(linePoints(points)).toBe(`${round(58 * step)},50 200,0`);
    expect(areaPath(points)).toBe(`M${round(58 * step)},50 L${round(58 * step)},50 L200,0 L200,50 Z`);
    expect(areaPath([])).toBe('');
  });

  it.each<[number[], number[], number]>([
    [[], [], 1.15],
    [[0.5], [0.2], 1.15],
    [[100], [200], 230],
  ])('network maximum of %j and %j is %d', (upload, download, expected) => {
    expect(dualMaximum(upload, download)).toBeCloseTo(expected);
  });

  it.each<[number, string]>([
    [70, 'var(--tone-sky)'],
    [71, 'var(--tone-amber)'],
    [90, 'var(--tone-amber)'],
    [91, 'var(--tone-red)'],
  ])('gauge at %d %% is %s', (value, expected) => {
    expect(gaugeColor(value, 'var(--tone-sky)')).toBe(expected);
  });

  it.each<[number, string]>([
    [72, 'var(--tone-green-bright)'],
    [75, 'var(--tone-green-bright)'],
    [80, 'var(--tone-amber)'],
    [90.5, 'var(--tone-red)'],
  ])('volume card at %d %% is %s', (percent, expected) => {
    expect(volumeColor(percent)).toBe(expected);
  });
});

function utilization(cpu: number, rx: number, tx: number, memory = { total_real: 1000, avail_real: 500, buffer: 50, cached: 50 }) {
  return {
    cpu: { user_load: cpu, system_load: 0 },
    memory,
    network: [
      { device: 'total', rx, tx },
      { device: 'eth0', rx, tx },
    ],
  };
}

describe('monitor samples', () => {
  it('every answer adds a point to each chart, network included, with the rates as sent', () => {
    let samples: MonitorSamples = EMPTY_SAMPLES;
    samples = addSamples(samples, utilization(10, 2048, 1024), 1_000);
    expect(samples).toEqual({
      cpu: [{ t: 1_000, value: 10 }],
      memory: [{ t: 1_000, value: 40 }],
      network: [{ t: 1_000, rx: 2048, tx: 1024 }],
    });
    // A lower rate than before is a lower rate, not a negative one.
    samples = addSamples(samples, utilization(20, 100, 50), 6_000);
    expect(samples.network).toEqual([
      { t: 1_000, rx: 2048, tx: 1024 },
      { t: 6_000, rx: 100, tx: 50 },
    ]);
  });

  it('keeps the last 60 of each series', () => {
    let samples: MonitorSamples = EMPTY_SAMPLES;
    for (let index = 0; index < 65; index++) samples = addSamples(samples, utilization(index, index, index), index * 5_000);
    for (const series of [samples.cpu, samples.memory, samples.network]) {
      expect(series).toHaveLength(60);
      expect(series[0]!.t).toBe(5 * 5_000);
      expect(series[59]!.t).toBe(64 * 5_000);
    }
  });

  it('memory: a negative figure charts as 0, no total gives 0, and a read without resource use charts nothing', () => {
    const negative = { total_real: 1000, avail_real: 900, buffer: 100, cached: 100 };
    expect(memoryPercent({ memory: negative })).toBe(-10);
    expect(addSamples(EMPTY_SAMPLES, utilization(0, 0, 0, negative), 1).memory).toEqual([{ t: 1, value: 0 }]);
    expect(memoryPercent({ memory: { total_real: 0 } })).toBe(0);
    expect(addSamples(EMPTY_SAMPLES, null, 1)).toEqual(EMPTY_SAMPLES);
  });
});

describe('monitor detail rows', () => {
  it('interfaces: every entry as sent, unnamed ones by position', () => {
    expect(interfaceRows({ network: [{ device: 'total', rx: 3, tx: 4 }, { rx: 1 }, { device: 'eth1', tx: 2 }] })).toEqual([
      { name: 'total', rx: 3, tx: 4 },
      { name: 'eth1', rx: 1, tx: 0 },
      { name: 'eth1', rx: 0, tx: 2 },
    ]);
  });

  it('disk activity: byte rates from the drive list, names and busy percent', () => {
    const rows = diskActivityRows({
      disk: {
        disk: [
          { device: 'sda', display_name: 'Drive 1', read_access: 4, read_byte: 70_000, write_access: 12, write_byte: 300_000, utilization: 8 },
          { display_name: 'Drive 2', read_access: 2, write_access: 1 },
          {},
        ],
        total: { device: 'total', utilization: 10 },
      },
    });
    expect(rows).toEqual([
      { name: 'sda', read: 70_000, write: 300_000, utilization: 8 },
      { name: 'Drive 2', read: 2, write: 1, utilization: null },
      { name: 'disk3', read: 0, write: 0, utilization: null },
    ]);
  });

  it('volumes: sizes sent as texts, the older list name and field names', () => {
    expect(
      volumeCardRows({
        volumes: [
          { id: 'volume_1', vol_path: '/volume1', status: 'normal', fs_type: 'btrfs', size: { total: '4000', used: '1000' } },
          { display_name: 'Data', raid_type: 'raid5', size: { total: 0 } },
        ],
      }),
    ).toEqual([
      { name: '/volume1', used: 1000, total: 4000, percent: 25, status: 'normal', raid: 'btrfs' },
      { name: 'Data', used: 0, total: 0, percent: 0, status: '', raid: 'raid5' },
    ]);
    expect(volumeCardRows({ vol_info: [{ total_size: 200, used_size: 50 }] })).toEqual([
      { name: 'Volume 1', used: 50, total: 200, percent: 25, status: '', raid: '' },
    ]);
    expect(volumeCardRows(null)).toEqual([]);
  });

  it('physical disks: name, status class, and only the details that are present', () => {
    expect(
      physicalDiskRows({
        disks: [
          { name: 'Drive 1', id: 'sda', status: 'normal', model: 'MG08ACA16TE      ', size_total: '16000900661248', temp: 56, smart_status: 'normal' },
          { id: 'sdb', status: 'Warning' },
          {},
        ],
      }),
    ).toEqual([
      {
        name: 'Drive 1',
        status: 'normal',
        statusClass: 'resmon__phys-status--normal',
        model: 'MG08ACA16TE',
        size: 16000900661248,
        temperature: 56,
        smart: 'normal',
      },
      { name: 'sdb', status: 'Warning', statusClass: 'resmon__phys-status--warning', model: 'Unknown', size: null, temperature: null, smart: null },
      { name: 'Disk 3', status: 'Normal', statusClass: 'resmon__phys-status--normal', model: 'Unknown', size: null, temperature: null, smart: null },
    ]);
    expect(physicalDiskRows({ disk_info: [{ name: 'Old' }] }).map((row) => row.name)).toEqual(['Old']);
  });
});
