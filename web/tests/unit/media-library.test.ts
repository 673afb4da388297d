import { describe, expect, it } from 'vitest';
import {
  albumGroups,
  artistGroups,
  categoryRows,
  featuredItem,
  filterItems,
  filterTracks,
  formatMediaSize,
  foundText,
  isSafeImagePath,
  recentlyAdded,
  scanNotice,
  unreadNotice,
  type MediaItem,
} from '../../src/views/Media/libraryLogic';
import { formatTime } from '../../src/lib/format';
import { LOOKUPS_AT_ONCE, lookUpTitles, scanVideoFolders, type VideoScanSteps } from '../../src/views/Media/videoScan';
import { scanMusicFolders, trackOf } from '../../src/views/Media/musicScan';
import { scanFolders } from '../../src/views/Media/folderScan';
import type { ArgsOf, CommandName } from '../../src/commands';
import type { AudioTrack } from '../../src/stores/audioStore';

const item = (name: string, extra: Partial<MediaItem> = {}): MediaItem => ({
  id: `/v/${name}`,
  path: `/v/${name}`,
  name,
  cleanName: name.replace(/\..*$/, ''),
  size: 0,
  mtime: 0,
  folder: '/v',
  category: 'Uncategorized',
  ...extra,
});

const track = (title: string, artist: string, album: string, name = `${title}.mp3`): AudioTrack => ({
  id: `audio-/m/${name}`,
  path: `/m/${name}`,
  name,
  title,
  artist,
  album,
  ext: 'mp3',
  size: 0,
  mtime: 0,
  folder: '/m',
});

describe('video library screen', () => {
  const items = [
    item('a.mkv', { mtime: 5, category: 'Films' }),
    item('b.mkv', { mtime: 9, backdropUrl: 'x', category: 'Series' }),
    item('c.mkv', { mtime: 5, category: 'Films' }),
  ];
  it('features the first item with a backdrop, else the first', () => {
    expect(featuredItem(items)?.name).toBe('b.mkv');
    expect(featuredItem([items[0], items[2]])?.name).toBe('a.mkv');
    expect(featuredItem([])).toBeUndefined();
  });
  it('sorts recently added newest first, ties in scan order, at most 20', () => {
    expect(recentlyAdded(items).map((i) => i.name)).toEqual(['b.mkv', 'a.mkv', 'c.mkv']);
    expect(recentlyAdded(Array.from({ length: 30 }, (_, i) => item(`${i}.mp4`)))).toHaveLength(20);
  });
  it('rows categories in the order they first occur', () => {
    expect(categoryRows(items).map((r) => [r.category, r.items.length])).toEqual([
      ['Films', 2],
      ['Series', 1],
    ]);
  });
  it('searches the title and the file name in any case', () => {
    expect(filterItems([item('Harbour.mkv', { cleanName: 'Harbour Lights' })], 'LIGHTS')).toHaveLength(1);
    expect(filterItems([item('Harbour.mkv', { cleanName: 'Other' })], 'harb')).toHaveLength(1);
    expect(filterItems(items, 'zzz')).toEqual([]);
  });
  it.each([
    [0, ''],
    [-1, ''],
    [1024 ** 3, '1.0 GB'],
    [1_288_490_188, '1.2 GB'],
    [734_003_200, '700 MB'],
    [1, '0 MB'],
  ])('size %d → %s', (bytes, shown) => expect(formatMediaSize(bytes)).toBe(shown));
  it.each([
    [0, '0:00'],
    [Number.NaN, '0:00'],
    [9.7, '0:09'],
    [65, '1:05'],
    [3600, '60:00'],
  ])('time %d → %s', (seconds, shown) => expect(formatTime(seconds)).toBe(shown));
  it.each([
    ['/abc.jpg', true],
    ['/a-b_c.9.png', true],
    ['abc.jpg', false],
    ['/a/b.jpg', false],
    ["/a.jpg') , url(evil", false],
    ['/..', false],
    [null, false],
    [7, false],
  ])('image path %j safe: %s', (path, safe) => expect(isSafeImagePath(path)).toBe(safe));
});

