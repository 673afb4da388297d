#!/usr/bin/env node
// Video scan benchmark, in chromium: the Media view's Rescan of a library of 1,000 and of
// 10,000 titles (ten chosen folders with the same five category folders in each, every
// file a title of its own), with a fake bridge that answers as the core does: `media_scan_folder`
// with the folder's records (sorted keys, as the core writes them), `tmdb_search` with
// one hit for four titles in five and no results for the fifth, and
// `media_get_thumbnail_url` with a small data URL for the videos left without a poster.
//
// Measured:
//   - the page's work: main-thread task time (CDP Performance metrics) from the click on
//     Rescan to the frame painted with the scanned library, per title, at 10,000 against
//     1,000 (every answer at once; the service's 200 ms pauses are cut to nothing in these
//     runs, see `installFastPauses`, so that the figure is the page's own work);
//   - the limit: the same listings asked from the same bridge and folded into one plain
//     array, per title;
//   - once with every movie search answered after a fixed delay and the pauses kept: the
//     searches in flight at most, and the time against the same searches one at a time.
//
// Run inside a network namespace: tools/netns.sh node bench/page_video_scan.mjs
// Options: --runs N (default 5), --json (machine-readable output only).
import { benchOptions, buildPage, installPaintTimer, launchChromium, median, openView, startStaticServer, webDir } from './lib/page_bench.mjs';
import path from 'node:path';

const { runs, jsonOnly, log } = benchOptions(5);
const FOLDERS = 10;
const CATEGORIES = 5;
const SIZES = [1_000, 10_000];
const DELAYED = { titles: 1_000, searchMs: 20 };
// The movie service's pace as the scan keeps it: a pause of this length after every
// tenth search answered.
const PAUSE_MS = 200;
const PAUSE_EVERY = 10;

// Runs in the page before its script: the library's folders stored for the bench device
// (so the view opens on its library, with Rescan), and the bridge.
function installBench({ titles, folders, categories, searchMs }) {
  window.__TARVELO_EXPOSE_STORES__ = true;
  const roots = Array.from({ length: folders }, (_, index) => `/video/Shelf ${index + 1}`);
  localStorage.setItem('tarvelos_media_library_bench', JSON.stringify({ folders: roots, items: [], lastScan: 0 }));
  const perFolder = Math.ceil(titles / folders);
  const listing = (root) => {
    const shelf = roots.indexOf(root);
    const videos = [];
    for (let index = shelf * perFolder; index < Math.min(titles, (shelf + 1) * perFolder); index++) {
      const folder = `${root}/Genre ${(index % categories) + 1}`;
      const name = `Feature.Film.${index + 1}.${1950 + (index % 70)}.1080p.BluRay.x264.mkv`;
      videos.push({ folder, mtime: 1_700_000_000 + index * 60, name, path: `${folder}/${name}`, size: 1_500_000_000 + index });
    }
    return { success: true, total: videos.length, videos };
  };
  window.__listing = listing;
  window.__roots = roots;
  window.__searches = { inFlight: 0, most: 0, count: 0 };
  const thumbnail = `data:image/jpeg;base64,${btoa('x'.repeat(150))}`;
  const answer = (cmd, args) => {
    if (cmd === 'get_proxy_port') return 0;
    if (cmd === 'media_scan_folder') return listing(args.folderPath);
    if (cmd === 'media_get_thumbnail_url') return thumbnail;
    if (cmd === 'tmdb_search') {
      const number = Number(/Film (\d+)/.exec(String(args.query))?.[1] ?? 0);
      if (number % 5 === 0) return { page: 1, results: [], total_pages: 0, total_results: 0 };
      return {
        results: [
          {
            backdrop_path: `/b${number}.jpg`,
            media_type: 'movie',
            overview: `The ${number}th feature of the shelf, a film about a long journey home and the people met on the way.`,
            poster_path: `/p${number}.jpg`,
            release_date: `${args.year ?? '2000'}-05-01`,
            title: `Feature Film ${number}`,
            vote_average: 5 + (number % 50) / 10,
          },
        ],
      };
    }
    return { success: true, data: {} };
  };
  window.__TARVELO_INTERNALS__ = {
    invoke: async (cmd, args) => {
      if (cmd !== 'tmdb_search' || !searchMs) return JSON.parse(JSON.stringify(answer(cmd, args)));
      const searches = window.__searches;
      searches.count += 1;
      searches.inFlight += 1;
      searches.most = Math.max(searches.most, searches.inFlight);
      await new Promise((resolve) => setTimeout(resolve, searchMs));
      searches.inFlight -= 1;
      return JSON.parse(JSON.stringify(answer(cmd, args)));
    },
  };
  // The scanned library shows: the hero of the video tab, the scan screen gone.
  window.__libraryShown = () => !document.querySelector('[data-testid="media-scanning"]') && !!document.querySelector('[data-testid="media-hero"]');
}

