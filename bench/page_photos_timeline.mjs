#!/usr/bin/env node
// Photos benchmark: loading a timeline of 100,000 items by scrolling, in chromium.
// The page's fake bridge answers pages of 72 items at once (a month holds about
// 400) and every thumbnail with a small picture. The benchmark scrolls the
// timeline to its end, which asks for the next page, waits until the page is
// shown and painted, and does so again until every item is loaded. Each page's
// work is the time the page's main thread spent on tasks meanwhile (chromium's
// own count, `TaskDuration` of the DevTools performance metrics): scrolling,
// the observer that asks for the page, reading it, the view's render, style,
// layout and paint.
//
// It reports the median work of the 25 pages up to about 10,000, 50,000 and
// 100,000 items (flat is the goal: the last within 1.3x of the first), and the
// whole load of 100,000 items against 10 x the load of 10,000 (goal <= 1.2x),
// both as the page's work and as wall time (wall time includes the benchmark's
// round trips to the browser, about the same for every page). The limit, in the
// same browser and by the same steps: appending the same pages to a plain list
// (a scrolled block of one line per item, the next page asked as its end comes
// within sight).
//
// Run inside a network namespace: tools/netns.sh node bench/page_photos_timeline.mjs
// Options: --runs N (default 1), --items N (default 100000), --json, --progress
// (a line every 100 pages), --profile
// (a diagnostic: the view's last 25 pages of the large load under chromium's
// sampling profiler, and the functions that took most of them by their own time;
// the profiler slows those pages).
import path from 'node:path';
import { PICTURE, benchOptions, buildPage, launchChromium, median, startStaticServer, webDir } from './lib/page_bench.mjs';

const { runs, jsonOnly, log } = benchOptions(1);
const argv = process.argv.slice(2);
const ITEMS = argv.includes('--items') ? Number(argv[argv.indexOf('--items') + 1]) : 100_000;
const SMALL = ITEMS / 10;
const PAGE = 72;
const WINDOW = 25;
const MARKS = [SMALL, ITEMS / 2, ITEMS];
const profiling = argv.includes('--profile');
const progress = argv.includes('--progress') ? (text) => console.error(text) : () => {};

// Runs in the page before its script: the fake bridge, and `__pageShown(n)`, which
// resolves once `n` pages were answered, none is loading and a frame was painted.
function installBench({ items, picture }) {
  window.__TARVELO_EXPOSE_STORES__ = true;
  const day = 86_400;
  const element = (i) => ({
    id: i + 1,
    filename: `IMG_${String(i).padStart(6, '0')}.jpg`,
    filesize: 2_000_000 + i,
    time: 1_765_000_000 - Math.floor(i / 40) * day * 3,
    type: i % 23 === 0 ? 'video' : 'photo',
    rating: i % 17 === 0 ? 1 : 0,
    additional: { thumbnail: { cache_key: `${i + 1}_1`, m: 'ready', sm: 'ready', xl: 'ready', unit_id: i + 1 }, resolution: { width: 4000, height: 3000 } },
  });
  window.__pages = 0;
  window.__list = (offset, limit) => {
    window.__pages += 1;
    const list = [];
    for (let i = offset; i < Math.min(items, offset + limit); i++) list.push(element(i));
    return list;
  };
  window.__TARVELO_INTERNALS__ = {
    invoke: async (cmd, args) => {
      if (cmd === 'photo_list') return { success: true, data: { list: window.__list(args.request.offset, args.request.limit) } };
      if (cmd === 'photo_count') return { success: true, data: { count: items } };
      if (cmd === 'photo_list_albums') return { success: true, data: { list: [] } };
      if (cmd === 'photo_get_thumbnail') return picture;
      return null;
    },
  };
  const painted = () =>
    new Promise((resolve) =>
      requestAnimationFrame(() => {
        const channel = new MessageChannel();
        channel.port1.onmessage = resolve;
        channel.port2.postMessage(null);
      }),
    );
  window.__pageShown = (pages, busy) =>
    new Promise((resolve) => {
      const check = () => (window.__pages >= pages && !document.querySelector(busy) ? painted().then(resolve) : requestAnimationFrame(check));
      check();
    });
}

