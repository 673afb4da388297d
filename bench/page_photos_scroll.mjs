#!/usr/bin/env node
// Photos benchmark: scrolling a timeline of 10,000 loaded items in chromium.
// The page's fake bridge answers pages of 72 items at once and every thumbnail
// with a small picture; the benchmark loads all pages ("Load more"), then
// scrolls the content from top to bottom a fixed step per frame and records,
// on the performance timeline, the work of every frame: from the frame's start
// (the scroll applied) to the first task after it was painted. It scrolls twice:
// 480 px a frame (a fling: each frame brings about 34 new tiles) and 120 px a
// frame (a fast wheel or touchpad: about 9). Beside each frame's work on the
// page's thread it gives the processor time that all of chromium's processes
// (page, compositor, raster, display) spent per frame.
//
// Two limits, the same scroll area as tall: an empty block (nothing on screen
// changes, so nothing is drawn again) and a painted block (a static pattern:
// what moving the pixels of a scrolled area costs at all, with no element
// changing).
//
// Run inside a network namespace: tools/netns.sh node bench/page_photos_scroll.mjs
// Options: --runs N (default 3), --json (machine-readable output only), --trace
// (first, 60 frames of the 480 px scroll under chromium's tracing, counted per
// frame: layers made, animations started, raster tasks and their time, quads the
// display compositor drew and its time per draw; a diagnostic, so that run's
// figures carry the tracing's cost).
import { execFileSync } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';
import path from 'node:path';
import { PICTURE, benchOptions, buildPage, launchChromium, median, startStaticServer, webDir } from './lib/page_bench.mjs';

const { runs, jsonOnly, log } = benchOptions(3);
const tracing = process.argv.includes('--trace');
const ITEMS = 10_000;
const STEPS_PX = [480, 120];

function installBench({ items, picture }) {
  window.__TARVELO_EXPOSE_STORES__ = true;
  const day = 86_400;
  const element = (i) => ({
    id: i + 1,
    filename: `IMG_${String(i).padStart(5, '0')}.jpg`,
    filesize: 2_000_000 + i,
    time: 1_765_000_000 - Math.floor(i / 40) * day * 3,
    type: i % 23 === 0 ? 'video' : 'photo',
    rating: i % 17 === 0 ? 1 : 0,
    additional: { thumbnail: { cache_key: `${i + 1}_1`, m: 'ready', sm: 'ready', xl: 'ready', unit_id: i + 1 }, resolution: { width: 4000, height: 3000 } },
  });
  window.__TARVELO_INTERNALS__ = {
    invoke: async (cmd, args) => {
      if (cmd === 'photo_list') {
        window.__pages = (window.__pages ?? 0) + 1;
        const { offset, limit } = args.request;
        const list = [];
        for (let i = offset; i < Math.min(items, offset + limit); i++) list.push(element(i));
        return { success: true, data: { list } };
      }
      if (cmd === 'photo_count') return { success: true, data: { count: items } };
      if (cmd === 'photo_list_albums') return { success: true, data: { list: [] } };
      if (cmd === 'photo_get_thumbnail') return picture;
      return null;
    },
  };
  // Scrolls `scroller` by `step` every frame to its end. For each frame it
  // records, on the performance timeline, the frame's work (from the frame's
  // start, where the scroll is applied, to the first task after that frame was
  // painted) and the interval to the next frame.
  window.__scroll = (selector, step, frames = Infinity) =>
    new Promise((resolve) => {
      const scroller = document.querySelector(selector);
      scroller.scrollTop = 0;
      const work = [];
      const intervals = [];
      let previous = 0;
      const tick = (now) => {
        if (previous) intervals.push(now - previous);
        previous = now;
        const start = performance.now();
        scroller.scrollTop += step;
        const channel = new MessageChannel();
        channel.port1.onmessage = () => {
          work.push(performance.measure('photos-frame', { start, end: performance.now() }).duration);
          if (work.length >= frames || scroller.scrollTop + scroller.clientHeight >= scroller.scrollHeight - 1) resolve({ work, intervals });
          else requestAnimationFrame(tick);
        };
        channel.port2.postMessage(null);
      };
      requestAnimationFrame(tick);
    });
}

