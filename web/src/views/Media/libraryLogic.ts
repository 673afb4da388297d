// What the library screens show: filters, groups, the featured video, rows, and the
// formats of sizes and times.

import type { UnansweredState } from '../../lib/deviceState';
import type { AudioTrack } from '../../stores/audioStore';
import { lastSegment } from './mediaNames';

export interface MediaItem {
  id: string;
  path: string;
  name: string;
  cleanName: string;
  year?: string;
  size: number;
  mtime: number;
  folder: string;
  category: string;
  posterUrl?: string;
  backdropUrl?: string;
  overview?: string;
  rating?: number;
  thumbnailUrl?: string;
}

export interface MediaLibrary {
  folders: string[];
  items: MediaItem[];
  lastScan: number;
}

export const emptyMediaLibrary = (): MediaLibrary => ({ folders: [], items: [], lastScan: 0 });

const contains = (text: string | undefined, needle: string) => (text ?? '').toLowerCase().includes(needle);

export function filterItems(items: readonly MediaItem[], search: string): MediaItem[] {
  if (search === '') return [...items];
  const needle = search.toLowerCase();
  return items.filter((item) => contains(item.cleanName, needle) || contains(item.name, needle));
}

export function featuredItem(items: readonly MediaItem[]): MediaItem | undefined {
  return items.find((item) => item.backdropUrl) ?? items[0];
}

export function recentlyAdded(items: readonly MediaItem[], limit = 20): MediaItem[] {
  // Array.prototype.sort is stable: ties keep scan order.
  return [...items].sort((a, b) => b.mtime - a.mtime).slice(0, limit);
}

export function categoryRows(items: readonly MediaItem[]): { category: string; items: MediaItem[] }[] {
  const rows = new Map<string, MediaItem[]>();
  for (const item of items) {
    const row = rows.get(item.category);
    if (row) row.push(item);
    else rows.set(item.category, [item]);
  }
  return [...rows].map(([category, rowItems]) => ({ category, items: rowItems }));
}

/** The scan screen's count of the videos its folders held so far: "1 video found", "10,000 videos found". */
export const foundText = (count: number) => `${count.toLocaleString('en-US')} ${count === 1 ? 'video' : 'videos'} found`;

/** "", "734 MB", "1.2 GB". */
export function formatMediaSize(bytes: number): string {
  if (!(bytes > 0)) return '';
  const gib = 1024 ** 3;
  if (bytes >= gib) return `${(bytes / gib).toFixed(1)} GB`;
  return `${Math.round(bytes / 1024 ** 2)} MB`;
}

export function filterTracks(tracks: readonly AudioTrack[], search: string): AudioTrack[] {
  if (search === '') return [...tracks];
  const needle = search.toLowerCase();
  return tracks.filter((t) => contains(t.title, needle) || contains(t.artist, needle) || contains(t.album, needle) || contains(t.name, needle));
}

export interface TrackGroup {
  name: string;
  tracks: AudioTrack[];
}

function groupBy(tracks: readonly AudioTrack[], key: (t: AudioTrack) => string): TrackGroup[] {
  const groups = new Map<string, AudioTrack[]>();
  for (const track of tracks) {
    const name = key(track);
    const group = groups.get(name);
    if (group) group.push(track);
    else groups.set(name, [track]);
  }
  return [...groups].map(([name, groupTracks]) => ({ name, tracks: groupTracks })).sort((a, b) => a.name.localeCompare(b.name));
}

export const artistGroups = (tracks: readonly AudioTrack[]) => groupBy(tracks, (t) => t.artist);
export const albumGroups = (tracks: readonly AudioTrack[]) => groupBy(tracks, (t) => `${t.artist} — ${t.album}`);

/** A chosen folder whose walk the core stopped at a bound, and the core's text for it. */
export interface ScanStop {
  folder: string;
  text: string;
}

/** What a scan found: the items, the chosen folders whose listing failed and those whose walk stopped. */
export interface ScanOutcome<T> {
  items: T[];
  unread: string[];
  /** Why the first unread folder could not be read, else null. */
  failure: UnansweredState | null;
  stopped: ScanStop[];
}

/**
 * The entries of the library before a scan that lie in `folder` (the folder or below
 * it) and are not in `taken`: a folder that cannot be listed keeps what it held.
 */
export function keptFrom<T extends { path: string }>(previous: readonly T[], folder: string, taken: ReadonlySet<string>): T[] {
  const prefix = `${folder.replace(/\/+$/, '')}/`;
  return previous.filter((entry) => entry.path.startsWith(prefix) && !taken.has(entry.path));
}

/** The one line a library shows after a scan in which some folders could not be read. */
export function unreadNotice(unread: readonly string[]): string {
  if (unread.length === 0) return '';
  const names = unread.map((folder) => lastSegment(folder) || folder).join(', ');
  return `Some folders could not be read (${names}); the library keeps what it had of them.`;
}

/** What a library says after a scan: the folders it could not read, then each stopped walk. */
export function scanNotice(outcome: Pick<ScanOutcome<unknown>, 'unread' | 'stopped'>): string {
  const stops = outcome.stopped.map(({ folder, text }) => `${text} (${lastSegment(folder) || folder}); the library holds what was found until then.`);
  return [unreadNotice(outcome.unread), ...stops].filter((line) => line !== '').join(' ');
}

/** Only paths the service gives for pictures may enter a CSS url(): "/name.jpg" and the like. */
export function isSafeImagePath(path: unknown): path is string {
  return typeof path === 'string' && /^\/[A-Za-z0-9._-]+$/.test(path) && !path.includes('..');
}
