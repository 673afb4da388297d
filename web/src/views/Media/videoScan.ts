// The video library scan: the folders' files, their titles and categories, the
// movie service's posters, and device thumbnails for the rest.

import { asObject } from '../../lib/formatSystemInfo';
import { number, scanFolders, text, type ScanSteps } from './folderScan';
import { isSafeImagePath, type MediaItem, type ScanOutcome } from './libraryLogic';
import { cleanMediaName, getMediaCategory } from './mediaNames';

export interface VideoScanSteps extends ScanSteps<MediaItem> {
  wait(ms: number): Promise<void>;
  imageBase: string;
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

/** Movie searches running at once; each tenth answered holds all of them for a pause, as the service asks. */
export const LOOKUPS_AT_ONCE = 4;
const PAUSE_EVERY = 10;
const PAUSE_MS = 200;

/**
 * Decorates `items` (in place, the kept ones left alone) with the movie
 * service's first hit for each distinct title and year, a few searches at a
 * time; answers the items, or null when the scan was dropped on the way. Each
 * hit touches only its own items, so the cost is one pass over the items and
 * one search per title, whatever the library's size.
 */
export async function lookUpTitles(items: MediaItem[], kept: ReadonlySet<number>, steps: VideoScanSteps): Promise<MediaItem[] | null> {
  steps.progress('Fetching movie metadata...');
  const groups = new Map<string, number[]>();
  items.forEach((item, index) => {
    if (kept.has(index)) return;
    const key = `${item.cleanName}__${item.year ?? ''}`;
    const group = groups.get(key);
    if (group) group.push(index);
    else groups.set(key, [index]);
  });
  const queue = [...groups.values()];
  let next = 0;
  let done = 0;
  let decorated = 0;
  let dropped = false;
  let pause: Promise<void> | null = null;
  const lookUp = async (members: number[]) => {
    const first = items[members[0]];
    try {
      const reply = asObject(await steps.call('tmdb_search', { query: first.cleanName, year: first.year ?? null }));
      if (!steps.stillWanted()) return void (dropped = true);
      const results = reply?.results;
      if (Array.isArray(results) && results.length > 0 && results[0] && typeof results[0] === 'object') {
        const hit = results[0] as MovieHit;
        for (const index of members) items[index] = decorate(items[index], hit, steps.imageBase);
        decorated += 1;
      }
    } catch {
      if (!steps.stillWanted()) return void (dropped = true);
    }
    done += 1;
    if (done % 5 === 0 || done === queue.length) steps.progress(`Fetching metadata... (${done}/${queue.length} titles, ${decorated} decorated)`);
    if (done % PAUSE_EVERY === 0) pause = steps.wait(PAUSE_MS).then(() => void (pause = null));
  };
  const worker = async () => {
    while (!dropped && next < queue.length) {
      if (pause) await pause;
      if (dropped || next >= queue.length) break;
      await lookUp(queue[next++]);
    }
  };
  await Promise.all(Array.from({ length: Math.min(LOOKUPS_AT_ONCE, queue.length) }, worker));
  return dropped ? null : items;
}

/**
 * The scanned items and the folders that could not be listed, or null when the scan
 * was dropped on the way. The items of an unlisted folder come from `steps.previous`
 * as they were (with the category of the folders chosen now) and are not looked up again.
 */
export async function scanVideoFolders(folders: readonly string[], steps: VideoScanSteps): Promise<ScanOutcome<MediaItem> | null> {
  const scan = await scanFolders(folders, steps, {
    command: 'media_scan_folder',
    member: 'videos',
    entryOf: (record) => itemOf(record, folders),
    kept: (item) => ({ ...item, category: getMediaCategory(item.path, folders) }),
  });
  if (!scan) return null;
  let items = [...scan.items];
  const { unread, stopped, kept } = scan;

  const looked = await lookUpTitles(items, kept, steps);
  if (!looked) return null;
  items = looked;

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
  return { items, unread, stopped, failure: scan.failure };
}