describe('music lists', () => {
  const tracks = [track('Wall', 'Pink', 'Wall'), track('Intro', 'Ada', 'Night'), track('Dawn', 'Pink', 'Sky')];
  it('groups by artist and by artist and album, sorted by name', () => {
    expect(artistGroups(tracks).map((g) => [g.name, g.tracks.length])).toEqual([
      ['Ada', 1],
      ['Pink', 2],
    ]);
    expect(albumGroups(tracks).map((g) => g.name)).toEqual(['Ada — Night', 'Pink — Sky', 'Pink — Wall']);
  });
  it('searches title, artist, album and file name', () => {
    expect(filterTracks([track('x', 'y', 'z', 'PINK.mp3')], 'pink')).toHaveLength(1);
    expect(filterTracks(tracks, 'PINK')).toHaveLength(2);
    expect(filterTracks(tracks, 'sky')).toHaveLength(1);
  });
  it('takes the artist from the folders when the name has none, so an album stays one', () => {
    const album = ['01 - First Light.flac', '02 - Tidewater.flac', '03 - Polar Night.flac'].map((name) =>
      trackOf({ path: `/music/Lumen Drift/Northern Lines/${name}`, name, folder: '/music/Lumen Drift/Northern Lines', ext: 'flac' }, '/music'),
    );
    expect(album.map((t) => [t.title, t.artist])).toEqual([
      ['First Light', 'Lumen Drift'],
      ['Tidewater', 'Lumen Drift'],
      ['Polar Night', 'Lumen Drift'],
    ]);
    expect(albumGroups(album).map((g) => [g.name, g.tracks.length])).toEqual([['Lumen Drift — Northern Lines', 3]]);
    // an artist in the name wins over the folders
    expect(trackOf({ path: '/music/Mixes/Summer/x.mp3', name: 'Ada Vale - Waves.mp3', folder: '/music/Mixes/Summer', ext: 'mp3' }, '/music').artist).toBe(
      'Ada Vale',
    );
  });
  it('takes the album from the folder unless it names the artist', () => {
    expect(trackOf({ path: '/music/Pink/Wall/x.mp3', name: 'Pink - x.mp3', folder: '/music/Pink/Wall', ext: 'mp3' }, '/music').album).toBe('Wall');
    expect(trackOf({ path: '/music/Pink/x.mp3', name: 'Pink - x.mp3', folder: '/music/Pink', ext: 'mp3' }, '/music').album).toBe('Unknown Album');
    const bare = trackOf({ path: '/m/y.mp3', name: 'y.mp3' }, '/m');
    expect(bare.artist).toBe('Unknown Artist');
    expect([bare.folder, bare.ext, bare.size, bare.id]).toEqual(['/m', '', 0, 'audio-/m/y.mp3']);
  });
});

/** The fake device's answer to each command a scan may send: a reply, or a throw for a rejection. */
type FakeReplies = { [Name in CommandName]?: (args: ArgsOf<Name>) => unknown };

function steps(replies: FakeReplies, log: string[] = []): VideoScanSteps & { calls: string[]; waits: number[] } {
  const calls: string[] = [];
  const waits: number[] = [];
  return {
    calls,
    waits,
    async call(command, args) {
      calls.push('query' in args && 'year' in args ? `${command}:${String(args.query)}:${String(args.year)}` : command);
      const reply = replies[command];
      if (!reply) throw `no ${command}`;
      return reply(args);
    },
    progress: (text) => log.push(text),
    wait: async (ms) => void waits.push(ms),
    stillWanted: () => true,
    imageBase: 'http://img.test/t/p',
    log: () => {},
  };
}

