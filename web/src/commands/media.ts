// The media commands: library scans, thumbnails, stream URLs, the proxy port and the
// movie search.
import type { CommandEntry, NoArgs } from './dsm';

/** One file found by a scan, as the device listed it (null where it gave nothing). */
export interface ScanRecord {
  folder: string;
  mtime: number | null;
  name: string | null;
  path: string | null;
  size: number | null;
}

export interface AudioScanRecord extends ScanRecord {
  ext: string;
}

/** A result of the movie service (a television hit comes in the same shape). */
export interface MovieResult {
  title?: string | null;
  poster_path?: string | null;
  backdrop_path?: string | null;
  overview?: string | null;
  vote_average?: number | null;
  release_date?: string | null;
  media_type?: string;
}

export interface MediaCommands {
  media_scan_folder: CommandEntry<{ folderPath: string }, { stopped?: string; success: true; total: number; videos: ScanRecord[] }>;
  audio_scan_folder: CommandEntry<{ folderPath: string }, { files: AudioScanRecord[]; stopped?: string; success: true; total: number }>;
  /** "data:{type};base64,{bytes}" */
  media_get_thumbnail_url: CommandEntry<{ path: string }, string>;
  media_get_stream_url: CommandEntry<{ path: string }, string>;
  media_proxy_stream: CommandEntry<{ path: string }, string>;
  get_proxy_port: CommandEntry<NoArgs, number>;
  tmdb_search: CommandEntry<{ query: string; year: string | null }, { results?: MovieResult[] }>;
}
