// Reading the photo service's replies into the view's items and albums, the
// refusal texts, the formatters and the grouping of the timeline by month.

import { appendTo, appendedFrom } from './appendedList';

export type PhotoSpace = 'personal' | 'shared';
export type PhotoFilter = 'all' | 'photos' | 'videos';
export type ThumbSize = 'sm' | 'm' | 'xl';

export interface PhotoItem {
  id: number;
  filename: string;
  filesize: number;
  time: number;
  type: string;
  folderId?: number;
  width?: number;
  height?: number;
  orientation?: number;
  rating: number;
  thumbSm?: string;
  thumbM?: string;
  thumbXl?: string;
  raw: Record<string, unknown>;
}

export interface PhotoAlbum {
  id: number;
  name: string;
  itemCount: number;
  coverItemId?: number;
  coverCacheKey?: string;
}

type Obj = Record<string, unknown>;

function objectOf(value: unknown): Obj {
  return value !== null && typeof value === 'object' && !Array.isArray(value) ? (value as Obj) : {};
}

function present(value: unknown): boolean {
  return value !== undefined && value !== null;
}

function numberOr(value: unknown, fallback: number): number {
  if (!present(value)) return fallback;
  const n = Number(value);
  return Number.isFinite(n) ? n : fallback;
}

function optionalNumber(value: unknown): number | undefined {
  if (!present(value)) return undefined;
  const n = Number(value);
  return Number.isFinite(n) ? n : undefined;
}

// The words a device puts in a size's place to say whether that thumbnail exists.
const THUMB_STATES = new Set(['ready', 'notready', 'broken', 'missing']);

/**
 * The cache key of one thumbnail size. Devices answer the state of each size
 * ("ready", "notready") and one `cache_key` for all of them: a ready size uses
 * that key, any other state has no thumbnail. A device that names a key per
 * size in the size's place gives that key.
 */
export function thumbnailKey(thumbnail: unknown, size: ThumbSize): string | undefined {
  const t = objectOf(thumbnail);
  const value = t[size];
  if (typeof value !== 'string' || value === '') return undefined;
  if (THUMB_STATES.has(value)) {
    return value === 'ready' && typeof t.cache_key === 'string' && t.cache_key !== '' ? t.cache_key : undefined;
  }
  return value;
}

export function replyList(reply: unknown): unknown[] {
  const list = objectOf(objectOf(reply).data).list;
  return Array.isArray(list) ? list : [];
}

export function normalizePhotoItem(element: unknown): PhotoItem {
  const e = objectOf(element);
  const a = objectOf(e.additional);
  const r = objectOf(a.resolution);
  return {
    id: numberOr(e.id, 0),
    filename: present(e.filename) ? String(e.filename) : 'Untitled',
    filesize: numberOr(e.filesize, 0),
    time: numberOr(e.time, 0),
    type: present(e.type) ? String(e.type) : 'photo',
    folderId: optionalNumber(e.folder_id),
    width: optionalNumber(r.width),
    height: optionalNumber(r.height),
    orientation: optionalNumber(a.orientation),
    rating: numberOr(present(e.rating) ? e.rating : a.rating, 0),
    thumbSm: thumbnailKey(a.thumbnail, 'sm'),
    thumbM: thumbnailKey(a.thumbnail, 'm'),
    thumbXl: thumbnailKey(a.thumbnail, 'xl'),
    raw: e,
  };
}

export function normalizePhotoAlbum(element: unknown): PhotoAlbum {
  const e = objectOf(element);
  const a = objectOf(e.additional);
  const cover = objectOf(a.cover_item);
  const coverThumb = objectOf(cover.additional).thumbnail;
  const ownThumb = a.thumbnail;
  const coverCacheKey = thumbnailKey(coverThumb, 'm') ?? thumbnailKey(coverThumb, 'sm') ?? thumbnailKey(ownThumb, 'm') ?? thumbnailKey(ownThumb, 'sm');
  // The album's own thumbnail names the item it shows as `unit_id`.
  const coverItemId = optionalNumber(cover.id) ?? optionalNumber(objectOf(ownThumb).unit_id);
  return {
    id: numberOr(e.id, 0),
    name: present(e.name) ? String(e.name) : 'Untitled album',
    itemCount: numberOr(e.item_count, 0),
    coverItemId,
    coverCacheKey,
  };
}

export function isVideo(item: Pick<PhotoItem, 'type'>): boolean {
  return item.type === 'video';
}

export function visibleItems(items: PhotoItem[], filter: PhotoFilter): PhotoItem[] {
  if (filter === 'photos') return items.filter((item) => !isVideo(item));
  if (filter === 'videos') return items.filter(isVideo);
  return items;
}

/**
 * `visibleItems` for a list that grows by pages: while the filter stays, a list
 * that extends the one before (`appendTo`) filters only its new items, and the
 * answer extends the answer before in the same way.
 */