describe('video scan', () => {
  it('looks each title and year up once and decorates every file of it', async () => {
    const run = steps({
      media_scan_folder: () => ({
        success: true,
        videos: [
          { path: '/v/Movies/The.Film.2001.1080p.mkv', name: 'The.Film.2001.1080p.mkv', size: 5, mtime: 1, folder: '/v/Movies' },
          { path: '/v/Movies/The Film (2001).mp4', name: 'The Film (2001).mp4', size: 6, mtime: 2, folder: '/v/Movies' },
          { path: '/v/home.mov', name: 'home.mov', folder: '/v' },
        ],
      }),
      tmdb_search: (args) =>
        args.query === 'The Film'
          ? {
              results: [
                { title: 'The Film!', poster_path: '/p.jpg', backdrop_path: "/b.jpg');x", overview: 'O', vote_average: 7.5, release_date: '2002-01-01' },
              ],
            }
          : { results: [] },
      media_get_thumbnail_url: () => 'data:image/jpeg;base64,AA==',
    });
    const items = (await scanVideoFolders(['/v'], run))?.items;
    expect(run.calls.filter((c) => c.startsWith('tmdb'))).toEqual(['tmdb_search:The Film:2001', 'tmdb_search:home:null']);
    expect(items?.map((i) => [i.cleanName, i.year, i.posterUrl, i.backdropUrl, i.category])).toEqual([
      ['The Film!', '2002', 'http://img.test/t/p/w300/p.jpg', undefined, 'Movies'],
      ['The Film!', '2002', 'http://img.test/t/p/w300/p.jpg', undefined, 'Movies'],
      ['home', undefined, undefined, undefined, 'Uncategorized'],
    ]);
    expect(items?.[2].thumbnailUrl).toBe('data:image/jpeg;base64,AA==');
    expect(items?.[0].thumbnailUrl).toBeUndefined();
  });

  it('paces lookups and reports progress every fifth title', async () => {
    const progress: string[] = [];
    const run = steps(
      {
        media_scan_folder: () => ({ success: true, videos: Array.from({ length: 25 }, (_, i) => ({ path: `/v/t${i}.mp4`, name: `Title ${i}.mp4` })) }),
        tmdb_search: () => {
          throw 'Movie search is off';
        },
        media_get_thumbnail_url: () => {
          throw 'no';
        },
      },
      progress,
    );
    const items = (await scanVideoFolders(['/v'], run))?.items;
    expect(items).toHaveLength(25);
    expect(run.waits).toEqual([200, 200]);
    expect(progress.filter((p) => p.startsWith('Fetching metadata...'))).toEqual(
      ['5', '10', '15', '20', '25'].map((c) => `Fetching metadata... (${c}/25 titles, 0 decorated)`),
    );
    expect(progress[0]).toBe('Scanning v (1/1)...');
  });

  it('decorates a library in one pass over its items, however many titles hit', async () => {
    // Reads of the item list by index, counted: a hit that rewrote the whole
    // list would read every item once per title.
    const count = 2_000;
    const plain = Array.from({ length: count }, (_, i) => item(`Title ${i}.mkv`));
    let reads = 0;
    const counted = new Proxy(plain, {
      get(target, key, receiver) {
        if (typeof key === 'string' && /^\d+$/.test(key)) reads += 1;
        return Reflect.get(target, key, receiver);
      },
    });
    const progress: string[] = [];
    const run = steps({ tmdb_search: (args) => ({ results: [{ title: `${String(args.query)}!`, poster_path: '/p.jpg' }] }) }, progress);
    const items = await lookUpTitles(counted, new Set(), run);
    expect(items?.every((i) => i.posterUrl === 'http://img.test/t/p/w300/p.jpg' && i.cleanName.endsWith('!'))).toBe(true);
    expect(reads).toBeLessThan(5 * count);
    expect(progress.at(-1)).toBe(`Fetching metadata... (${count}/${count} titles, ${count} decorated)`);
  });

  it('runs a few searches at once, holds them all for each pause, and says how many titles it decorated', async () => {
    let running = 0;
    let most = 0;
    const waits: number[] = [];
    let runningAtPause = -1;
    const progress: string[] = [];
    const run = {
      ...steps(
        {
          tmdb_search: async (args) => {
            running += 1;
            most = Math.max(most, running);
            await new Promise((resolve) => setTimeout(resolve, 0));
            running -= 1;
            return { results: Number(String(args.query).slice(6)) % 3 === 0 ? [{ poster_path: '/p.jpg' }] : [] };
          },
        },
        progress,
      ),
      wait: async (ms: number) => {
        waits.push(ms);
        await new Promise((resolve) => setTimeout(resolve, 0));
        runningAtPause = Math.max(runningAtPause, running);
      },
    };
    const items = await lookUpTitles(
      Array.from({ length: 30 }, (_, i) => item(`Title ${i}.mkv`)),
      new Set(),
      run,
    );
    expect(most).toBeGreaterThan(1);
    expect(most).toBeLessThanOrEqual(LOOKUPS_AT_ONCE);
    expect(waits).toEqual([200, 200, 200]);
    // Searches started before a pause may end during it; none starts in it.
    expect(runningAtPause).toBeLessThan(LOOKUPS_AT_ONCE);
    expect(items?.filter((i) => i.posterUrl)).toHaveLength(10);
    expect(progress.at(-1)).toBe('Fetching metadata... (30/30 titles, 10 decorated)');
  });

  it('goes on past a failed folder and stops when the device changed', async () => {
    const run = steps({
      media_scan_folder: (args) => {
        if (args.folderPath === '/a') throw 'Network error: x';
        return { success: true, videos: [] };
      },
    });
    expect(await scanVideoFolders(['/a', '/b'], run)).toEqual({
      items: [],
      unread: ['/a'],
      stopped: [],
      failure: { kind: 'failed', text: 'Network error: x', sessionEnded: false },
    });
    let wanted = true;
    const dropped = {
      ...steps({
        media_scan_folder: () => {
          wanted = false;
          return { success: true, videos: [] };
        },
      }),
      stillWanted: () => wanted,
    };
    expect(await scanVideoFolders(['/a', '/b'], dropped)).toBeNull();
  });

  it('tells the videos found after each folder, those kept from the library included', async () => {
    const found: number[] = [];
    const run = {
      ...steps({
        media_scan_folder: (args) => {
          if (args.folderPath === '/b') throw 'Network error: x';
          return {
            success: true,
            videos: [
              { path: '/a/1.mkv', name: '1.mkv' },
              { path: '/a/2.mkv', name: '2.mkv' },
            ],
          };
        },
        tmdb_search: () => ({ results: [] }),
        media_get_thumbnail_url: () => 'data:image/jpeg;base64,AA==',
      }),
      previous: [item('x.mkv', { path: '/b/x.mkv' })],
      found: (count: number) => found.push(count),
    };
    await scanVideoFolders(['/a', '/b'], run);
    expect(found).toEqual([2, 3]);
    expect(foundText(1)).toBe('1 video found');
    expect(foundText(10_000)).toBe('10,000 videos found');
  });

  it('takes a folder of more records than a call can take as arguments', async () => {
    const count = 300_000;
    const records = Array.from({ length: count }, (_, index) => ({ path: `/v/${index}.mkv` }));
    const scan = await scanFolders(['/v'], steps({ media_scan_folder: () => ({ success: true, videos: records }) }), {
      command: 'media_scan_folder',
      member: 'videos',
      entryOf: (record) => ({ path: String(record.path) }),
    });
    expect(scan?.items).toHaveLength(count);
    expect(scan?.items.at(-1)).toEqual({ path: `/v/${count - 1}.mkv` });
  });
});

