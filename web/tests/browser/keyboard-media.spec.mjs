// The players and the video rows by keyboard alone: the mini player closes and its
// two sliders take focus and move by key; the video player answers its keys on the
// media element; a video row's arrow buttons and a vertical wheel reach its last card.
import { expect, nas, test } from './lib/fixtures.mjs';
import { playTrackThenOpen, servesMedia, silentWav } from './lib/player.mjs';

const NAS = nas();
const STREAM = servesMedia(silentWav(60));

const bar = (page) => page.locator('[data-testid="mini-player"]');
const slider = (page, name) => bar(page).getByRole('slider', { name });

/** The mini player with a 60 s track loaded, paused, so that its position stays where keys put it. */
async function pausedTrack(context) {
  const { page } = context;
  await playTrackThenOpen(context, NAS, '/app/media', STREAM);
  await expect(slider(page, 'Position')).toHaveAttribute('aria-valuemax', '60');
  await bar(page).getByRole('button', { name: 'Pause' }).click();
  await expect(bar(page).getByRole('button', { name: 'Play', exact: true })).toBeVisible();
}

const audio = (page) =>
  page.evaluate(() => {
    const element = document.querySelector('[data-testid="mini-player"] audio');
    return { time: element.currentTime, volume: element.volume };
  });

test.describe('mini player by keyboard', () => {
  test('Tab reaches the close control after the volume; Enter stops playback and the bar goes', async ({ page, app, bridge }) => {
    await playTrackThenOpen({ page, app, bridge }, NAS, '/app/media', STREAM);
    await expect.poll(() => page.evaluate(() => !document.querySelector('[data-testid="mini-player"] audio').paused)).toBe(true);
    await slider(page, 'Volume').focus();
    await page.keyboard.press('Tab');
    await expect(bar(page).getByRole('button', { name: 'Close player' })).toBeFocused();
    // Keep the element to see that it stopped once the bar has gone.
    const element = await page.evaluateHandle(() => document.querySelector('[data-testid="mini-player"] audio'));
    await page.keyboard.press('Enter');
    await expect(bar(page)).toHaveCount(0);
    await expect(page.locator('.app-layout')).not.toHaveClass(/app-layout--has-player/);
    expect(await element.evaluate((node) => node.paused)).toBe(true);
  });

  // Each slider, walked by every key it takes from a known start: the value it shows
  // and the element's own.
  const sliders = [
    {
      name: 'Position',
      start: 'Home',
      steps: [
        ['Home', 0],
        ['ArrowRight', 5],
        ['ArrowUp', 10],
        ['PageUp', 40],
        ['ArrowLeft', 35],
        ['ArrowDown', 30],
        ['PageDown', 0],
        ['PageDown', 0],
        ['End', 60],
      ],
      shown: (value) => String(value),
      element: async (page) => Math.round((await audio(page)).time),
    },
    {
      name: 'Volume',
      start: 'End',
      steps: [
        ['End', 100],
        ['ArrowDown', 95],
        ['ArrowLeft', 90],
        ['PageDown', 70],
        ['ArrowUp', 75],
        ['ArrowRight', 80],
        ['PageUp', 100],
        ['ArrowUp', 100],
        ['Home', 0],
      ],
      shown: (value) => String(value),
      element: async (page) => Math.round((await audio(page)).volume * 100),
    },
  ];
  for (const { name, steps, shown, element } of sliders) {
    test(`the ${name} slider is a Tab stop and moves by the arrows, Page Up, Page Down, Home and End`, async ({ page, app, bridge }) => {
      await pausedTrack({ page, app, bridge });
      const control = slider(page, name);
      // Reached by Tab from the control before it.
      await control.evaluate((node) => {
        const all = [...document.querySelectorAll('[data-testid="mini-player"] button, [data-testid="mini-player"] [tabindex="0"]')];
        all[all.indexOf(node) - 1].focus();
      });
      await page.keyboard.press('Tab');
      await expect(control).toBeFocused();
      const outline = await control.evaluate((node) => getComputedStyle(node).outlineStyle);
      expect(outline).not.toBe('none');
      for (const [key, value] of steps) {
        await page.keyboard.press(key);
        await expect(control, `${name} after ${key}`).toHaveAttribute('aria-valuenow', shown(value));
        await expect.poll(() => element(page), `${name}'s element after ${key}`).toBe(value);
      }
      await expect(control).toHaveAttribute('aria-valuetext', /\S/);
    });
  }
});