export function visibleItemsKeeper(): (items: PhotoItem[], filter: PhotoFilter) => PhotoItem[] {
  let source: PhotoItem[] = [];
  let shownFilter: PhotoFilter = 'all';
  let shown: PhotoItem[] = [];
  return (items, filter) => {
    const from = filter === shownFilter ? appendedFrom(items, source) : -1;
    if (from < 0) shown = visibleItems(items, filter);
    else if (filter === 'all') shown = items;
    else if (from < items.length) shown = appendTo(shown, visibleItems(items.slice(from), filter));
    source = items;
    shownFilter = filter;
    return shown;
  };
}

/** Fails with the view's refusal text unless the reply's `success` is true. */
export function checkPhotoResult(reply: unknown, label: string): void {
  const r = objectOf(reply);
  if (r.success === true) return;
  const code = objectOf(r.error).code;
  if (present(code)) {
    throw new Error(`${label} failed (Synology error ${String(code)}). Make sure Synology Photos is installed and this NAS account can access it.`);
  }
  throw new Error(`${label} failed. Make sure Synology Photos is installed and running on the NAS.`);
}

// Formatters are built once: making one costs far more than using it.
let formatters: { date: Intl.DateTimeFormat; month: Intl.DateTimeFormat; count: Intl.NumberFormat } | null = null;
function fmt() {
  formatters ??= {
    date: new Intl.DateTimeFormat(undefined, { dateStyle: 'medium', timeStyle: 'short' }),
    month: new Intl.DateTimeFormat(undefined, { month: 'long', year: 'numeric' }),
    count: new Intl.NumberFormat(),
  };
  return formatters;
}

export function formatCount(n: number): string {
  return fmt().count.format(n);
}

export function formatPhotoSize(bytes: number | undefined): string {
  if (!bytes) return '—';
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1024 ** 2) return `${(bytes / 1024).toFixed(1)} KB`;
  if (bytes < 1024 ** 3) return `${(bytes / 1024 ** 2).toFixed(1)} MB`;
  return `${(bytes / 1024 ** 3).toFixed(1)} GB`;
}

export const DATE_UNAVAILABLE = 'Date unavailable';

export function formatPhotoDate(seconds: number): string {
  if (!seconds) return DATE_UNAVAILABLE;
  return fmt().date.format(new Date(seconds * 1000));
}

export function formatMonthLabel(seconds: number): string {
  if (!seconds) return DATE_UNAVAILABLE;
  return fmt().month.format(new Date(seconds * 1000));
}

export interface MonthGroup {
  label: string;
  items: PhotoItem[];
}

/** Groups in the order of their first items; items without a time share one group. */
export function monthGroups(items: PhotoItem[]): MonthGroup[] {
  const groups: MonthGroup[] = [];
  const byLabel = new Map<string, MonthGroup>();
  for (const item of items) {
    const label = formatMonthLabel(item.time);
    let group = byLabel.get(label);
    if (!group) {
      group = { label, items: [] };
      byLabel.set(label, group);
      groups.push(group);
    }
    group.items.push(item);
  }
  return groups;
}

export function plural(n: number): string {
  return n === 1 ? '' : 's';
}

/** The number in the heading line after a first page: the count reply, else the page's length. */
/** The space's count, or null when the device refused to count: a page's length is no count of the space. */
export function totalFromCount(countReply: unknown, pageLength: number): number | null {
  const r = objectOf(countReply);
  if (r.success !== true) return null;
  return numberOr(objectOf(r.data).count, pageLength);
}

/** True when a URL names a session id (`_sid`, or a `sid` parameter) anywhere in its query or fragment. */
export function carriesSessionId(link: string): boolean {
  return /[?&#;](_sid|sid|SynoToken)=/i.test(link);
}

/**
 * The share link of a `photo_share_link` reply: `data.url`, else `data.link`;
 * with neither but a passphrase, the device's origin (from `downloadUrl`, asked
 * only then) followed by the sharing path and the passphrase. A link that
 * would carry the session id is never given.
 */
export async function shareLinkFrom(reply: unknown, downloadUrl: () => Promise<string>): Promise<string> {
  const r = objectOf(reply);
  const data = objectOf(r.data);
  if (r.success === false) {
    const code = objectOf(r.error).code;
    throw new Error(present(code) ? `the NAS refused (Synology error ${String(code)})` : 'the NAS refused');
  }
  let link = typeof data.url === 'string' && data.url ? data.url : typeof data.link === 'string' && data.link ? data.link : '';
  if (!link && typeof data.passphrase === 'string' && data.passphrase) {
    const origin = new URL(await downloadUrl()).origin;
    link = `${origin}/webapi/mo/sharing/${data.passphrase}`;
  }
  if (!link) throw new Error('the NAS gave no share link');
  if (carriesSessionId(link)) throw new Error('the NAS gave a link that carries the session');
  return link;
}
