// What the Users & Groups view derives from the device's replies.

type Json = Record<string, unknown>;

export interface UserRecord {
  name: string;
  email?: string;
  description?: string;
  expired?: string;
}

export interface Profile {
  name: string;
  uid?: number;
  description?: string;
  email?: string;
  expired?: string;
  password_last_change?: number;
  groups: string[];
}

export interface AccountQuota {
  share?: string;
  volume?: string;
  share_used?: number;
  share_quota?: number;
  user_used?: number;
  user_quota?: number;
}

export interface VolumeQuota {
  volume?: string;
  share_name?: string;
  used_size?: number;
  quota_value?: number;
}

export interface FolderPermission {
  name: string;
  is_writable?: boolean;
  is_readonly?: boolean;
  is_deny?: boolean;
}

export interface Application {
  app_id: string;
  name?: string;
}

export interface Rule {
  entity_name?: string;
  entity_type?: string;
  allow_ip?: string[];
  deny_ip?: string[];
}

export const PROTECTED = new Set(['admin', 'root']);

function asObject(value: unknown): Json | null {
  return value && typeof value === 'object' && !Array.isArray(value) ? (value as Json) : null;
}

export function dataOf(reply: unknown): Json | null {
  return asObject(asObject(reply)?.data);
}

export function succeeded(reply: unknown): boolean {
  return asObject(reply)?.success === true;
}

export function listAt<T>(reply: unknown, key: string): T[] {
  const value = dataOf(reply)?.[key];
  return Array.isArray(value) ? (value as T[]) : [];
}

/**
 * Disabled: `expired` is "true", or "now", the word devices answer for an account
 * that was disabled (an active one reads "normal").
 */
export function isDisabled(user: { expired?: unknown } | undefined): boolean {
  return user?.expired === 'true' || user?.expired === 'now';
}

export function filterUsers(users: UserRecord[], search: string): UserRecord[] {
  const needle = search.toLowerCase();
  return users.filter((user) => [user.name, user.email, user.description].some((field) => (field ?? '').toLowerCase().includes(needle)));
}

export function userCounters(users: UserRecord[]) {
  const disabled = users.filter(isDisabled).length;
  return { total: users.length, active: users.length - disabled, disabled };
}

/** The administrator set: "admin", "root", the own name in admin mode, and the group's members. */
export function administratorSet(ownName: string, adminMode: boolean, membersReply?: unknown): Set<string> {
  const set = new Set(['admin', 'root']);
  if (adminMode && ownName) set.add(ownName);
  if (membersReply === undefined) return set;
  const data = dataOf(membersReply);
  const list = Array.isArray(data?.members) ? data.members : Array.isArray(data?.users) ? data.users : [];
  for (const item of list) {
    const name = typeof item === 'string' ? item : asObject(item)?.name;
    if (typeof name === 'string' && name) set.add(name);
  }
  return set;
}

export function profileFrom(reply: unknown, selected: string): Profile {
  const data = dataOf(reply);
  const first = Array.isArray(data?.users) ? asObject(data.users[0]) : null;
  const record = (first ?? data ?? {}) as Json;
  return {
    ...record,
    name: typeof record.name === 'string' ? record.name : selected,
    groups: Array.isArray(record.groups) ? (record.groups as string[]) : [],
  } as Profile;
}

export function accountQuotasFrom(reply: unknown): AccountQuota[] {
  const root = asObject(reply);
  const data = root?.data as unknown;
  const object = asObject(data);
  const value = object?.shares ?? object?.volumes ?? data;
  return Array.isArray(value) ? (value as AccountQuota[]) : [];
}

export function accountQuotaBar(entry: AccountQuota): number {
  const ratio = (used: number | undefined, limit: number) => Math.min(100, ((used ?? 0) / limit) * 100);
  if ((entry.share_quota ?? 0) > 0) return ratio(entry.share_used, entry.share_quota!);
  if ((entry.user_quota ?? 0) > 0) return ratio(entry.user_used, entry.user_quota!);
  return 0;
}

export function accountQuotaText(entry: AccountQuota): string {
  const used = entry.share_used ?? entry.user_used ?? 0;
  const limit = entry.share_quota ?? entry.user_quota ?? 0;
  return `${formatQuotaSize(used)} / ${limit === 0 ? 'No Limit' : formatQuotaSize(limit)}`;
}

const PALETTE = [
  '#4ade80',
  '#38bdf8',
  '#a78bfa',
  '#f472b6',
  '#fbbf24',
  '#34d399',
  '#22d3ee',
  '#818cf8',
  '#fb923c',
  '#e879f9',
  '#2dd4bf',
  '#60a5fa',
  '#c084fc',
  '#f87171',
  '#a3e635',
];

