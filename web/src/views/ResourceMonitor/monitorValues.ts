// What the Resource Monitor's detail sections show of one reply.
import { toByteCount } from '../../lib/format';
import { asList, asObject, diskActivityEntries, networkEntries, numberOf, textOf, type JsonObject } from '../../lib/formatSystemInfo';

export interface InterfaceRow {
  name: string;
  rx: number;
  tx: number;
}

export interface DiskActivityRow {
  name: string;
  read: number;
  write: number;
  /** Percent busy, when the device sends it. */
  utilization: number | null;
}

export interface VolumeCardRow {
  name: string;
  used: number;
  total: number;
  percent: number;
  status: string;
  raid: string;
}

export interface PhysicalDiskRow {
  name: string;
  status: string;
  statusClass: string;
  model: string;
  size: number | null;
  temperature: number | null;
  smart: string | null;
}

export const HOT_DISK_TEMPERATURE = 55;

/** A device's state word as a class-name modifier: lower case, blanks as "-". */
export function statusModifier(status: string): string {
  return status.toLowerCase().replace(/\s+/g, '-');
}

export function interfaceRows(utilization: unknown): InterfaceRow[] {
  return networkEntries(utilization).map((entry, index) => ({
    name: textOf(entry, 'device') ?? `eth${index}`,
    rx: numberOf(entry, 'rx'),
    tx: numberOf(entry, 'tx'),
  }));
}

function firstNumber(entry: JsonObject, keys: string[]): number {
  for (const key of keys) {
    const value = entry[key];
    if (typeof value === 'number' && Number.isFinite(value)) return value;
  }
  return 0;
}

export function diskActivityRows(utilization: unknown): DiskActivityRow[] {
  return diskActivityEntries(utilization).map((entry, index) => {
    const busy = entry.utilization;
    return {
      name: textOf(entry, 'device') ?? textOf(entry, 'display_name') ?? `disk${index + 1}`,
      // `read_access`/`write_access` count operations per second; the rate
      // shown in bytes per second is `read_byte`/`write_byte`.
      read: firstNumber(entry, ['read_byte', 'read_access']),
      write: firstNumber(entry, ['write_byte', 'write_access']),
      utilization: typeof busy === 'number' && Number.isFinite(busy) ? busy : null,
    };
  });
}

function listOr(storage: JsonObject | null, key: string, fallback: string): unknown[] {
  const value = storage?.[key];
  return Array.isArray(value) ? value : asList(storage?.[fallback]);
}

export function volumeCardRows(storage: unknown): VolumeCardRow[] {
  const object = asObject(storage);
  return listOr(object, 'volumes', 'vol_info').map((item, index) => {
    const volume = asObject(item) ?? {};
    const size = asObject(volume.size);
    const total = toByteCount(size?.total ?? volume.total_size);
    const used = toByteCount(size?.used ?? volume.used_size);
    return {
      name: textOf(volume, 'display_name') ?? textOf(volume, 'vol_path') ?? textOf(volume, 'id') ?? `Volume ${index + 1}`,
      used,
      total,
      percent: total > 0 ? (used / total) * 100 : 0,
      status: textOf(volume, 'status') ?? '',
      raid: textOf(volume, 'raid_type') ?? textOf(volume, 'fs_type') ?? '',
    };
  });
}

export function physicalDiskRows(storage: unknown): PhysicalDiskRow[] {
  const object = asObject(storage);
  return listOr(object, 'disks', 'disk_info').map((item, index) => {
    const disk = asObject(item) ?? {};
    const status = textOf(disk, 'status');
    const temperature = disk.temp;
    const size = disk.size_total;
    return {
      name: textOf(disk, 'name') ?? textOf(disk, 'id') ?? `Disk ${index + 1}`,
      status: status ?? 'Normal',
      statusClass: `resmon__phys-status--${statusModifier(status ?? 'normal')}`,
      model: (textOf(disk, 'model') ?? 'Unknown').trim(),
      size: size === undefined || size === null || size === '' ? null : toByteCount(size),
      temperature: typeof temperature === 'number' && Number.isFinite(temperature) ? temperature : null,
      smart: textOf(disk, 'smart_status'),
    };
  });
}
