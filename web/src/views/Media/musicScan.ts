// The music library scan: one command per chosen folder, track names from the file
// names, albums (and artists the names lack) from the folders.

import type { AudioTrack } from '../../stores/audioStore';
import { number, scanFolders, text, type ScanSteps } from './folderScan';
import type { ScanOutcome } from './libraryLogic';
import { artistFolder, lastSegment, parseTrackName, UNKNOWN_ALBUM, UNKNOWN_ARTIST } from './mediaNames';

export type MusicScanSteps = ScanSteps<AudioTrack>;

interface AudioRecord {
  path?: unknown;
  name?: unknown;
  size?: unknown;
  mtime?: unknown;
  folder?: unknown;
  ext?: unknown;
}

export function trackOf(record: AudioRecord, scannedRoot: string): AudioTrack {
  const path = text(record.path);
  const name = text(record.name);
  const { title, artist, album } = parseTrackName(name);
  const folder = typeof record.folder === 'string' ? record.folder : scannedRoot;
  const track: AudioTrack = {
    id: `audio-${path}`,
    path,
    name,
    title,
    artist,
    album,
    ext: text(record.ext),
    size: number(record.size),
    mtime: number(record.mtime),
    folder,
  };
  // A name without an artist takes it from the folders: Artist/Album/track.
  if (track.artist === UNKNOWN_ARTIST) track.artist = artistFolder(folder) || UNKNOWN_ARTIST;
  if (track.album === UNKNOWN_ALBUM) {
    const segment = lastSegment(folder);
    if (segment !== '' && segment !== track.artist) track.album = segment;
  }
  return track;
}

/** The tracks of every folder and the folders that could not be listed (their tracks
 *  kept from `steps.previous`), or null when the scan was dropped on the way. */
export async function scanMusicFolders(folders: readonly string[], steps: MusicScanSteps): Promise<ScanOutcome<AudioTrack> | null> {
  const scan = await scanFolders(folders, steps, { command: 'audio_scan_folder', member: 'files', entryOf: trackOf });
  return scan && { items: scan.items, unread: scan.unread, stopped: scan.stopped, failure: scan.failure };
}
