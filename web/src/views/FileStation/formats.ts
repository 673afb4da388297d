// Sizes, dates and file kinds as the list and the properties dialog show them.

const UNITS = ['B', 'KB', 'MB', 'GB', 'TB'];

/** "0 B", "1023 B", "1.0 KB", "1.5 KB" … up to TB (larger sizes stay in TB). */
export function formatSize(bytes: number): string {
  if (!(bytes > 0)) return '0 B';
  const exponent = Math.min(Math.max(Math.floor(Math.log(bytes) / Math.log(1024)), 0), UNITS.length - 1);
  const value = bytes / 1024 ** exponent;
  return `${exponent > 0 ? value.toFixed(1) : String(Math.round(value))} ${UNITS[exponent]}`;
}

function sameLocalDay(a: Date, b: Date): boolean {
  return a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth() && a.getDate() === b.getDate();
}

// Built once: a formatter costs far more to make than to use, and a listing
// formats up to 200 dates.
let formatters: { time: Intl.DateTimeFormat; date: Intl.DateTimeFormat } | null = null;

function modifiedFormatters() {
  formatters ??= {
    time: new Intl.DateTimeFormat(undefined, { hour: '2-digit', minute: '2-digit' }),
    date: new Intl.DateTimeFormat(undefined, { year: 'numeric', month: 'short', day: 'numeric' }),
  };
  return formatters;
}

/** Today's times as "HH:MM", other days as the locale's short date. */
export function formatModified(seconds: number, now: Date = new Date()): string {
  const date = new Date(seconds * 1000);
  if (Number.isNaN(date.getTime())) return '';
  const { time, date: day } = modifiedFormatters();
  return sameLocalDay(date, now) ? time.format(date) : day.format(date);
}

export function formatDateTime(seconds: number): string {
  return new Date(seconds * 1000).toLocaleString();
}

export type FileKind = 'folder' | 'image' | 'video' | 'audio' | 'archive' | 'code' | 'file';

const KINDS_BY_EXTENSION: [Exclude<FileKind, 'folder' | 'file'>, string[]][] = [
  ['image', ['jpg', 'jpeg', 'png', 'gif', 'bmp', 'webp', 'svg', 'ico']],
  ['video', ['mp4', 'mkv', 'avi', 'mov', 'wmv', 'flv', 'webm']],
  ['audio', ['mp3', 'wav', 'flac', 'aac', 'ogg', 'wma', 'm4a']],
  ['archive', ['zip', 'rar', '7z', 'tar', 'gz', 'bz2', 'xz']],
  ['code', ['js', 'ts', 'py', 'rs', 'go', 'java', 'cpp', 'c', 'h', 'html', 'css', 'json', 'xml', 'yaml', 'yml', 'toml', 'sh', 'bat']],
];

/** The text after the last ".", lower-cased; a name without a dot is taken whole. */
export function extensionOf(name: string): string {
  const dot = name.lastIndexOf('.');
  return (dot < 0 ? name : name.slice(dot + 1)).toLowerCase();
}

export function fileKind(name: string, isdir: boolean): FileKind {
  if (isdir) return 'folder';
  const extension = extensionOf(name);
  return KINDS_BY_EXTENSION.find(([, extensions]) => extensions.includes(extension))?.[0] ?? 'file';
}
