// What the Dashboard shows, worked out from the last `nas_get_system_info`
// reply (or none yet) and the active device's record for the fallbacks.
import { formatCapacity, formatDeviceUptime, toByteCount } from '../../lib/format';
import { asList, asObject, cpuLoad, memoryFigures, networkRate, numberOf, textOf, type JsonObject } from '../../lib/formatSystemInfo';

export interface ActiveNasFallback {
  model?: string | null;
  dsm_version?: string | null;
  name?: string | null;
  serial?: string | null;
  host?: string | null;
}

export interface VolumeRow {
  name: string;
  used: number;
  total: number;
  usedText: string;
  totalText: string;
  percent: number;
}

export interface DiskRow {
  bay: number;
  vendor: string;
  model: string;
  status: string;
  healthy: boolean;
}

export interface PackageRow {
  key: string;
  name: string;
  version: string;
  running: boolean;
}

/** Whether the device is well: unknown while its state or storage was not read. */
export type Health = { kind: 'healthy' } | { kind: 'warning'; reason: string } | { kind: 'unknown' };

export interface DashboardValues {
  /** Null while resource use was not read (no reply yet, or its read failed or was refused). */
  cpu: number | null;
  memoryPercent: number | null;
  /** "{used} / {total} GB", or "— / — GB" while nothing is in use. */
  memoryText: string;
  upload: number | null;
  download: number | null;
  /** Which of the four reads came back (a null member is a read that failed or was refused). */
  read: { dsm: boolean; utilization: boolean; storage: boolean; packages: boolean };
  health: Health;
  volumes: VolumeRow[];
  storage: { usedText: string; totalText: string; percent: number };
  disks: DiskRow[];
  fileSystem: string | null;
  model: string;
  version: string;
  hostname: string;
  serial: string;
  temperature: number;
  uptime: string;
  packages: PackageRow[];
}

const PACKAGE_ROWS = 10;

function percentOf(part: number, whole: number): number {
  return whole > 0 ? Math.round((part / whole) * 100) : 0;
}

export function volumeName(volume: JsonObject): string {
  const name = textOf(volume, 'id') ?? textOf(volume, 'vol_path') ?? 'Volume';
  return name.replace('/volume', 'volume_');
}

function volumeRows(storage: JsonObject | null): VolumeRow[] {
  return asList(storage?.volumes).map((entry) => {
    const volume = asObject(entry) ?? {};
    const size = asObject(volume.size);
    const total = toByteCount(size?.total);
    const used = toByteCount(size?.used);
    return {
      name: volumeName(volume),
      used,
      total,
      usedText: formatCapacity(used),
      totalText: formatCapacity(total),
      percent: percentOf(used, total),
    };
  });
}

function diskRows(storage: JsonObject | null): DiskRow[] {
  return asList(storage?.disks).map((entry, index) => {
    const disk = asObject(entry) ?? {};
    const status = textOf(disk, 'status') ?? textOf(disk, 'smart_status') ?? 'normal';
    return {
      bay: index + 1,
      vendor: (textOf(disk, 'vendor') ?? '').trim(),
      model: (textOf(disk, 'model') ?? 'Unknown').trim(),
      status,
      healthy: status === 'normal' || status === 'initialized',
    };
  });
}

// Devices that describe the state in words put "status_description" in
// `status` and the state itself in `status_origin`.
export function isPackageRunning(entry: JsonObject): boolean {
  const additional = asObject(entry.additional);
  return (
    additional?.status === 'running' ||
    additional?.status_origin === 'running' ||
    additional?.running_status === 'running' ||
    entry.status === 'running' ||
    additional?.is_running === true ||
    entry.is_running === true
  );
}

function packageRows(packages: JsonObject | null): PackageRow[] {
  return asList(packages?.packages)
    .slice(0, PACKAGE_ROWS)
    .map((entry, index) => {
      const item = asObject(entry) ?? {};
      const name = textOf(item, 'dname') ?? textOf(item, 'name') ?? textOf(item, 'id') ?? '';
      return {
        key: `${index}:${textOf(item, 'id') ?? name}`,
        name,
        version: textOf(item, 'version') ?? '—',
        running: isPackageRunning(item),
      };
    });
}

