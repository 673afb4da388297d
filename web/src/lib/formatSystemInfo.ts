// Readers for the figures of `nas_get_system_info` that devices send in more
// than one shape. Both system views read these through here so that they
// agree on what a figure means.
//
// - `utilization.network` lists the device's "total" first (the sum of the
//   interfaces after it); `rx`/`tx` are already rates in bytes per second.
// - `utilization.disk` is an object whose `disk` member is the list (a bare
//   list is accepted too).
// - Swap in use is not sent: it is `total_swap - avail_swap`.

export type JsonObject = Record<string, unknown>;

export function asObject(value: unknown): JsonObject | null {
  return value !== null && typeof value === 'object' && !Array.isArray(value) ? (value as JsonObject) : null;
}

export function asList(value: unknown): unknown[] {
  return Array.isArray(value) ? value : [];
}

/** A number member, or 0 when it is missing or not a finite number. */
export function numberOf(object: JsonObject | null, key: string): number {
  const value = object?.[key];
  return typeof value === 'number' && Number.isFinite(value) ? value : 0;
}

export function textOf(object: JsonObject | null, key: string): string | null {
  const value = object?.[key];
  return typeof value === 'string' && value !== '' ? value : null;
}

export interface NetworkRate {
  rx: number;
  tx: number;
}

const TOTAL_DEVICE = 'total';

function isTotalEntry(entry: unknown): boolean {
  return asObject(entry)?.device === TOTAL_DEVICE;
}

/**
 * The device's whole traffic in bytes per second: its "total" entry when it
 * sends one, else the sum of the interfaces. Summing every entry would count
 * each byte twice.
 */
export function networkRate(utilization: unknown): NetworkRate {
  const entries = asList(asObject(utilization)?.network);
  const total = entries.find(isTotalEntry);
  if (total !== undefined) {
    const object = asObject(total);
    return { rx: numberOf(object, 'rx'), tx: numberOf(object, 'tx') };
  }
  let rx = 0;
  let tx = 0;
  for (const entry of entries) {
    const object = asObject(entry);
    rx += numberOf(object, 'rx');
    tx += numberOf(object, 'tx');
  }
  return { rx, tx };
}

/** The entries of `utilization.network` as sent, the "total" one included. */
export function networkEntries(utilization: unknown): JsonObject[] {
  return asList(asObject(utilization)?.network).map((entry) => asObject(entry) ?? {});
}

/** The per-drive entries of `utilization.disk`. */
export function diskActivityEntries(utilization: unknown): JsonObject[] {
  const disk = asObject(utilization)?.disk;
  const list = Array.isArray(disk) ? disk : asList(asObject(disk)?.disk);
  return list.map((entry) => asObject(entry) ?? {});
}

export interface SwapFigures {
  /** KiB in use. */
  used: number;
  /** KiB in all. */
  total: number;
}

/** Swap in KiB; `used_swap` when a device sends it, else total minus available. */
export function swapFigures(memory: unknown): SwapFigures {
  const object = asObject(memory);
  const total = numberOf(object, 'total_swap') || numberOf(object, 'swap_total');
  const sent = object?.used_swap ?? object?.swap_used;
  if (typeof sent === 'number' && Number.isFinite(sent)) return { used: sent, total };
  const available = object?.avail_swap;
  const used = typeof available === 'number' && Number.isFinite(available) ? Math.max(0, total - available) : 0;
  return { used, total };
}

/** CPU load in percent: user plus system, at most 100. */
export function cpuLoad(utilization: unknown): number {
  const cpu = asObject(asObject(utilization)?.cpu);
  return Math.min(numberOf(cpu, 'user_load') + numberOf(cpu, 'system_load'), 100);
}

export interface MemoryFigures {
  /** KiB in use by programs: total minus available, buffers and cache. */
  used: number;
  total: number;
  buffer: number;
  cached: number;
}

export function memoryFigures(utilization: unknown): MemoryFigures {
  const memory = asObject(asObject(utilization)?.memory);
  const total = numberOf(memory, 'total_real');
  const buffer = numberOf(memory, 'buffer');
  const cached = numberOf(memory, 'cached');
  return { used: total - numberOf(memory, 'avail_real') - buffer - cached, total, buffer, cached };
}