const VIDEOS = Array.from({ length: 14 }, (_, index) => ({
  id: `v${index}`,
  path: `/video/Movies/Film ${index + 1}.mp4`,
  name: `Film ${index + 1}.mp4`,
  cleanName: `Film ${index + 1}`,
  size: 1000,
  mtime: 100 - index,
  folder: index % 2 ? '/video/Shows' : '/video/Movies',
  category: index % 2 ? 'Shows' : 'Movies',
}));

async function openVideos({ page, app, bridge }, videos = VIDEOS) {
  bridge.answer('get_proxy_port', { ok: 43210 });
  await page.route('http://127.0.0.1:43210/**', servesMedia(silentWav(60)));
  await page.addInitScript(
    ([key, items]) => localStorage.setItem(key, JSON.stringify({ folders: ['/video'], items, lastScan: 1 })),
    [`tarvelos_media_library_${NAS.id}`, videos],
  );
  await app.open('/app/media');
  await app.setStore({ activeNas: NAS });
  await expect(page.locator('[aria-label="Movies"] [data-testid="media-card"]').first()).toBeVisible();
  await expect.poll(() => bridge.calls((cmd) => cmd === 'get_proxy_port')).toHaveLength(1);
}

test.describe('video player by keyboard', () => {
  const video = (page) =>
    page.evaluate(() => {
      const element = document.querySelector('[data-testid="media-player"] video');
      return {
        paused: element.paused,
        time: element.currentTime,
        volume: Math.round(element.volume * 100),
        muted: element.muted,
        fullScreen: document.fullscreenElement === element,
      };
    });

  test('the picture takes focus; Space and k play and pause, the arrows seek and set the volume, m mutes, f toggles full screen', async ({
    page,
    app,
    bridge,
  }) => {
    await openVideos({ page, app, bridge });
    await page.locator('[aria-label="Movies"] [data-testid="media-card"]').first().focus();
    await page.keyboard.press('Enter');
    const element = page.locator('[data-testid="media-player"] video');
    await expect(element).toBeFocused();
    await expect.poll(async () => (await video(page)).paused).toBe(false);
    // Each key from the state the one before left; the seeks run while paused, so
    // the position stays where they put it.
    const steps = [
      [' ', { paused: true }],
      ['k', { paused: false }],
      ['K', { paused: true }],
      ['ArrowRight', { seek: 5 }],
      ['ArrowRight', { seek: 5 }],
      ['ArrowLeft', { seek: -5 }],
      ['ArrowDown', { volume: 90 }],
      ['ArrowDown', { volume: 80 }],
      ['ArrowUp', { volume: 90 }],
      ['m', { muted: true }],
      ['m', { muted: false }],
      ['f', { fullScreen: true }],
      ['f', { fullScreen: false }],
    ];
    // The position moves by itself while playing, so it counts only as the seek a key
    // made from where the paused element stood.
    for (const [key, { seek, ...change }] of steps) {
      const before = await video(page);
      await page.keyboard.press(key === ' ' ? 'Space' : key);
      await expect
        .poll(async () => {
          const { time, ...now } = await video(page);
          return { ...now, seek: seek === undefined ? null : Math.round(time - before.time) };
        }, `after ${key}`)
        .toEqual({ ...before, time: undefined, ...change, seek: seek ?? null });
    }
    // A key on a button is the button's: Space on Close closes the player.
    await page.getByRole('button', { name: 'Close player' }).focus();
    await page.keyboard.press('Space');
    await expect(page.locator('[data-testid="media-player"]')).toHaveCount(0);
  });
});