function versionText(dsm: JsonObject | null, nas: ActiveNasFallback | null): string {
  const versionString = textOf(dsm, 'version_string');
  if (versionString) return versionString;
  const version = dsm?.version;
  if (version !== undefined && version !== null && version !== '') return `DSM ${String(version)}`;
  return nas?.dsm_version || 'Unknown';
}

/** Above this the device runs hot. */
export const HOT_TEMPERATURE = 60;

function healthOf(read: DashboardValues['read'], temperature: number, volumes: VolumeRow[], disks: DiskRow[]): Health {
  if (!read.dsm || !read.storage) return { kind: 'unknown' };
  if (temperature > HOT_TEMPERATURE) return { kind: 'warning', reason: `The device runs at ${temperature}°C` };
  const full = volumes.find((volume) => volumeFillLevel(volume.percent) === 'red');
  if (full) return { kind: 'warning', reason: `${full.name} is ${full.percent}% full` };
  const failing = disks.find((disk) => !disk.healthy);
  if (failing) return { kind: 'warning', reason: `Disk ${failing.bay} is ${failing.status}` };
  return { kind: 'healthy' };
}

export function dashboardValues(reply: unknown, nas: ActiveNasFallback | null): DashboardValues {
  const root = asObject(reply);
  const dsm = asObject(root?.dsm);
  const utilization = root?.utilization;
  const storage = asObject(root?.storage);

  const memory = memoryFigures(utilization);
  const usedMb = Math.round(memory.used / 1024);
  const totalMb = Math.round(memory.total / 1024);
  const memoryText = memory.used > 0 ? `${(usedMb / 1024).toFixed(1)} / ${(totalMb / 1024).toFixed(0)} GB` : '— / — GB';

  const rate = networkRate(utilization);
  const volumes = volumeRows(storage);
  const usedSum = volumes.reduce((sum, volume) => sum + volume.used, 0);
  const totalSum = volumes.reduce((sum, volume) => sum + volume.total, 0);
  const firstVolume = asObject(asList(storage?.volumes)[0]);
  const fileSystem = textOf(firstVolume, 'fs_type');

  const used = asObject(utilization) !== null;
  const read = { dsm: dsm !== null, utilization: used, storage: storage !== null, packages: asObject(root?.packages) !== null };
  const temperature = numberOf(dsm, 'temperature');
  const disks = diskRows(storage);
  return {
    cpu: used ? cpuLoad(utilization) : null,
    memoryPercent: used ? percentOf(memory.used, memory.total) : null,
    memoryText,
    upload: used ? Math.round(rate.tx / 1024) : null,
    download: used ? Math.round(rate.rx / 1024) : null,
    read,
    health: healthOf(read, temperature, volumes, disks),
    volumes,
    storage: { usedText: formatCapacity(usedSum), totalText: formatCapacity(totalSum), percent: percentOf(usedSum, totalSum) },
    disks,
    fileSystem: fileSystem ? fileSystem.toUpperCase() : null,
    model: textOf(dsm, 'model') ?? (nas?.model || 'Unknown'),
    version: versionText(dsm, nas),
    hostname: textOf(dsm, 'hostname') ?? (nas?.name || ''),
    serial: textOf(dsm, 'serial') ?? (nas?.serial || ''),
    temperature,
    uptime: formatDeviceUptime(numberOf(dsm, 'uptime')),
    packages: packageRows(asObject(root?.packages)),
  };
}

export const NETWORK_SAMPLE_COUNT = 30;

/** Drops the oldest of the 30 samples and appends the newest. */
export function pushNetworkSample(samples: readonly number[], value: number): number[] {
  return [...samples.slice(samples.length - NETWORK_SAMPLE_COUNT + 1), value];
}

/** Bar heights in percent of the chart: against the largest sample (at least 1), never below 3. */
export function networkBarHeights(samples: readonly number[]): number[] {
  const largest = Math.max(1, ...samples);
  return samples.map((sample) => Math.max(3, (sample / largest) * 100));
}

/** Colour step of a volume bar: red above 90 %, amber above 70 %. */
export function volumeFillLevel(percent: number): 'red' | 'amber' | null {
  if (percent > 90) return 'red';
  if (percent > 70) return 'amber';
  return null;
}

function trim(value: number): number {
  return Number(value.toFixed(3));
}

/** The dash pattern of a gauge arc of the given circumference for p percent. */
export function arcDash(percent: number, circumference: number): string {
  const dash = percent * (circumference / 100);
  return `${trim(dash)} ${trim(circumference - dash)}`;
}