// Processor time, in ms, of every process below this one (chromium's), from /proc.
const TICK_MS = 1000 / Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }));
function browserCpuMs() {
  const parent = new Map();
  const ticks = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parent.set(Number(name), Number(fields[1]));
      ticks.set(Number(name), Number(fields[11]) + Number(fields[12]));
    } catch {
      // The process ended meanwhile.
    }
  }
  let sum = 0;
  for (const [pid, used] of ticks) {
    let up = parent.get(pid);
    while (up && up !== process.pid) up = parent.get(up);
    if (up === process.pid) sum += used;
  }
  return sum * TICK_MS;
}

// What chromium does per frame while the timeline scrolls `step` px a frame for
// `frames` frames, from its trace (see --trace).
const TRACED = ['ProxyMain::BeginMainFrame', 'Layer:created', 'Animation', 'RasterTask', 'Display::DrawAndSwap', 'SoftwareRenderer::DoDrawQuad'];
async function traceFrames(page, step, frames) {
  const cdp = await page.context().newCDPSession(page);
  const events = [];
  cdp.on('Tracing.dataCollected', ({ value }) => events.push(...value.filter((event) => TRACED.includes(event.name))));
  const complete = new Promise((resolve) => cdp.once('Tracing.tracingComplete', resolve));
  const categories = ['cc', 'viz', 'blink.animations', 'devtools.timeline', 'disabled-by-default-devtools.timeline'];
  await cdp.send('Tracing.start', { traceConfig: { includedCategories: categories }, transferMode: 'ReportEvents' });
  await page.evaluate(([px, count]) => window.__scroll('.photos__content', px, count), [step, frames]);
  await cdp.send('Tracing.end');
  await complete;
  await cdp.detach();
  const spans = (name) => events.filter((event) => event.name === name && event.ph === 'X');
  const ms = (list) => list.reduce((sum, event) => sum + (event.dur ?? 0), 0) / 1000;
  const mainFrames = spans('ProxyMain::BeginMainFrame').length;
  const draws = spans('Display::DrawAndSwap');
  return {
    frames: mainFrames,
    layersMade: events.filter((event) => event.name === 'Layer:created').length / mainFrames,
    animationsStarted: events.filter((event) => event.name === 'Animation' && event.ph === 'b').length / mainFrames,
    rasterTasks: spans('RasterTask').length / mainFrames,
    rasterMs: ms(spans('RasterTask')) / mainFrames,
    drawsPerFrame: draws.length / mainFrames,
    quadsPerDraw: events.filter((event) => event.name === 'SoftwareRenderer::DoDrawQuad').length / draws.length,
    drawMs: ms(draws) / draws.length,
  };
}

async function scroll(page, step) {
  const before = browserCpuMs();
  const frames = await page.evaluate((px) => window.__scroll('.photos__content', px), step);
  return summary(frames, browserCpuMs() - before);
}

// The pattern of the painted block: stripes under lines as far apart as rows of tiles.
const PATTERN = 'repeating-linear-gradient(0deg, #0000 0 126px, #fff4 126px 130px), repeating-linear-gradient(45deg, #345 0 20px, #678 20px 40px)';

