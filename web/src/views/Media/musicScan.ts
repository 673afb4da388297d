// The music library scan: one command per chosen folder, track names from the file
// names, albums from the folders.

import type { AudioTrack } from '../../stores/audioStore';
import { asObject } from '../../lib/formatSystemInfo';
import type { CallCommand } from './videoScan';
import { keptFrom, type ScanOutcome } from './libraryLogic';
import { lastSegment, parseTrackName, UNKNOWN_ALBUM } from './mediaNames';

export interface MusicScanSteps {
  call: CallCommand;
  progress(text: string): void;
  stillWanted(): boolean;
  log(...parts: unknown[]): void;
  /** The library before this scan: a folder whose listing fails keeps its tracks from it. */
  previous?: readonly AudioTrack[];
}

interface AudioRecord {
  path?: unknown;
  name?: unknown;
  size?: unknown;
  mtime?: unknown;
  folder?: unknown;
  ext?: unknown;
}

const text = (value: unknown) => (typeof value === 'string' ? value : '');
const number = (value: unknown) => (typeof value === 'number' && Number.isFinite(value) ? value : 0);

export function trackOf(record: AudioRecord, scannedRoot: string): AudioTrack {
  const path = text(record.path);
  const name = text(record.name);
  const { title, artist, album } = parseTrackName(name);
  const folder = typeof record.folder === 'string' ? record.folder : scannedRoot;
  const track: AudioTrack = { id: `audio-${path}`, path, name, title, artist, album, ext: text(record.ext), size: number(record.size), mtime: number(record.mtime), folder };
  if (track.album === UNKNOWN_ALBUM) {
    const segment = lastSegment(folder);
    if (segment !== '' && segment !== track.artist) track.album = segment;
  }
  return track;
}

/** The tracks of every folder and the folders that could not be listed (their tracks
 *  kept from `steps.previous`), or null when the scan was dropped on the way. */
export async function scanMusicFolders(folders: readonly string[], steps: MusicScanSteps): Promise<ScanOutcome<AudioTrack> | null> {
  const tracks: AudioTrack[] = [];
  const unread: string[] = [];
  for (const [index, folder] of folders.entries()) {
    steps.progress(`Scanning ${lastSegment(folder)} (${index + 1}/${folders.length})...`);
    let listed = false;
    try {
      const reply = asObject(await steps.call('audio_scan_folder', { folderPath: folder }));
      if (!steps.stillWanted()) return null;
      if (reply?.success === true && Array.isArray(reply.files)) {
        tracks.push(...(reply.files as AudioRecord[]).map((record) => trackOf(record, folder)));
        listed = true;
      }
    } catch (error) {
      if (!steps.stillWanted()) return null;
      steps.log(`Scan error for ${folder}:`, error);
    }
    if (!listed) {
      unread.push(folder);
      tracks.push(...keptFrom(steps.previous ?? [], folder, new Set(tracks.map((track) => track.path))));
    }
  }
  return { items: tracks, unread };
}