// The limit: the pages appended to a plain list, the scrolled block as tall as
// the items' rows would be (a spacer) and the newest page's lines at its end, so
// that every page is asked, answered, put in the page and painted by the same
// steps as in the view, with nothing else to do.
function installPlainList() {
  document.body.style.margin = '0';
  const scroller = Object.assign(document.createElement('div'), { className: 'plain' });
  // No scroll anchoring: the view's rows are placed absolutely, so none happens there either.
  scroller.style.cssText = 'height:100vh;overflow:auto;overflow-anchor:none';
  const spacer = document.createElement('div');
  const lines = document.createElement('ol');
  const end = Object.assign(document.createElement('button'), { className: 'plain-end', textContent: 'Load more' });
  scroller.append(spacer, lines, end);
  document.body.append(scroller);
  const loaded = [];
  let loading = false;
  const load = async () => {
    loading = true;
    end.disabled = true;
    const reply = await window.__TARVELO_INTERNALS__.invoke('photo_list', { request: { offset: loaded.length, limit: 72 } });
    const page = reply.data.list;
    loaded.push(...page);
    // Nine tiles of 126 px a row, as the view lays them out at this width.
    spacer.style.height = `${Math.ceil(loaded.length / 9) * 126}px`;
    lines.replaceChildren(...page.map((item) => Object.assign(document.createElement('li'), { textContent: item.filename })));
    if (page.length < 72) end.remove();
    loading = false;
    end.disabled = false;
    watch();
  };
  // Watched anew after each page, as the view does: an end still in sight asks again.
  const observer = new IntersectionObserver(
    (seen) => {
      if (!loading && scroller.scrollTop > 0 && seen.some((entry) => entry.isIntersecting)) void load();
    },
    { root: scroller, rootMargin: '0px 0px 200px 0px' },
  );
  const watch = () => {
    observer.disconnect();
    if (end.isConnected) observer.observe(end);
  };
  void load();
}

/** Loads `items` items by scrolling `scroller` to its end; each page's work (ms) and the wall time. */
async function loadByScrolling(page, items, scroller, busy, profileLast = 0) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  const taskMs = async () => (await cdp.send('Performance.getMetrics')).metrics.find((metric) => metric.name === 'TaskDuration').value * 1000;
  const pages = Math.ceil(items / PAGE);
  await page.evaluate(([busySelector]) => window.__pageShown(1, busySelector), [busy]);
  const work = [];
  const started = performance.now();
  let shown = 1;
  let profiled = false;
  while (shown < pages) {
    if (profileLast && !profiled && pages - shown <= profileLast) {
      profiled = true;
      await cdp.send('Profiler.enable');
      await cdp.send('Profiler.start');
    }
    const before = await taskMs();
    shown = await page.evaluate(
      async ([selector, busySelector, next]) => {
        const element = document.querySelector(selector);
        element.scrollTop = element.scrollHeight;
        await window.__pageShown(next, busySelector);
        return window.__pages;
      },
      [scroller, busy, shown + 1],
    );
    const spent = (await taskMs()) - before;
    if (Math.floor((shown - 1) / 100) > Math.floor(work.length / 100)) progress(`  ${shown} of ${pages} pages, ${((performance.now() - started) / 1000).toFixed(1)} s, the last ${spent.toFixed(1)} ms`);
    // A page that came without a scroll (the end still in sight) shares the step's work.
    const count = shown - 1 - work.length;
    for (let k = 0; k < count; k++) work.push(spent / count);
  }
  const wallMs = performance.now() - started;
  const profile = profiled ? (await cdp.send('Profiler.stop')).profile : null;
  await cdp.detach();
  return { work, wallMs, workMs: work.reduce((sum, ms) => sum + ms, 0), profile };
}

async function viewLoad(browser, url, items) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, locale: 'en-US', timezoneId: 'UTC' });
  const page = await context.newPage();
  await page.addInitScript(installBench, { items, picture: PICTURE });
  await page.goto(`${url}/app/photos`);
  await page.locator('.app-layout').waitFor();
  await page.evaluate(() => window.__TARVELO_STORES__.connection.setState({ activeNas: { id: 'bench', name: 'Bench', host: 'h', port: 1, status: 'online', is_admin: true } }));
  await page.locator('.photos__tile').first().waitFor();
  const result = await loadByScrolling(page, items, '.photos__content', '.photos__load-more:disabled', profiling && items === ITEMS ? WINDOW : 0);
  result.tiles = await page.evaluate(() => document.querySelectorAll('.photos__tile').length);
  await context.close();
  return result;
}

