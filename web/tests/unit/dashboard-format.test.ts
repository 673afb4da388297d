import { describe, expect, it } from 'vitest';
import { formatCapacity, formatDeviceUptime, toByteCount } from '../../src/lib/format';

const GIB = 1024 ** 3;
const TIB = 1024 ** 4;

describe('toByteCount', () => {
  it.each<[unknown, number]>([
    [undefined, 0],
    [null, 0],
    [0, 0],
    ['', 0],
    [4096, 4096],
    ['8000000000000', 8_000_000_000_000],
    ['42 bytes', 42],
    ['  17', 17],
    ['abc', 0],
    ['.5', 0],
    [Number.NaN, 0],
    [true, 0],
    [{ total: 5 }, 0],
    [[7], 0],
  ])('%j gives %d', (value, expected) => {
    expect(toByteCount(value)).toBe(expected);
  });
});

describe('formatCapacity', () => {
  it.each<[number, string]>([
    [0, '0 B'],
    [-5, '0 B'],
    [Number.NaN, '0 B'],
    [1.5 * TIB, '1.5 TB'],
    [TIB, '1.0 TB'],
    [TIB - 1, '1024 GB'],
    [500 * GIB, '500 GB'],
    [GIB, '1 GB'],
    [GIB - 1, '1024 MB'],
    [300 * 1024 ** 2, '300 MB'],
    [400 * 1024, '0 MB'],
    [6_000_000_000_000, '5.5 TB'],
  ])('%d bytes read %s', (bytes, expected) => {
    expect(formatCapacity(bytes)).toBe(expected);
  });
});

describe('formatDeviceUptime', () => {
  it.each<[number, string]>([
    [0, ''],
    [-1, ''],
    [59 * 60, '0 Hours'],
    [3600, '1 Hours'],
    [86_399, '23 Hours'],
    [86_400, '1 Days, 0 Hours'],
    [3 * 86_400 + 5 * 3600 + 59 * 60, '3 Days, 5 Hours'],
    [200_000, '2 Days, 7 Hours'],
  ])('%d seconds read "%s"', (seconds, expected) => {
    expect(formatDeviceUptime(seconds)).toBe(expected);
  });
});
