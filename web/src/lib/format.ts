// Number and size texts shared by the system views (Dashboard, Resource
// Monitor, Log Center). Each one takes whatever the device sent and never
// throws: a missing or odd value reads as zero.

const KIB = 1024;
const MIB = KIB ** 2;
const GIB = KIB ** 3;
const TIB = KIB ** 4;

/**
 * A byte count as the device sends it: a number, or a decimal text (devices
 * write sizes as texts because they pass 2^53). A text counts up to its first
 * character that is not a digit; anything else is 0.
 */
export function toByteCount(value: unknown): number {
  if (typeof value === 'number') return Number.isFinite(value) ? value : 0;
  if (typeof value === 'string') {
    const digits = /^\s*[+-]?\d+/.exec(value);
    return digits ? Number.parseInt(digits[0], 10) : 0;
  }
  return 0;
}

/** Volume and disk capacity: TB with one decimal, whole GB, or whole MB. */
export function formatCapacity(bytes: number): string {
  if (!(bytes > 0)) return '0 B';
  if (bytes >= TIB) return `${(bytes / TIB).toFixed(1)} TB`;
  if (bytes >= GIB) return `${Math.round(bytes / GIB)} GB`;
  return `${Math.round(bytes / MIB)} MB`;
}

/** "{d} Days, {h} Hours", or "{h} Hours" under a day; empty for nothing. */
export function formatDeviceUptime(seconds: number): string {
  if (!(seconds > 0)) return '';
  const days = Math.floor(seconds / 86_400);
  const hours = Math.floor((seconds % 86_400) / 3_600);
  return days > 0 ? `${days} Days, ${hours} Hours` : `${hours} Hours`;
}

const SIZE_UNITS = ['B', 'KB', 'MB', 'GB', 'TB', 'PB'];
const RATE_UNITS = ['B/s', 'KB/s', 'MB/s', 'GB/s'];

function unitIndex(value: number, highest: number): number {
  const index = Math.floor(Math.log(value) / Math.log(KIB));
  return Math.min(Math.max(index, 0), highest);
}

/** A memory or disk size: whole B and KB, one decimal from MB on. */
export function formatMonitorSize(bytes: number | null | undefined): string {
  if (bytes == null || !(bytes > 0)) return '0 B';
  const index = unitIndex(bytes, SIZE_UNITS.length - 1);
  const scaled = bytes / KIB ** index;
  return `${index >= 2 ? scaled.toFixed(1) : Math.round(scaled).toString()} ${SIZE_UNITS[index]}`;
}

/** A transfer rate: whole B/s, one decimal from KB/s on, at most GB/s. */
export function formatMonitorRate(bytesPerSecond: number | null | undefined): string {
  if (bytesPerSecond == null || !(bytesPerSecond > 0)) return '0 B/s';
  const index = unitIndex(bytesPerSecond, RATE_UNITS.length - 1);
  const scaled = bytesPerSecond / KIB ** index;
  return `${index >= 1 ? scaled.toFixed(1) : Math.round(scaled).toString()} ${RATE_UNITS[index]}`;
}

/** m:ss; anything that is not a positive number shows 0:00. */
export function formatTime(seconds: number): string {
  if (typeof seconds !== 'number' || !Number.isFinite(seconds) || seconds <= 0) return '0:00';
  const whole = Math.floor(seconds);
  return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, '0')}`;
}