export function getAvatarColor(name: string): string {
  let h = 0;
  for (let i = 0; i < name.length; i++) {
    const t = (h | 0) << 5;
    h = name.charCodeAt(i) + t - h;
  }
  return PALETTE[Math.abs(h) % 15];
}

export function getInitials(name: string): string {
  const parts = name.split(/[\s._-]+/).filter(Boolean);
  const initials = parts.length >= 2 ? parts[0][0] + parts[1][0] : name.slice(0, 2);
  return initials.toUpperCase();
}

const QUOTA_UNITS = ['B', 'KB', 'MB', 'GB', 'TB'];

export function formatQuotaSize(value: number): string {
  if (!(value > 0)) return '0 B';
  const e = Math.min(4, Math.floor(Math.log(value) / Math.log(1024)));
  const scaled = value / 1024 ** e;
  const shown = e < 2 ? String(Math.round(scaled)) : (Math.round(scaled * 100) / 100).toFixed(2);
  return `${shown} ${QUOTA_UNITS[e]}`;
}

/** The day of `password_last_change`, which devices give in days since 1970-01-01; 0 or none is "N/A". */
export function formatPasswordDate(days: number | null | undefined): string {
  if (!days) return 'N/A';
  // A whole day counted from the epoch: read in UTC, so that no time zone moves it.
  return new Date(days * 86_400_000).toLocaleDateString('vi-VN', { day: '2-digit', month: '2-digit', year: 'numeric', timeZone: 'UTC' });
}

export type FolderState = 'rw' | 'ro' | 'deny' | 'none';

export function folderState(entry: FolderPermission): FolderState {
  if (entry.is_deny === true) return 'deny';
  if (entry.is_writable === true) return 'rw';
  if (entry.is_readonly === true) return 'ro';
  return 'none';
}

/** The `perm` a folder button sends: its own value, or "none" when it is the current state. */
export function folderPermToSend(state: FolderState, button: 'rw' | 'ro' | 'deny'): string {
  return state === button ? 'none' : button;
}

export type AppState = 'allow' | 'deny' | 'group' | 'none';

export function appState(rules: Rule[] | undefined, userName: string): AppState {
  const list = Array.isArray(rules) ? rules : [];
  const own = list.find((rule) => rule.entity_name === userName && rule.entity_type === 'user');
  if (own) {
    if ((own.deny_ip ?? []).length > 0) return 'deny';
    if ((own.allow_ip ?? []).length > 0) return 'allow';
    return 'none';
  }
  return list.some((rule) => rule.entity_type === 'everyone') ? 'group' : 'none';
}

export function appActionToSend(state: AppState, button: 'allow' | 'deny'): string {
  return state === button ? 'remove' : button;
}

export interface QuotaRow {
  volume: string;
  used: number;
  limit: number;
}

export function quotaRows(volumeQuotas: VolumeQuota[], sharedFolders: { vol_path?: string }[]): QuotaRow[] {
  const index = new Map<string, VolumeQuota>();
  for (const entry of volumeQuotas) {
    const key = entry.volume ?? entry.share_name;
    if (key !== undefined) index.set(key, entry);
  }
  const volumes: string[] = [];
  if (sharedFolders.length > 0) {
    for (const folder of sharedFolders) {
      if (folder.vol_path && !volumes.includes(folder.vol_path)) volumes.push(folder.vol_path);
    }
  } else volumes.push(...index.keys());
  return volumes.map((volume) => ({
    volume,
    used: index.get(volume)?.used_size ?? 0,
    limit: index.get(volume)?.quota_value ?? 0,
  }));
}

export function quotaBar(row: QuotaRow): number {
  return row.limit > 0 ? Math.min(100, (row.used / row.limit) * 100) : 0;
}

/** The editor's starting text: the limit in whole MiB (halves up), "0" without a limit. */
export function editorMb(limit: number): string {
  return limit > 0 ? String(Math.round(limit / 1_048_576)) : '0';
}

/** The field's number with any fraction dropped, 0 when empty. */
export function quotaMbFromField(text: string): number {
  if (text.trim() === '') return 0;
  const value = Number(text);
  return Number.isFinite(value) ? Math.trunc(value) : 0;
}

export function createFailureMessage(reply: unknown): string {
  const error = asObject(reply)?.error;
  const code = asObject(error)?.code;
  if (code === 3121) return 'Password does not meet complexity requirements (min 8 chars, mixed case + number + special).';
  if (code === 3100) return 'User already exists.';
  return error === undefined ? 'Unknown' : JSON.stringify(error);
}

export function editFailureMessage(reply: unknown): string {
  const error = asObject(reply)?.error;
  return error === undefined ? 'Unknown' : JSON.stringify(error);
}