describe('a folder that cannot be listed keeps what it held', () => {
  const before = [
    item('a.mkv', { path: '/v/Movies/a.mkv', posterUrl: 'http://img.test/t/p/w300/a.jpg', category: 'Movies' }),
    item('b.mkv', { path: '/v/Series/b.mkv', thumbnailUrl: 'data:image/jpeg;base64,BB==', category: 'Series' }),
    item('c.mkv', { path: '/w/c.mkv' }),
  ];
  const listing = (folder: string) => ({ success: true, videos: [{ path: `${folder}/new.mkv`, name: 'new.mkv', folder }] });

  it.each([
    [
      'a rejected listing',
      (): unknown => {
        throw 'Not connected';
      },
    ],
    ['a refused listing', () => ({ success: false, error: { code: 119 } })],
  ])("%s keeps the folder's items as they were and looks none of them up", async (_name, failing) => {
    const run = {
      ...steps({
        media_scan_folder: (args) => (args.folderPath === '/v/Movies' ? failing() : listing(String(args.folderPath))),
        tmdb_search: () => ({ results: [] }),
        media_get_thumbnail_url: () => 'data:image/jpeg;base64,AA==',
      }),
      previous: before,
    };
    const outcome = await scanVideoFolders(['/v/Movies', '/v/Series'], run);
    expect(outcome?.unread).toEqual(['/v/Movies']);
    // Either way the session has ended: the tab names it, with its one action.
    expect(outcome?.failure).toMatchObject({ sessionEnded: true });
    expect(outcome?.items.map((i) => [i.path, i.posterUrl ?? i.thumbnailUrl])).toEqual([
      ['/v/Movies/a.mkv', 'http://img.test/t/p/w300/a.jpg'],
      ['/v/Series/new.mkv', 'data:image/jpeg;base64,AA=='],
    ]);
    expect(run.calls).toEqual(['media_scan_folder', 'media_scan_folder', 'tmdb_search:new:null', 'media_get_thumbnail_url']);
  });

  it('every folder failing keeps every item under them; an item a listing already gave is not doubled', async () => {
    const down = {
      ...steps({
        media_scan_folder: () => {
          throw 'Not connected';
        },
      }),
      previous: before,
    };
    const outcome = await scanVideoFolders(['/v'], down);
    expect(outcome).toEqual({
      items: before.slice(0, 2).map((i) => ({ ...i, category: i.path.includes('Movies') ? 'Movies' : 'Series' })),
      unread: ['/v'],
      stopped: [],
      failure: { kind: 'failed', text: 'Not connected', sessionEnded: true },
    });
    const nested = {
      ...steps({
        media_scan_folder: (args) => (args.folderPath === '/v' ? listing('/v/Movies') : Promise.reject('Not connected')),
        tmdb_search: () => ({ results: [] }),
        media_get_thumbnail_url: () => {
          throw 'no';
        },
      }),
      previous: [item('new.mkv', { path: '/v/Movies/new.mkv' })],
    };
    expect((await scanVideoFolders(['/v', '/v/Movies'], nested))?.items.map((i) => i.path)).toEqual(['/v/Movies/new.mkv']);
  });

  it('music keeps the tracks of a folder it could not list', async () => {
    const previous = [track('Old', 'A', 'X', 'old.mp3'), { ...track('Gone', 'B', 'Y', 'gone.mp3'), path: '/elsewhere/gone.mp3' }];
    const outcome = await scanMusicFolders(['/m'], {
      call: async () => {
        throw 'Not connected';
      },
      progress: () => {},
      stillWanted: () => true,
      log: () => {},
      previous,
    });
    expect(outcome).toEqual({ items: [previous[0]], unread: ['/m'], stopped: [], failure: { kind: 'failed', text: 'Not connected', sessionEnded: true } });
  });

  it('says in one line which folders could not be read', () => {
    expect(unreadNotice([])).toBe('');
    expect(unreadNotice(['/video/Movies', '/video/Home/'])).toBe('Some folders could not be read (Movies, Home); the library keeps what it had of them.');
  });
});

