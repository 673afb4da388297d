import { ConnectionGate } from './lib/connectionGate.mjs';
import { expect, nas, test } from './lib/fixtures.mjs';

// The Media view and the mini player with the fake bridge: the picker, the scans,
// the decorated library, the player overlay and the music bar.

const SHARES = {
  success: true,
  data: {
    shares: [
      { isdir: true, name: 'music', path: '/music' },
      { isdir: true, name: 'video', path: '/video' },
    ],
    total: 2,
  },
};

const listing = (files) => ({ success: true, data: { files, offset: 0, total: files.length } });
const dir = (path) => ({ isdir: true, name: path.split('/').pop(), path });

const VIDEOS = {
  success: true,
  total: 4,
  videos: [
    { folder: '/video/Movies', mtime: 100, name: 'Harbour Lights (2024).mp4', path: '/video/Movies/Harbour Lights (2024).mp4', size: 1288490188 },
    {
      folder: '/video/Movies',
      mtime: 300,
      name: 'The.Quiet.Orbit.2023.1080p.BluRay.x264.mkv',
      path: '/video/Movies/The.Quiet.Orbit.2023.1080p.BluRay.x264.mkv',
      size: 400000000,
    },
    { folder: '/video/Home', mtime: 200, name: 'garden_party-2.flv', path: '/video/Home/garden_party-2.flv', size: 5000000 },
    { folder: '/video', mtime: 50, name: 'loose.ts', path: '/video/loose.ts', size: 0 },
  ],
};

const MOVIES = {
  'Harbour Lights': {
    results: [
      {
        title: 'Harbour Lights',
        poster_path: '/a.jpg',
        backdrop_path: '/b.jpg',
        overview: 'A keeper follows the lights.',
        vote_average: 7.4,
        release_date: '2024-03-08',
      },
    ],
  },
  'The Quiet Orbit': {
    results: [
      {
        title: 'The Quiet Orbit',
        poster_path: "/x.jpg'),url(http://evil.example/",
        backdrop_path: null,
        overview: 'Silence.',
        vote_average: 6.8,
        release_date: '2023-10-20',
      },
    ],
  },
};

const AUDIO = {
  files: [
    {
      ext: 'flac',
      folder: '/music/Lumen Drift/Northern Lines',
      mtime: 1,
      name: '01 - First Light.flac',
      path: '/music/Lumen Drift/Northern Lines/01 - First Light.flac',
      size: 10,
    },
    { ext: 'mp3', folder: '/music/Singles', mtime: 2, name: 'Ada Vale - Paper Boats.mp3', path: '/music/Singles/Ada Vale - Paper Boats.mp3', size: 10 },
  ],
  success: true,
  total: 2,
};

// tmdb_search answers by query; other commands come from the scenario table.
function installMovieService(movies) {
  let inner = window.__TARVELO_INTERNALS__;
  const wrapper = {
    mediaProxyToken: 'feedfacefeedfacefeedfacefeedface',
    movieImageBase: 'http://127.0.0.1:9/t/p',
    invoke(cmd, args) {
      if (cmd !== 'tmdb_search') return inner.invoke(cmd, args);
      window.__TARVELO_FAKE__.record(cmd, args);
      const hit = movies[args.query];
      return hit ? Promise.resolve(hit) : Promise.resolve({ page: 1, results: [] });
    },
  };
  Object.defineProperty(window, '__TARVELO_INTERNALS__', {
    configurable: true,
    get: () => wrapper,
    set: (bridge) => {
      inner = bridge;
    },
  });
}

const view = (page) => page.locator('[data-view="Media"]');
const cards = (page) => page.locator('[data-testid="media-card"]');
const rowTitles = (page) => page.locator('.media-row__title').allTextContents();