async function run(browser, url) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, locale: 'en-US', timezoneId: 'UTC' });
  const page = await context.newPage();
  await page.addInitScript(installBench, { items: ITEMS, picture: PICTURE });
  await page.goto(`${url}/app/photos`);
  await page.locator('.app-layout').waitFor();
  await page.evaluate(() => window.__TARVELO_STORES__.connection.setState({ activeNas: { id: 'bench', name: 'Bench', host: 'h', port: 1, status: 'online', is_admin: true } }));
  await page.locator('.photos__tile').first().waitFor();
  for (let asked = 1; asked * 72 < ITEMS; asked++) {
    await page.evaluate(() => document.querySelector('.photos__load-more').click());
    await page.waitForFunction((n) => window.__pages === n + 1 && !document.querySelector('.photos__load-more:disabled'), asked);
  }
  await page.waitForFunction(() => !document.querySelector('.photos__load-more'));
  const tiles = await page.evaluate(() => document.querySelectorAll('.photos__tile').length);
  const traced = tracing ? await traceFrames(page, STEPS_PX[0], 60) : null;
  const timeline = [];
  for (const step of STEPS_PX) timeline.push(await scroll(page, step));
  // The limits: the same scroll area, as tall, holding one empty block, then the same block painted.
  const height = await page.evaluate(() => {
    const scroller = document.querySelector('.photos__content');
    const height = scroller.scrollHeight;
    scroller.replaceChildren(Object.assign(document.createElement('div'), { style: `height:${height}px` }));
    return height;
  });
  const blank = [];
  for (const step of STEPS_PX) blank.push(await scroll(page, step));
  await page.evaluate((pattern) => (document.querySelector('.photos__content').firstChild.style.background = pattern), PATTERN);
  const painted = [];
  for (const step of STEPS_PX) painted.push(await scroll(page, step));
  await context.close();
  return { tiles, height, traced, steps: STEPS_PX.map((step, i) => ({ step, timeline: timeline[i], blank: blank[i], painted: painted[i] })) };
}

function summary({ work, intervals }, cpuMs) {
  const sorted = [...work].sort((a, b) => a - b);
  const gaps = [...intervals].sort((a, b) => a - b);
  return {
    frames: work.length,
    median: median(work),
    p95: sorted[Math.floor(sorted.length * 0.95)],
    max: sorted.at(-1),
    over16: work.filter((ms) => ms >= 16).length,
    interval: median(gaps),
    intervalP95: gaps[Math.floor(gaps.length * 0.95)],
    cpuPerFrame: cpuMs / work.length,
  };
}

const show = (s) => `work median ${s.median.toFixed(2)} ms, p95 ${s.p95.toFixed(2)} ms, max ${s.max.toFixed(2)} ms, ${s.over16}/${s.frames} ≥ 16 ms; frame interval median ${s.interval.toFixed(1)} ms, p95 ${s.intervalP95.toFixed(1)} ms; chromium's processor time ${s.cpuPerFrame.toFixed(1)} ms a frame`;

log('building the page…');
const dist = await buildPage(path.join(webDir, 'node_modules/.cache/photos-bench-page'));
const server = await startStaticServer(dist);
const browser = await launchChromium();
const results = [];
try {
  for (let i = 0; i < runs; i++) {
    const result = await run(browser, server.url);
    results.push(result);
    log(`run ${i + 1}: ${ITEMS} items, ${result.height} px, ${result.tiles} tiles in the page at the end`);
    const t = result.traced;
    if (t)
      log(`  traced ${STEPS_PX[0]} px a frame, per frame of the page (${t.frames}): ${t.layersMade.toFixed(1)} layers made, ${t.animationsStarted.toFixed(1)} animations started, ${t.rasterTasks.toFixed(1)} raster tasks (${t.rasterMs.toFixed(2)} ms), ${t.drawsPerFrame.toFixed(2)} draws of ${t.quadsPerDraw.toFixed(0)} quads (${t.drawMs.toFixed(2)} ms each)`);
    for (const { step, timeline, blank, painted } of result.steps) {
      log(`  ${step} px a frame, timeline: ${show(timeline)}`);
      log(`  ${step} px a frame, empty:    ${show(blank)}`);
      log(`  ${step} px a frame, painted:  ${show(painted)}`);
    }
  }
} finally {
  await browser.close();
  await server.close();
}
if (jsonOnly) console.log(JSON.stringify(results));