describe('a scan the core stopped at a bound keeps what it found', () => {
  const stop = 'Scan stopped: the folder tree holds more than 250000 folders';

  it('keeps the tracks and videos found before the stop and names it', async () => {
    const music = await scanMusicFolders(['/m', '/n'], {
      call: async (_c, args) => ({
        files: [{ path: `${'folderPath' in args ? args.folderPath : ''}/A - b.mp3`, name: 'A - b.mp3', ext: 'mp3' }],
        success: true,
        total: 1,
        ...('folderPath' in args && args.folderPath === '/m' ? { stopped: stop } : {}),
      }),
      progress: () => {},
      stillWanted: () => true,
      log: () => {},
    });
    expect(music?.items.map((t) => t.path)).toEqual(['/m/A - b.mp3', '/n/A - b.mp3']);
    expect(music?.unread).toEqual([]);
    expect(music?.stopped).toEqual([{ folder: '/m', text: stop }]);
    const video = await scanVideoFolders(
      ['/v'],
      steps({
        media_scan_folder: () => ({ stopped: stop, success: true, total: 1, videos: [{ path: '/v/a.mkv', name: 'a.mkv', folder: '/v' }] }),
        tmdb_search: () => ({ results: [] }),
        media_get_thumbnail_url: () => {
          throw 'no';
        },
      }),
    );
    expect(video?.items.map((i) => i.path)).toEqual(['/v/a.mkv']);
    expect(video?.stopped).toEqual([{ folder: '/v', text: stop }]);
  });

  it('says so after the folders that could not be read', () => {
    expect(scanNotice({ unread: [], stopped: [] })).toBe('');
    expect(scanNotice({ unread: ['/m/Old'], stopped: [{ folder: '/m/All', text: stop }] })).toBe(
      'Some folders could not be read (Old); the library keeps what it had of them. ' + `${stop} (All); the library holds what was found until then.`,
    );
  });
});

describe('music scan', () => {
  it('scans folder by folder and drops a scan whose device changed', async () => {
    const seen: string[] = [];
    const outcome = await scanMusicFolders(['/m1', '/m2'], {
      call: async (_c, args) => {
        const folder = 'folderPath' in args ? args.folderPath : '';
        seen.push(folder);
        if (folder === '/m1') throw 'x';
        return { success: true, files: [{ path: '/m2/A - b.mp3', name: 'A - b.mp3', folder: '/m2', ext: 'mp3' }] };
      },
      progress: () => {},
      stillWanted: () => true,
      log: () => {},
    });
    expect(seen).toEqual(['/m1', '/m2']);
    expect(outcome?.items.map((t) => [t.title, t.artist, t.album])).toEqual([['b', 'A', 'm2']]);
    expect(outcome?.unread).toEqual(['/m1']);
    const dropped = await scanMusicFolders(['/m1'], {
      call: async () => ({ success: true, files: [] }),
      progress: () => {},
      stillWanted: () => false,
      log: () => {},
    });
    expect(dropped).toBeNull();
  });
});
