// The video library scan: the folders' files, their titles and categories, the
// movie service's posters, and device thumbnails for the rest.

import type { ArgsOf, CommandName } from '../../commands';
import { asObject } from '../../lib/formatSystemInfo';
import { isSafeImagePath, keptFrom, type MediaItem, type ScanOutcome } from './libraryLogic';
import { cleanMediaName, getMediaCategory, lastSegment } from './mediaNames';

/**
 * `call` of the command map, or a stand-in for it. A scan checks every member
 * of a reply before it uses it, so it takes each reply as any value.
 */
export type CallCommand = <Name extends CommandName>(name: Name, args: ArgsOf<Name>) => Promise<unknown>;

export interface VideoScanSteps {
  call: CallCommand;
  progress(text: string): void;
  wait(ms: number): Promise<void>;
  /** False once the scan no longer belongs to the loaded device: it stops there. */
  stillWanted(): boolean;
  imageBase: string;
  log(...parts: unknown[]): void;
  /** The library before this scan: a folder whose listing fails keeps its items from it. */
  previous?: readonly MediaItem[];
}

interface ScanRecord {
  path?: unknown;
  name?: unknown;
  size?: unknown;
  mtime?: unknown;
  folder?: unknown;
}

interface MovieHit {
  title?: unknown;
  poster_path?: unknown;
  backdrop_path?: unknown;
  overview?: unknown;
  vote_average?: unknown;
  release_date?: unknown;
}

const text = (value: unknown) => (typeof value === 'string' ? value : '');
const number = (value: unknown) => (typeof value === 'number' && Number.isFinite(value) ? value : 0);

export function itemOf(record: ScanRecord, folders: readonly string[]): MediaItem {
  const path = text(record.path);
  const name = text(record.name);
  const { cleanName, year } = cleanMediaName(name);
  const item: MediaItem = {
    id: path,
    path,
    name,
    cleanName,
    size: number(record.size),
    mtime: number(record.mtime),
    folder: text(record.folder),
    category: getMediaCategory(path, folders),
  };
  if (year !== undefined) item.year = year;
  return item;
}

export function decorate(item: MediaItem, hit: MovieHit, imageBase: string): MediaItem {
  const decorated: MediaItem = { ...item };
  // Paths go into CSS url() and image addresses: only plain file paths pass.
  decorated.posterUrl = isSafeImagePath(hit.poster_path) ? `${imageBase}/w300${hit.poster_path}` : undefined;
  decorated.backdropUrl = isSafeImagePath(hit.backdrop_path) ? `${imageBase}/w780${hit.backdrop_path}` : undefined;
  decorated.overview = typeof hit.overview === 'string' ? hit.overview : undefined;
  decorated.rating = typeof hit.vote_average === 'number' ? hit.vote_average : undefined;
  if (typeof hit.release_date === 'string' && hit.release_date !== '') decorated.year = hit.release_date.slice(0, 4);
  if (typeof hit.title === 'string' && hit.title !== '') decorated.cleanName = hit.title;
  return decorated;
}

/**
 * The scanned items and the folders that could not be listed, or null when the scan
 * was dropped on the way. The items of an unlisted folder come from `steps.previous`
 * as they were (with the category of the folders chosen now) and are not looked up again.
 */
export async function scanVideoFolders(folders: readonly string[], steps: VideoScanSteps): Promise<ScanOutcome<MediaItem> | null> {
  let items: MediaItem[] = [];
  const unread: string[] = [];
  const kept = new Set<number>();
  for (const [index, folder] of folders.entries()) {
    steps.progress(`Scanning ${lastSegment(folder)} (${index + 1}/${folders.length})...`);
    let listed = false;
    try {
      const reply = asObject(await steps.call('media_scan_folder', { folderPath: folder }));
      if (!steps.stillWanted()) return null;
      if (reply?.success === true && Array.isArray(reply.videos)) {
        items.push(...(reply.videos as ScanRecord[]).map((record) => itemOf(record, folders)));
        listed = true;
      }
    } catch (error) {
      if (!steps.stillWanted()) return null;
      steps.log(`Scan error for ${folder}:`, error);
    }
    if (!listed) {
      unread.push(folder);
      for (const item of keptFrom(steps.previous ?? [], folder, new Set(items.map((entry) => entry.path)))) {
        kept.add(items.length);
        items.push({ ...item, category: getMediaCategory(item.path, folders) });
      }
    }
  }

  steps.progress('Fetching movie metadata...');
  const groups = new Map<string, number[]>();
  items.forEach((item, index) => {
    if (kept.has(index)) return;
    const key = `${item.cleanName}__${item.year ?? ''}`;
    const group = groups.get(key);
    if (group) group.push(index);
    else groups.set(key, [index]);
  });
  let count = 0;
  for (const members of groups.values()) {
    count += 1;
    if (count % 5 === 0) steps.progress(`Fetching metadata... (${count}/${groups.size})`);
    const first = items[members[0]];
    try {
      const reply = asObject(await steps.call('tmdb_search', { query: first.cleanName, year: first.year ?? null }));
      if (!steps.stillWanted()) return null;
      const results = reply?.results;
      if (Array.isArray(results) && results.length > 0 && results[0] && typeof results[0] === 'object') {
        const hit = results[0] as MovieHit;
        items = items.map((item, index) => (members.includes(index) ? decorate(item, hit, steps.imageBase) : item));
      }
    } catch {
      if (!steps.stillWanted()) return null;
    }
    if (count % 10 === 0) await steps.wait(200);
  }

  steps.progress('Loading thumbnails...');
  for (const [index, item] of items.entries()) {
    if (item.posterUrl || kept.has(index)) continue;
    try {
      const url = await steps.call('media_get_thumbnail_url', { path: item.path });
      if (!steps.stillWanted()) return null;
      if (typeof url === 'string' && url.startsWith('data:image/')) items[index] = { ...item, thumbnailUrl: url };
    } catch {
      if (!steps.stillWanted()) return null;
    }
  }
  return { items, unread };
}
