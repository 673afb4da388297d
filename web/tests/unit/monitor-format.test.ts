import { describe, expect, it } from 'vitest';
import { formatMonitorRate, formatMonitorSize } from '../../src/lib/format';
import { diskActivityEntries, memoryFigures, networkRate, swapFigures } from '../../src/lib/formatSystemInfo';

describe('formatMonitorSize', () => {
  it.each<[number | null | undefined, string]>([
    [undefined, '0 B'],
    [null, '0 B'],
    [0, '0 B'],
    [-3, '0 B'],
    [1, '1 B'],
    [1023, '1023 B'],
    [1024, '1 KB'],
    [1536, '2 KB'],
    [1024 ** 2, '1.0 MB'],
    [5 * 1024 ** 3, '5.0 GB'],
    [1.25 * 1024 ** 4, '1.3 TB'],
    [2 * 1024 ** 5, '2.0 PB'],
    [3 * 1024 ** 6, '3072.0 PB'],
  ])('%s bytes read %s', (bytes, expected) => {
    expect(formatMonitorSize(bytes)).toBe(expected);
  });
});

describe('formatMonitorRate', () => {
  it.each<[number | null | undefined, string]>([
    [undefined, '0 B/s'],
    [0, '0 B/s'],
    [-1, '0 B/s'],
    [0.4, '0 B/s'],
    [0.6, '1 B/s'],
    [512, '512 B/s'],
    [1536, '1.5 KB/s'],
    [25_000, '24.4 KB/s'],
    [1_250_000, '1.2 MB/s'],
    [3 * 1024 ** 3, '3.0 GB/s'],
    [2 * 1024 ** 4, '2048.0 GB/s'],
  ])('%s B/s reads %s', (rate, expected) => {
    expect(formatMonitorRate(rate)).toBe(expected);
  });
});

describe('readers of the utilization reply', () => {
  it.each<[string, unknown, { rx: number; tx: number }]>([
    [
      'the "total" entry, not the sum of all entries',
      {
        network: [
          { device: 'total', rx: 7000, tx: 5000 },
          { device: 'eth0', rx: 0, tx: 0 },
          { device: 'eth2', rx: 7000, tx: 5000 },
        ],
      },
      { rx: 7000, tx: 5000 },
    ],
    [
      'the "total" entry wherever it stands',
      {
        network: [
          { device: 'eth0', rx: 5, tx: 6 },
          { device: 'total', rx: 5, tx: 6 },
        ],
      },
      { rx: 5, tx: 6 },
    ],
    [
      'the sum of the interfaces without a total',
      {
        network: [
          { device: 'eth0', rx: 100, tx: 10 },
          { device: 'eth1', rx: 20, tx: 2 },
        ],
      },
      { rx: 120, tx: 12 },
    ],
    ['missing members as zero', { network: [{ device: 'eth0', rx: 'many' }, { device: 'eth1', tx: 7 }, null] }, { rx: 0, tx: 7 }],
    ['no list', { network: { rx: 1, tx: 2 } }, { rx: 0, tx: 0 }],
    ['no utilization', null, { rx: 0, tx: 0 }],
  ])('network rate: %s', (_, utilization, expected) => {
    expect(networkRate(utilization)).toEqual(expected);
  });

  it('reads the drive list from the object devices send, and from a bare list', () => {
    const drives = [{ device: 'sda' }, { device: 'sdb' }];
    expect(diskActivityEntries({ disk: { disk: drives, total: { device: 'total' } } })).toEqual(drives);
    expect(diskActivityEntries({ disk: drives })).toEqual(drives);
    expect(diskActivityEntries({ disk: { total: {} } })).toEqual([]);
    expect(diskActivityEntries(null)).toEqual([]);
  });

  it.each<[string, unknown, { used: number; total: number }]>([
    ['total minus available, as devices send it', { total_swap: 4_000_000, avail_swap: 3_000_000 }, { used: 1_000_000, total: 4_000_000 }],
    ['a sent used_swap', { total_swap: 100, used_swap: 30, avail_swap: 10 }, { used: 30, total: 100 }],
    ['the other spelling', { swap_total: 100, swap_used: 40 }, { used: 40, total: 100 }],
    ['no swap', { total_swap: 0, avail_swap: 0 }, { used: 0, total: 0 }],
    ['nothing', undefined, { used: 0, total: 0 }],
  ])('swap: %s', (_, memory, expected) => {
    expect(swapFigures(memory)).toEqual(expected);
  });

  it('memory in use leaves out buffers and cache', () => {
    expect(memoryFigures({ memory: { total_real: 16_000_000, avail_real: 1_000_000, buffer: 200_000, cached: 8_000_000 } })).toEqual({
      used: 6_800_000,
      total: 16_000_000,
      buffer: 200_000,
      cached: 8_000_000,
    });
    expect(memoryFigures({})).toEqual({ used: 0, total: 0, buffer: 0, cached: 0 });
  });
});
