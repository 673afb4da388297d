// Titles, years, categories and track names made from file names and paths.

const LAST_EXTENSION = /\.[^/.]+$/;

export interface CleanedName {
  cleanName: string;
  year?: string;
}

const EPISODE_TOKENS = [
  /[.\s]S\d{1,2}[.\s]?(?:EP?S?\s*\d+)?/gi,
  /[.\s](?:Season|Series)\s*\d+/gi,
  /[.\s](?:Episode|Ep|Eps|EP)\s*\d+/gi,
  /[.\s]E\d{1,3}(?:\s|$|\.)/gi,
  /[.\s](?:Part|Pt)\s*\d+/gi,
];

const RELEASE_TOKENS = [
  /[.\s](1080p|720p|480p|2160p|4K|UHD|HDR)/gi,
  /[.\s](BluRay|BRRip|WEB[-]?DL|WEBRip|HDTV|DVDRip|HDRip)/gi,
  /[.\s](x264|x265|H\.?264|H\.?265|HEVC|AVC|AAC|DTS|AC3)/gi,
  /[.\s](REMUX|PROPER|REPACK|EXTENDED|UNRATED|DUBBED)/gi,
];

// A year between separators, e.g. "Title.1999.1080p" or "Title (2010)".
const YEAR = /[.\s([]((?:19|20)\d{2})[.\s)\]]/;

export function cleanMediaName(name: string): CleanedName {
  let c = name.replace(LAST_EXTENSION, '');
  let year: string | undefined;
  const found = YEAR.exec(c);
  if (found) {
    year = found[1];
    c = c.slice(0, found.index);
  }
  for (const token of EPISODE_TOKENS) c = c.replace(token, ' ');
  for (const token of RELEASE_TOKENS) c = c.replace(token, ' ');
  c = c
    .replace(/[._-]/g, ' ')
    .replace(/\s+/g, ' ')
    .replace(/\[.*?\]/g, '')
    .replace(/\(.*?\)/g, '')
    .trim();
  return year === undefined ? { cleanName: c || name } : { cleanName: c || name, year };
}

// The first folder below the chosen folder that holds the file, else "Uncategorized".
export function getMediaCategory(path: string, folders: readonly string[]): string {
  for (const folder of folders) {
    if (!path.startsWith(folder + '/')) continue;
    const pieces = path.slice(folder.length + 1).split('/');
    if (pieces.length > 1) return pieces[0];
  }
  return 'Uncategorized';
}

export interface TrackName {
  title: string;
  artist: string;
  album: string;
}

export const UNKNOWN_ARTIST = 'Unknown Artist';
export const UNKNOWN_ALBUM = 'Unknown Album';

const tidy = (text: string) => text.replace(/_/g, ' ').replace(/\s+/g, ' ').trim();

// A leading track number ("01 - ", "07. ", "3 ") is the track's number, never its artist.
const TRACK_NUMBER = /^\d{1,3}(?:\s*[-–—.]\s*|\s+)(?=\S)/;

/** Title and artist from a file name ("Artist - Title", an optional track number before
 *  either); the artist is "Unknown Artist" when the name holds none. */
export function parseTrackName(name: string): TrackName {
  const base = name.replace(LAST_EXTENSION, '');
  let artist = UNKNOWN_ARTIST;
  let title = base.replace(TRACK_NUMBER, '');
  const split = /^(.+?)\s*[-–—]\s*(.+)$/.exec(title);
  if (split) {
    artist = split[1].trim();
    title = split[2].trim();
  }
  title = tidy(title.replace(/^\d{1,3}[.\s-]+/, '').trim());
  artist = tidy(artist);
  return { title: title || base, artist, album: UNKNOWN_ALBUM };
}

/** The artist a folder path names: the folder above the album's ("/music/Artist/Album"),
 *  never a shared folder itself; "" when the path is too short to hold one. */
export function artistFolder(folder: string): string {
  const parts = folder.split('/').filter((part) => part !== '');
  return parts.length >= 3 ? parts[parts.length - 2] : '';
}

/** "S01E02" for an episode's file name ("Night.Shift.S01E02.720p.mp4", "Show Season 1
 *  Episode 2.mkv"), else undefined. */
export function episodeOf(name: string): string | undefined {
  const found = /(?:^|[.\s_-])S(\d{1,2})[.\s]?EP?(\d{1,3})(?![0-9])/i.exec(name) ?? /(?:Season|Series)\s*(\d{1,2})\s*(?:Episode|Ep)\s*(\d{1,3})/i.exec(name);
  if (!found) return undefined;
  const pad = (digits: string) => digits.padStart(2, '0');
  return `S${pad(found[1])}E${pad(found[2])}`;
}

/** The title a video shows: its clean name, with the episode when the file is one. */
export function videoTitle(item: { cleanName: string; name: string }): string {
  const episode = episodeOf(item.name);
  return episode && !item.cleanName.toUpperCase().includes(episode) ? `${item.cleanName} ${episode}` : item.cleanName;
}

// The lower-cased text after the last ".", the whole name when there is none.
export function extensionOf(name: string): string {
  const dot = name.lastIndexOf('.');
  return (dot < 0 ? name : name.slice(dot + 1)).toLowerCase();
}

// The last segment of a folder path ("/music/Pink/" → "Pink").
export function lastSegment(path: string): string {
  const parts = path.split('/').filter((part) => part !== '');
  return parts.length ? parts[parts.length - 1] : '';
}