test.describe('Media', () => {
  let pageErrors;
  test.beforeEach(async ({ page, bridge }) => {
    pageErrors = [];
    page.on('pageerror', (error) => pageErrors.push(error.message));
    bridge.answer('get_proxy_port', { ok: 43210 });
    bridge.answer('file_list_shares', { ok: SHARES });
    bridge.answer('file_list', { ok: listing([dir('/video/Movies'), dir('/video/Home')]) });
    bridge.answer('media_scan_folder', { ok: VIDEOS });
    bridge.answer('media_get_thumbnail_url', { ok: 'data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///ywAAAAAAQABAAACAUwAOw==' });
    bridge.answer('audio_scan_folder', { ok: AUDIO });
    bridge.answer('media_get_stream_url', {
      ok: 'https://127.0.0.1:5001/webapi/entry.cgi?api=SYNO.FileStation.Download&version=2&method=download&path=x&_sid=s',
    });
    await page.addInitScript(installMovieService, MOVIES);
  });
  test.afterEach(() => expect(pageErrors).toEqual([]));

  async function open(page, app) {
    await app.open('/app/media');
    const device = await app.signIn();
    await expect(view(page)).toBeVisible();
    return device;
  }

  async function scanVideo(page) {
    await expect(page.getByText('Setup Your Media Library')).toBeVisible();
    await page.getByRole('button', { name: 'Select video' }).click();
    await expect(page.locator('.media__selected-tag')).toHaveText(['video']);
    await page.getByRole('button', { name: 'Start Scanning' }).click();
    await expect(cards(page).first()).toBeVisible();
  }

  test('scans the chosen folder and shows a decorated library, stored per device', async ({ page, app, bridge }) => {
    const device = await open(page, app);
    await scanVideo(page);
    await expect(page.locator('.media__hero-title')).toHaveText('Harbour Lights');
    await expect(page.locator('.media__hero-overview')).toHaveText('A keeper follows the lights.');
    await expect(page.locator('.media__hero-rating')).toHaveText('7.4');
    await expect(page.locator('[data-testid="media-hero"]')).toHaveAttribute('style', /url\("http:\/\/127\.0\.0\.1:9\/t\/p\/w780\/b\.jpg"\)/);
    expect(await rowTitles(page)).toEqual(['Recently Added', 'Movies', 'Home', 'Uncategorized']);
    await expect(page.locator('[aria-label="Recently Added"] .media-card__name')).toHaveText(['The Quiet Orbit', 'garden party 2', 'Harbour Lights', 'loose']);
    // One lookup per title and year; an unsafe poster path never becomes a picture address.
    const lookups = (await bridge.calls((cmd) => cmd === 'tmdb_search')).map((c) => [c.args.query, c.args.year]);
    expect(lookups).toEqual([
      ['Harbour Lights', '2024'],
      ['The Quiet Orbit', '2023'],
      ['garden party 2', null],
      ['loose', null],
    ]);
    const orbit = page.locator('[aria-label="Movies"] [data-testid="media-card"]').nth(1);
    await expect(orbit.locator('img')).toHaveAttribute('src', 'data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///ywAAAAAAQABAAACAUwAOw==');
    const thumbnails = (await bridge.calls((cmd) => cmd === 'media_get_thumbnail_url')).map((c) => c.args.path);
    expect(thumbnails).toHaveLength(3);
    const stored = await page.evaluate((key) => JSON.parse(localStorage.getItem(key)), `tarvelos_media_library_${device.id}`);
    expect(stored.folders).toEqual(['/video']);
    expect(stored.items).toHaveLength(4);

    // A search hides the featured video and Recently Added.
    await page.getByLabel('Search movies').fill('orbit');
    await expect(page.locator('[data-testid="media-hero"]')).toHaveCount(0);
    expect(await rowTitles(page)).toEqual(['Movies']);
    await page.getByLabel('Search movies').fill('nothing like it');
    await expect(page.locator('.media-row')).toHaveCount(0);
    await expect(page.locator('.media__empty')).toHaveText('No videos match your search');
  });

  test('the scan screen counts the videos found while their titles are looked up', async ({ page, app }) => {
    // Movie searches wait until the test lets them through.
    await page.addInitScript(() => {
      let inner = window.__TARVELO_INTERNALS__;
      let release;
      const held = new Promise((resolve) => (release = resolve));
      window.__releaseSearches = () => release();
      const wrapper = {
        invoke: (cmd, args) => (cmd === 'tmdb_search' ? held.then(() => ({ page: 1, results: [] })) : inner.invoke(cmd, args)),
      };
      Object.defineProperty(window, '__TARVELO_INTERNALS__', { configurable: true, get: () => wrapper, set: (bridge) => (inner = bridge) });
    });
    await open(page, app);
    await page.getByRole('button', { name: 'Select video' }).click();
    await page.getByRole('button', { name: 'Start Scanning' }).click();
    const scanning = page.getByTestId('media-scanning');
    await expect(scanning.locator('p').first()).toHaveText('Fetching movie metadata...');
    await expect(scanning.locator('.media__scanning-found')).toHaveText('4 videos found');
    await page.evaluate(() => window.__releaseSearches());
    await expect(cards(page).first()).toBeVisible();
  });

  test('the picker drops the listing of a folder it has left before the reply came', async ({ page, app }) => {
    const gate = await ConnectionGate.install(page);
    await open(page, app);
    const folderButton = (name) => page.locator('.media__picker-item-left', { hasText: name });
    await expect(folderButton('video')).toBeVisible();
    await gate.hold('file_list');
    await folderButton('video').click();
    await gate.waitPending('file_list');
    await page.getByRole('button', { name: 'Root' }).click();
    await expect(page.locator('.media__picker-loading')).toHaveCount(0);
    await gate.release('file_list');
    // The late reply has come once a frame has been drawn after it.
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 50))));
    await expect(page.locator('.media__picker-path')).toHaveCount(0);
    await expect(page.locator('.media__picker-item-left')).toHaveText([/music/, /video/]);
  });

  test('cards with and without a year line up, and the search pill draws no square focus box', async ({ page, app }) => {
    await open(page, app);
    await scanVideo(page);
    await page.mouse.move(0, 0); // a card under the pointer grows
    const posters = await page
      .locator('[aria-label="Recently Added"] .media-card__poster')
      .evaluateAll((list) => list.map((poster) => poster.getBoundingClientRect().top));
    expect(posters).toHaveLength(4);
    expect(posters.map((top) => top - posters[0])).toEqual([0, 0, 0, 0]);
    const search = page.getByLabel('Search movies');
    await search.focus();
    await expect(search).toHaveCSS('box-shadow', 'none');
    await expect(search).toHaveCSS('outline-style', 'none');
  });

  test('at the smallest window a row wider than the view starts with its first card whole', async ({ page, app }) => {
    await page.setViewportSize({ width: 960, height: 640 });
    await open(page, app);
    await scanVideo(page);
    const row = page.locator('[aria-label="Recently Added"] .media-row__scroll');
    await expect(row.locator('[data-testid="media-card"]')).toHaveCount(4);
    const { scrollLeft, overflowing, inset } = await row.evaluate((scroller) => {
      const first = scroller.querySelector('[data-testid="media-card"]').getBoundingClientRect();
      return {
        scrollLeft: scroller.scrollLeft,
        overflowing: scroller.scrollWidth > scroller.clientWidth,
        inset: first.left - scroller.getBoundingClientRect().left,
      };
    });
    expect(overflowing).toBe(true);
    expect(scrollLeft).toBe(0);
    // The first card keeps the row's inner space at its left, as the row's title does.
    expect(inset).toBeGreaterThanOrEqual(19);
  });

  test('plays through the loopback proxy, mpegts.js for flv, the native element otherwise', async ({ page, app }) => {
    await page.route('http://127.0.0.1:43210/**', (route) => route.fulfill({ status: 404, body: '' }));
    await open(page, app);
    await scanVideo(page);
    await page.getByRole('button', { name: 'Play Now' }).click();
    const player = page.locator('[data-testid="media-player"]');
    await expect(player.locator('.media__player-badge')).toHaveText('MP4');
    await expect(player.locator('.media__player-title')).toHaveText('Harbour Lights (2024)');
    await expect(player.locator('.media__player-info')).toHaveText('1.2 GB · Harbour Lights (2024).mp4');
    await expect(player.locator('video')).toHaveAttribute(
      'src',
      'http://127.0.0.1:43210/stream?path=%2Fvideo%2FMovies%2FHarbour%20Lights%20(2024).mp4&token=feedfacefeedfacefeedfacefeedface',
    );
    await player.locator('.media__player-close').click();
    await expect(player).toHaveCount(0);

    await page.locator('[aria-label="Home"] [data-testid="media-card"]').click();
    await expect(player.locator('.media__player-badge')).toHaveText('MPEGTS');
    await expect(player.locator('video')).not.toHaveAttribute('src', /stream/);
    await player.click({ position: { x: 5, y: 700 } }); // the dark overlay closes it
    await expect(player).toHaveCount(0);
  });

  test('a video that cannot be played says so in the player, for the native element and for mpegts.js', async ({ page, app }) => {
    const logs = [];
    page.on('console', (message) => logs.push(message.text()));
    await page.route('http://127.0.0.1:43210/**', (route) => route.fulfill({ status: 404, body: '' }));
    await open(page, app);
    await scanVideo(page);
    const player = page.locator('[data-testid="media-player"]');
    const cases = [
      // The element's own error: the proxy's 404 is no playable source.
      { card: page.getByRole('button', { name: 'Play Now' }), badge: 'MP4', text: 'This video cannot be played.' },
      // mpegts.js's error event: the stream could not be read.
      { card: page.locator('[aria-label="Home"] [data-testid="media-card"]'), badge: 'MPEGTS', text: 'This video could not be read from the device.' },
    ];
    for (const { card, badge, text } of cases) {
      await card.click();
      await expect(player.locator('.media__player-badge')).toHaveText(badge);
      await expect(player.getByRole('alert')).toHaveText(text);
      await expect(player.getByRole('alert')).toBeVisible();
      await player.locator('.media__player-close').click();
      await expect(player).toHaveCount(0);
    }
    expect(logs).toContain('[Media] mpegts.js player initialized');
  });

  test('a stream whose element fails before it plays is played once more on a fresh element; a second failure is shown', async ({ page, app }) => {
    const logs = [];
    page.on('console', (message) => logs.push(message.text()));
    // The stream never answers: nothing plays and mpegts.js reports nothing.
    await page.route('http://127.0.0.1:43210/**', () => {});
    await open(page, app);
    await scanVideo(page);
    const player = page.locator('[data-testid="media-player"]');
    const initialized = () => logs.filter((line) => line === '[Media] mpegts.js player initialized').length;
    await page.locator('[aria-label="Home"] [data-testid="media-card"]').click();
    await expect.poll(initialized).toBe(1);
    const first = await player.locator('video').elementHandle();
    await first.evaluate((element) => element.dispatchEvent(new Event('error')));
    await expect.poll(initialized).toBe(2);
    expect(await first.evaluate((element) => element.isConnected)).toBe(false);
    await expect(player.getByRole('alert')).toHaveCount(0);
    await player.locator('video').evaluate((element) => element.dispatchEvent(new Event('error')));
    await expect(player.getByRole('alert')).toHaveText('This video cannot be played.');
    expect(initialized()).toBe(2);
    await player.locator('.media__player-close').click();
    await expect(player).toHaveCount(0);
  });

  test('without a proxy port a video plays nothing, says why, and its address goes to no other program', async ({ page, app, bridge }) => {
    bridge.answer('get_proxy_port', { ok: 0 });
    await open(page, app);
    await scanVideo(page);
    await page.getByRole('button', { name: 'Play Now' }).click();
    await expect(page.locator('.media__notice')).toHaveText(
      "This video cannot play here: the app's media relay is not running. Download it from File Station to watch it.",
    );
    await expect(page.locator('[data-testid="media-player"]')).toHaveCount(0);
    expect(await bridge.calls((cmd) => cmd === 'plugin:opener|open_url' || cmd === 'media_get_stream_url')).toEqual([]);
  });

  test('a storage that refuses the library still shows it, with a notice', async ({ page, app }) => {
    await page.addInitScript(() => {
      const original = Storage.prototype.setItem;
      Storage.prototype.setItem = function (key, value) {
        if (String(key).startsWith('tarvelos_media_library_') || String(key).startsWith('tarvelos_audio_library_'))
          throw new DOMException('full', 'QuotaExceededError');
        return original.call(this, key, value);
      };
    });
    await open(page, app);
    await scanVideo(page);
    await expect(page.locator('.media__notice')).toContainText('storage is full');
    await expect(cards(page)).not.toHaveCount(0);
  });

  test('episodes keep their number on the card and in the player', async ({ page, app, bridge }) => {
    const episode = (n) => ({
      folder: '/video/Series/Night Shift',
      mtime: n,
      name: `Night.Shift.S01E0${n}.720p.mp4`,
      path: `/video/Series/Night Shift/Night.Shift.S01E0${n}.720p.mp4`,
      size: 1000,
    });
    bridge.answer('media_scan_folder', { ok: { success: true, total: 2, videos: [episode(1), episode(2)] } });
    await page.route('http://127.0.0.1:43210/**', (route) => route.fulfill({ status: 404, body: '' }));
    await open(page, app);
    await scanVideo(page);
    await expect(page.locator('[aria-label="Series"] .media-card__name')).toHaveText(['Night Shift S01E01', 'Night Shift S01E02']);
    await page.locator('[aria-label="Series"] [data-testid="media-card"]').nth(1).click();
    await expect(page.locator('[data-testid="media-player"] .media__player-title')).toHaveText('Night Shift S01E02');
  });

  test('music: scans, lists by track, artist and album, and plays in the bar across views', async ({ page, app, bridge }) => {
    await page.route('http://127.0.0.1:43210/**', (route) => route.fulfill({ status: 404, body: '' }));
    await open(page, app);
    await scanVideo(page);
    await page.getByRole('tab', { name: 'Music' }).click();
    await expect(page.getByText('Setup Your Music Library')).toBeVisible();
    await page.getByRole('button', { name: 'Select music' }).click();
    await page.getByRole('button', { name: 'Start Scanning' }).click();
    const songs = page.locator('[data-testid="music-song"]');
    await expect(songs).toHaveCount(2);
    await expect(songs.locator('.music__song-title')).toHaveText(['First Light', 'Paper Boats']);
    // "01" is the track's number; the artist comes from the folders.
    await expect(songs.locator('.music__song-artist')).toHaveText(['Lumen Drift', 'Ada Vale']);
    await expect(songs.locator('.music__song-album')).toHaveText(['Northern Lines', 'Singles']);
    await expect(page.locator('.music__stats')).toContainText('2 tracks');
    await page.getByRole('button', { name: '👤 Artists' }).click();
    await expect(page.locator('.music__group-name')).toHaveText(['Ada Vale', 'Lumen Drift']);
    await page.getByRole('button', { name: '💿 Albums' }).click();
    await expect(page.locator('.music__group-name')).toHaveText(['Ada Vale — Singles', 'Lumen Drift — Northern Lines']);
    await page.getByRole('button', { name: '♫ All' }).click();

    await songs.nth(1).click();
    const bar = page.locator('[data-testid="mini-player"]');
    await expect(bar.locator('.mini-player__title')).toHaveText('Paper Boats');
    await expect(bar.locator('.mini-player__counter')).toHaveText('2/2');
    await expect(bar.locator('audio')).toHaveAttribute(
      'src',
      /^http:\/\/127\.0\.0\.1:43210\/stream\?path=%2Fmusic%2FSingles%2FAda%20Vale%20-%20Paper%20Boats\.mp3&token=feedface/,
    );
    // The bar stays when another view is shown.
    await page.evaluate(() => window.history.pushState({}, '', '/app/files'));
    await page.evaluate(() => window.dispatchEvent(new PopStateEvent('popstate')));
    await expect(page.locator('[data-view="Media"]')).toHaveCount(0);
    await expect(bar).toBeVisible();
    await bar.getByTitle('Repeat: off').click();
    await expect(bar.getByTitle('Repeat: all')).toBeVisible();
    await bar.getByTitle('Mute').click();
    await expect(bar.getByTitle('Unmute')).toBeVisible();
    expect(await page.evaluate(() => localStorage.getItem('tarvelos_audio_volume'))).toBe('0');
    await bar.getByTitle('Unmute').click();
    expect(await page.evaluate(() => localStorage.getItem('tarvelos_audio_volume'))).toBe('0.7');
    expect((await bridge.calls((cmd) => cmd === 'audio_scan_folder')).map((c) => c.args)).toEqual([{ folderPath: '/music' }]);
  });

  test('a rescan whose folders cannot be read keeps the video and music libraries and says so', async ({ page, app, bridge }) => {
    const device = await open(page, app);
    await scanVideo(page);
    await expect(cards(page)).not.toHaveCount(0);
    const stored = (key) => page.evaluate((name) => JSON.parse(localStorage.getItem(name)), key);
    const before = await stored(`tarvelos_media_library_${device.id}`);
    await bridge.answerNow('media_scan_folder', { error: 'Not connected' });
    await page.getByTitle('Rescan').click();
    await expect(page.locator('.media__notice')).toHaveText('Some folders could not be read (video); the library keeps what it had of them.');
    expect(await rowTitles(page)).toEqual(['Recently Added', 'Movies', 'Home', 'Uncategorized']);
    expect(await stored(`tarvelos_media_library_${device.id}`)).toEqual(before);
    // A rescan that reads the folder again clears the line.
    await bridge.answerNow('media_scan_folder', { ok: VIDEOS });
    await page.getByTitle('Rescan').click();
    await expect(cards(page).first()).toBeVisible();
    await expect(page.locator('.media__notice')).toHaveCount(0);

    await page.getByRole('tab', { name: 'Music' }).click();
    await page.getByRole('button', { name: 'Select music' }).click();
    await page.getByRole('button', { name: 'Start Scanning' }).click();
    const songs = page.locator('[data-testid="music-song"]');
    await expect(songs).toHaveCount(2);
    await bridge.answerNow('audio_scan_folder', { error: 'Not connected' });
    await page.getByTitle('Configure folders').click();
    await page.getByRole('button', { name: 'Start Scanning' }).click();
    await expect(page.locator('.media__notice')).toHaveText('Some folders could not be read (music); the library keeps what it had of them.');
    await expect(songs.locator('.music__song-title')).toHaveText(['First Light', 'Paper Boats']);
    expect((await stored(`tarvelos_audio_library_${device.id}`)).tracks).toHaveLength(2);
  });

  test('a refused folder list and an ended session in a scan say so, with Sign in again, instead of an empty list', async ({ page, app, bridge }) => {
    bridge.answer('file_list_shares', { ok: { success: false, error: { code: 105 } } });
    bridge.answer('media_scan_folder', { ok: { success: false, error: { code: 119 } } });
    bridge.answer('audio_scan_folder', { error: 'Not connected' });
    await open(page, app);
    const notice = page.locator('[data-device-state]');
    // The picker: a refusal is not a device without folders.
    await expect(notice).toHaveAttribute('data-device-state', 'refused');
    await expect(notice).toContainText('This account is not allowed to do this');
    await expect(notice).toContainText('DSM error 105');
    await bridge.answerNow('file_list_shares', { ok: SHARES });
    await notice.getByRole('button', { name: 'Try again' }).click();
    await expect(notice).toHaveCount(0);

    await page.getByRole('button', { name: 'Select video' }).click();
    await page.getByRole('button', { name: 'Start Scanning' }).click();
    await expect(notice).toHaveAttribute('data-device-state', 'session-ended');
    await expect(notice).toContainText('DSM error 119');
    await expect(notice.getByRole('button', { name: 'Sign in again' })).toBeVisible();

    await page.getByRole('tab', { name: 'Music' }).click();
    await page.getByRole('button', { name: 'Select music' }).click();
    await page.getByRole('button', { name: 'Start Scanning' }).click();
    await expect(notice).toHaveAttribute('data-device-state', 'session-ended');
    await expect(notice).toContainText('Not connected');
  });
});