// Cuts the scan's pauses (timers of the pace's length) to nothing, so that a run
// measures the page's own work rather than the service's pace.
function installFastPauses(pause) {
  const original = window.setTimeout.bind(window);
  window.setTimeout = (handler, delay, ...rest) => original(handler, delay === pause ? 0 : delay, ...rest);
}

async function taskSeconds(session) {
  const { metrics } = await session.send('Performance.getMetrics');
  const value = (name) => metrics.find((metric) => metric.name === name)?.value ?? 0;
  return { task: value('TaskDuration'), script: value('ScriptDuration'), layout: value('LayoutDuration') + value('RecalcStyleDuration') };
}

async function openMedia(browser, url, options, fast) {
  const scripts = [
    [installPaintTimer, undefined],
    [installBench, options],
  ];
  if (fast) scripts.unshift([installFastPauses, PAUSE_MS]);
  const { context, page } = await openView(browser, url, '/app/media', scripts);
  await page.locator('button[title="Rescan"]').waitFor();
  const session = await context.newCDPSession(page);
  await session.send('Performance.enable', { timeDomain: 'threadTicks' });
  return { context, page, session };
}

// One scan: wall time, main-thread time and its script and layout parts, the cards shown.
async function scanRun(browser, url, titles, { searchMs = 0, fast = true } = {}) {
  const { context, page, session } = await openMedia(browser, url, { titles, folders: FOLDERS, categories: CATEGORIES, searchMs }, fast);
  const before = await taskSeconds(session);
  const wallMs = await page.evaluate(() => window.__timeTo(window.__libraryShown, () => document.querySelector('button[title="Rescan"]').click()));
  const after = await taskSeconds(session);
  const cards = await page.locator('[data-testid="media-card"]').count();
  const searches = await page.evaluate(() => window.__searches);
  await context.close();
  return {
    wallMs,
    taskMs: (after.task - before.task) * 1000,
    scriptMs: (after.script - before.script) * 1000,
    layoutMs: (after.layout - before.layout) * 1000,
    cards,
    searches,
  };
}

// The limit: the same listings from the same bridge folded into one plain array.
async function foldRun(browser, url, titles) {
  const { context, page, session } = await openMedia(browser, url, { titles, folders: FOLDERS, categories: CATEGORIES, searchMs: 0 }, true);
  const before = await taskSeconds(session);
  const folded = await page.evaluate(async () => {
    const all = [];
    for (const folder of window.__roots) {
      const reply = await window.__TARVELO_INTERNALS__.invoke('media_scan_folder', { folderPath: folder });
      for (const record of reply.videos) all.push({ id: record.path, path: record.path, name: record.name, folder: record.folder });
    }
    return all.length;
  });
  const after = await taskSeconds(session);
  await context.close();
  if (folded !== titles) throw new Error(`folded ${folded} of ${titles} titles`);
  return { taskMs: (after.task - before.task) * 1000 };
}