async function plainLoad(browser, items) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const page = await context.newPage();
  await page.setContent('<!doctype html><title>plain</title>');
  await page.evaluate(installBench, { items, picture: PICTURE });
  await page.evaluate(installPlainList);
  const result = await loadByScrolling(page, items, '.plain', '.plain-end:disabled');
  await context.close();
  return result;
}

// The functions that took most of a profile by their own time, in ms.
function topFunctions(profile, count = 15) {
  const total = new Map();
  const sampleMs = (profile.endTime - profile.startTime) / 1000 / Math.max(1, profile.samples.length);
  for (const node of profile.nodes) {
    const { functionName, url, lineNumber } = node.callFrame;
    const name = `${functionName || '(anonymous)'} ${url ? `${path.basename(url)}:${lineNumber + 1}` : ''}`.trim();
    total.set(name, (total.get(name) ?? 0) + (node.hitCount ?? 0) * sampleMs);
  }
  return [...total].sort((a, b) => b[1] - a[1]).slice(0, count);
}

// The median work of the `WINDOW` pages up to `items` loaded.
const at = (work, items) => {
  const last = Math.min(work.length, Math.ceil(items / PAGE) - 1);
  return median(work.slice(Math.max(0, last - WINDOW), last));
};

log('building the page…');
const dist = await buildPage(path.join(webDir, `node_modules/.cache/photos-timeline-bench-${profiling ? 'names' : 'page'}`), [], !profiling);
const server = await startStaticServer(dist);
const browser = await launchChromium();
const results = [];
try {
  for (let i = 0; i < runs; i++) {
    const small = await viewLoad(browser, server.url, SMALL);
    log(`  the view loaded ${SMALL} items in ${(small.wallMs / 1000).toFixed(1)} s`);
    const whole = await viewLoad(browser, server.url, ITEMS);
    log(`  the view loaded ${ITEMS} items in ${(whole.wallMs / 1000).toFixed(1)} s`);
    if (whole.profile) for (const [name, ms] of topFunctions(whole.profile)) log(`    ${(ms / WINDOW).toFixed(2)} ms a page  ${name}`);
    const plain = await plainLoad(browser, ITEMS);
    const perPage = MARKS.map((mark) => ({ items: mark, view: at(whole.work, mark), plain: at(plain.work, mark) }));
    const result = {
      items: ITEMS,
      pages: whole.work.length + 1,
      tiles: whole.tiles,
      perPage,
      flat: perPage.at(-1).view / perPage[0].view,
      small: { wallMs: small.wallMs, workMs: small.workMs },
      whole: { wallMs: whole.wallMs, workMs: whole.workMs },
      plain: { wallMs: plain.wallMs, workMs: plain.workMs },
      wallRatio: whole.wallMs / (10 * small.wallMs),
      workRatio: whole.workMs / (10 * small.workMs),
      viewWork: whole.work.map((ms) => Math.round(ms * 100) / 100),
    };
    results.push(result);
    log(`run ${i + 1}: ${ITEMS} items in ${result.pages} pages, ${result.tiles} tiles in the page at the end`);
    for (const p of perPage) log(`  work per page at ${p.items} items: view ${p.view.toFixed(2)} ms, plain list ${p.plain.toFixed(2)} ms`);
    log(`  last against first: ${result.flat.toFixed(2)}x (goal <= 1.3x)`);
    log(`  load of ${SMALL}: wall ${(small.wallMs / 1000).toFixed(2)} s, work ${(small.workMs / 1000).toFixed(2)} s`);
    log(`  load of ${ITEMS}: wall ${(whole.wallMs / 1000).toFixed(2)} s, work ${(whole.workMs / 1000).toFixed(2)} s; plain list wall ${(plain.wallMs / 1000).toFixed(2)} s, work ${(plain.workMs / 1000).toFixed(2)} s`);
    log(`  ${ITEMS} against 10 x ${SMALL}: wall ${result.wallRatio.toFixed(2)}x, work ${result.workRatio.toFixed(2)}x (goal <= 1.2x)`);
  }
} finally {
  await browser.close();
  await server.close();
}
if (jsonOnly) console.log(JSON.stringify(results));
