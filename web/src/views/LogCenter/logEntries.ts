// Readers for the log and connection replies. Devices and DSM versions name the
// same field differently, so every value is taken from the first of a short
// list of keys that holds something; nothing here throws on an odd reply.

export type JsonObject = Record<string, unknown>;

function asObject(value: unknown): JsonObject | null {
  return value !== null && typeof value === 'object' && !Array.isArray(value) ? (value as JsonObject) : null;
}

/** Absent, null, false, 0 and the empty text all count as "nothing here". */
function isBlank(value: unknown): boolean {
  return !value;
}

function firstFilled(entry: JsonObject | null, keys: readonly string[]): unknown {
  if (!entry) return undefined;
  for (const key of keys) {
    if (!isBlank(entry[key])) return entry[key];
  }
  return undefined;
}

function textOf(value: unknown): string {
  if (value === undefined || value === null) return '';
  if (typeof value === 'object') return JSON.stringify(value);
  return String(value);
}

function firstText(entry: JsonObject | null, keys: readonly string[], fallback: string): string {
  const value = firstFilled(entry, keys);
  return value === undefined ? fallback : textOf(value);
}

/** Seconds since 1970 as the web view's local date and time; "" when not a time. */
export function formatEpochSeconds(value: unknown): string {
  const seconds = typeof value === 'number' ? value : typeof value === 'string' ? Number(value) : Number.NaN;
  if (!Number.isFinite(seconds) || seconds === 0) return '';
  const date = new Date(seconds * 1000);
  return Number.isNaN(date.getTime()) ? '' : date.toLocaleString();
}

export interface LogRow {
  level: string;
  time: string;
  user: string;
  event: string;
}

export function readLogEntry(value: unknown): LogRow {
  const entry = asObject(value);
  const level = firstText(entry, ['level', 'log_level', 'severity'], 'info').toLowerCase();
  let time = firstText(entry, ['time', 'timestamp', 'date'], '');
  if (time === '') time = formatEpochSeconds(firstFilled(entry, ['time_epoch', 'ut']));
  return {
    level,
    time,
    user: firstText(entry, ['user', 'username', 'who'], ''),
    event: firstText(entry, ['descr', 'msg', 'event', 'message', 'desc'], ''),
  };
}

export type LevelKind = 'info' | 'warn' | 'error';

export interface LevelBadge {
  kind: LevelKind;
  badgeClass: string;
  label: string;
}

/** The badge of a level text; the order of the tests matters ("err" before "crit"). */
export function levelBadge(level: string): LevelBadge {
  if (level.includes('warn')) return { kind: 'warn', badgeClass: 'log-badge--warn', label: 'Warning' };
  if (level.includes('err')) return { kind: 'error', badgeClass: 'log-badge--error', label: 'Error' };
  if (level.includes('crit')) return { kind: 'error', badgeClass: 'log-badge--error', label: 'Critical' };
  return { kind: 'info', badgeClass: 'log-badge--info', label: 'Info' };
}

export interface LevelCounts {
  info: number;
  warn: number;
  error: number;
}

export function countLevels(entries: readonly unknown[]): LevelCounts {
  const counts: LevelCounts = { info: 0, warn: 0, error: 0 };
  for (const entry of entries) counts[levelBadge(readLogEntry(entry).level).kind] += 1;
  return counts;
}

export interface ConnectionRow {
  user: string;
  origin: string;
  time: string;
  type: string;
}

export function readConnection(value: unknown): ConnectionRow {
  const entry = asObject(value);
  return {
    user: firstText(entry, ['who', 'user', 'username'], 'Unknown'),
    origin: firstText(entry, ['from', 'ip', 'ipaddr'], ''),
    time: firstText(entry, ['time', 'timestamp'], ''),
    type: firstText(entry, ['type'], ''),
  };
}

/** "🌐 {origin}" and " · {type}", each only when it has a value. */
export function connectionDetail(connection: ConnectionRow): string {
  return `${connection.origin ? `🌐 ${connection.origin}` : ''}${connection.type ? ` · ${connection.type}` : ''}`;
}

export function avatarLetter(user: string): string {
  return Array.from(user)[0]?.toUpperCase() ?? '';
}

export interface EntryList {
  entries: unknown[];
  total: number;
}

export const LOG_LIST_KEYS = ['items', 'logs', 'result', 'data'] as const;
export const CONNECTION_LIST_KEYS = ['items', 'data'] as const;

/**
 * The entries and the device's total of a successful reply (a well-formed one
 * is a `DsmReply` of `EntryListData`); null when the reply failed, carries no
 * data or is no envelope at all, so that the caller keeps what it had.
 */
export function readEntryList(reply: unknown, listKeys: readonly string[]): EntryList | null {
  const envelope = asObject(reply);
  if (!envelope || isBlank(envelope.success) || isBlank(envelope.data)) return null;
  const data = asObject(envelope.data);
  const key = listKeys.find((name) => data?.[name] !== undefined && data?.[name] !== null);
  const found = key === undefined ? undefined : data?.[key];
  const entries = Array.isArray(found) ? found : [];
  const total = Number(data?.total);
  return { entries, total: !isBlank(data?.total) && Number.isFinite(total) ? total : entries.length };
}

/** The raw reply as the debug disclosure shows it; "null" while there is none. */
export function debugText(reply: unknown): string {
  return JSON.stringify(reply ?? null, null, 2) ?? 'null';
}

export const RECENT_LOG_COUNT = 20;