log('building the page…');
const dist = await buildPage(path.join(webDir, 'node_modules/.cache/video-scan-bench-page'));
const server = await startStaticServer(dist);
const browser = await launchChromium();
const scans = Object.fromEntries(SIZES.map((size) => [size, []]));
const folds = Object.fromEntries(SIZES.map((size) => [size, []]));
let delayed = null;
try {
  // One warm-up, then the sizes in turn so that drift affects both alike.
  await scanRun(browser, server.url, SIZES[0]);
  for (let index = 0; index < runs; index++) {
    for (const size of SIZES) {
      const scan = await scanRun(browser, server.url, size);
      const fold = await foldRun(browser, server.url, size);
      scans[size].push(scan);
      folds[size].push(fold);
      log(
        `run ${index + 1}, ${size} titles: ${scan.taskMs.toFixed(0)} ms main thread (script ${scan.scriptMs.toFixed(0)}, style and layout ${scan.layoutMs.toFixed(0)}), ` +
          `${scan.wallMs.toFixed(0)} ms in all, ${scan.cards} cards; the plain fold ${fold.taskMs.toFixed(1)} ms`,
      );
    }
  }
  delayed = await scanRun(browser, server.url, DELAYED.titles, { searchMs: DELAYED.searchMs, fast: false });
  log(`${DELAYED.titles} titles, each search ${DELAYED.searchMs} ms: ${delayed.wallMs.toFixed(0)} ms, at most ${delayed.searches.most} searches at once`);
} finally {
  await browser.close();
  await server.close();
}

const perTitle = (list, size, key) => median(list[size].map((entry) => entry[key])) / size;
const [small, large] = SIZES;
const searches = delayed.searches.count;
const pauses = Math.floor(searches / PAUSE_EVERY);
const result = {
  runs,
  folders: FOLDERS,
  categories: CATEGORIES,
  sizes: Object.fromEntries(
    SIZES.map((size) => [
      size,
      {
        mainThreadMs: median(scans[size].map((entry) => entry.taskMs)),
        scriptMs: median(scans[size].map((entry) => entry.scriptMs)),
        styleAndLayoutMs: median(scans[size].map((entry) => entry.layoutMs)),
        wallMs: median(scans[size].map((entry) => entry.wallMs)),
        perTitleMs: perTitle(scans, size, 'taskMs'),
        foldPerTitleMs: perTitle(folds, size, 'taskMs'),
        cards: Math.max(...scans[size].map((entry) => entry.cards)),
      },
    ]),
  ),
};
result.perTitleRatio = result.sizes[large].perTitleMs / result.sizes[small].perTitleMs;
// What each title beyond the first 1,000 costs: the part that grows with the library.
result.addedPerTitleMs = (result.sizes[large].mainThreadMs - result.sizes[small].mainThreadMs) / (large - small);
result.goal = 1.2;
result.delayedSearches = {
  titles: DELAYED.titles,
  searchMs: DELAYED.searchMs,
  searches,
  mostAtOnce: delayed.searches.most,
  wallMs: delayed.wallMs,
  oneAtATimeMs: searches * DELAYED.searchMs + pauses * PAUSE_MS,
  paceFloorMs: pauses * PAUSE_MS,
};
if (jsonOnly) {
  console.log(JSON.stringify(result, null, 2));
} else {
  for (const size of SIZES) {
    const entry = result.sizes[size];
    console.log(
      `${size} titles (median of ${runs}): page work ${entry.mainThreadMs.toFixed(0)} ms on the main thread (script ${entry.scriptMs.toFixed(0)}, ` +
        `style and layout ${entry.styleAndLayoutMs.toFixed(0)}), ${entry.perTitleMs.toFixed(3)} ms a title; ${entry.cards} cards; ` +
        `limit, the listings folded into a plain array: ${entry.foldPerTitleMs.toFixed(4)} ms a title`,
    );
  }
  console.log(
    `per-title cost at ${large} vs ${small}: ${result.perTitleRatio.toFixed(2)}x (goal <= ${result.goal}x); ` +
      `each title past ${small} ${result.addedPerTitleMs.toFixed(3)} ms`,
  );
  const d = result.delayedSearches;
  console.log(
    `${d.titles} titles, each search answered after ${d.searchMs} ms, the pauses kept: ${d.wallMs.toFixed(0)} ms, at most ${d.mostAtOnce} searches at once; ` +
      `the same ${d.searches} searches one at a time ${d.oneAtATimeMs} ms; the pace alone ${d.paceFloorMs} ms`,
  );
}