test.describe('video rows', () => {
  test.use({ viewport: { width: 960, height: 640 } });

  const rowState = (page, name = 'Movies') =>
    page.locator(`[aria-label="${name}"] .media-row__scroll`).evaluate((scroller) => {
      const last = scroller.lastElementChild.getBoundingClientRect();
      const box = scroller.getBoundingClientRect();
      return {
        lastShown: last.left >= box.left - 1 && last.right <= box.right + 1,
        atStart: scroller.scrollLeft < 1,
        pageTop: document.querySelector('.media__content').scrollTop,
      };
    });

  test('the arrow buttons are keyboard controls that reach the last card and back', async ({ page, app, bridge }) => {
    await openVideos({ page, app, bridge });
    const row = page.locator('[aria-label="Movies"]');
    const right = row.getByRole('button', { name: 'Scroll right' });
    const left = row.getByRole('button', { name: 'Scroll left' });
    await expect(left).toBeDisabled();
    expect((await rowState(page)).lastShown).toBe(false);
    await right.focus();
    for (let press = 0; press < VIDEOS.length && !(await right.isDisabled()); press += 1) {
      await page.keyboard.press('Enter');
      await expect.poll(async () => (await rowState(page)).atStart).toBe(false);
    }
    await expect(right).toBeDisabled();
    await expect.poll(async () => (await rowState(page)).lastShown).toBe(true);
    await left.focus();
    await page.keyboard.press('Space');
    await expect(right).toBeEnabled();
  });

  test('a row of many videos draws its first cards, and Tab along it reaches its last one', async ({ page, app, bridge }) => {
    const count = 150;
    const many = Array.from({ length: count }, (_, index) => ({
      ...VIDEOS[0],
      id: `m${index}`,
      path: `/video/Movies/Film ${index + 1}.mp4`,
      name: `Film ${index + 1}.mp4`,
      cleanName: `Film ${index + 1}`,
      mtime: index,
    }));
    await openVideos({ page, app, bridge }, many);
    const row = page.locator('[aria-label="Movies"]');
    await expect(row.locator('.media-row__count')).toHaveText(String(count));
    const drawn = await row.locator('[data-testid="media-card"]').count();
    expect(drawn).toBeLessThan(count);
    await row.locator('[data-testid="media-card"]').first().focus();
    for (let press = 1; press < count; press += 1) await page.keyboard.press('Tab');
    await expect(page.locator(':focus')).toHaveAttribute('title', `Film ${count}.mp4`);
    await expect(row.locator('[data-testid="media-card"]')).toHaveCount(count);
  });

  test('a vertical wheel over a row moves it to its end, and then scrolls the page', async ({ page, app, bridge }) => {
    await openVideos({ page, app, bridge });
    const name = 'Recently Added';
    const scroller = page.locator(`[aria-label="${name}"] .media-row__scroll`);
    // The row at the top of the view, the page still able to scroll down below it.
    await scroller.evaluate((element) => element.closest('section').scrollIntoView({ block: 'start' }));
    const box = await scroller.boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    const start = await rowState(page, name);
    expect(start.lastShown).toBe(false);
    for (let turn = 0; turn < 40 && !(await rowState(page, name)).lastShown; turn += 1) {
      await page.mouse.wheel(0, 120);
      await expect.poll(async () => (await rowState(page, name)).atStart).toBe(false);
    }
    const end = await rowState(page, name);
    expect(end.lastShown).toBe(true);
    // The row moved, the page did not.
    expect(end.pageTop).toBe(start.pageTop);
    // At its end the row no longer takes the wheel: the page scrolls.
    await page.mouse.wheel(0, 120);
    await expect.poll(async () => (await rowState(page, name)).pageTop).toBeGreaterThan(start.pageTop);
  });
});
