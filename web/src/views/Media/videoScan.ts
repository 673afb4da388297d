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
  let items = scan.items;
  const { unread, stopped, kept } = scan;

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
  return { items, unread, stopped, failure: scan.failure };
}
