#!/usr/bin/env node
// Where the first render's time goes: chromium performance traces of the page and
// of the empty React page, as page_bundle.mjs builds them (run that first), and for
// each the median time by kind of work up to the first frame after the layout's
// root element exists: on the renderer's main thread, and on its worker threads
// (the script's parse while it streams in, raster). Tracing slows the page down,
// so the times are larger than page_bundle.mjs measures; they compare the two.
//
// Run inside a network namespace: tools/netns.sh node bench/page_first_render_trace.mjs [--runs N]
import path from 'node:path';
import { benchOptions, launchChromium, median, startStaticServer, webDir } from './lib/page_bench.mjs';

const { runs } = benchOptions(5);
const dists = {
  page: path.join(webDir, 'node_modules/.cache/page-bench-page'),
  empty: path.join(webDir, 'node_modules/.cache/page-bench-empty/dist'),
};

function markFirstRender() {
  const observer = new MutationObserver(() => {
    if (document.querySelector('.app-layout')) {
      observer.disconnect();
      window.__layoutAt = performance.now();
      requestAnimationFrame(() => {
        window.__firstRender = performance.now();
        performance.mark('first-render');
      });
    }
  });
  observer.observe(document, { childList: true, subtree: true });
  window.__TARVELO_INTERNALS__ = { invoke: async () => null };
}

// Kinds of work by trace event name; an event inside another of the same kind is
// not counted again. Lazy compilation happens inside script runs, so it is part
// of "script run" as well.
const MAIN_KINDS = {
  ParseHTML: 'parse HTML',
  'v8.evaluateModule': 'script run',
  EvaluateScript: 'script run',
  FunctionCall: 'script run',
  FireAnimationFrame: 'script run',
  'V8.CompileCode': 'lazy compile (in runs)',
  'V8.BytecodeBudgetInterrupt': 'tier-up (in runs)',
  ParseAuthorStyleSheet: 'style sheet parse',
  UpdateLayoutTree: 'style recalculation',
  Layout: 'layout',
  PrePaint: 'paint',
  Paint: 'paint',
  Layerize: 'paint',
};
const WORKER_KINDS = {
  'v8.parseOnBackground': 'script parse (worker)',
  RasterTask: 'raster (worker)',
  'Decode Image': 'image decode (worker)',
};

function addUp(events, kinds, from, to) {
  const spans = events
    .filter((event) => kinds[event.name] && event.ts >= from && event.ts <= to)
    .map((event) => ({
      kind: kinds[event.name],
      from: event.ts,
      to: event.ts + (event.dur ?? 0),
      thread: event.tid,
    }))
    .sort((a, b) => a.from - b.from || b.to - a.to);
  const totals = {};
  const open = [];
  for (const span of spans) {
    while (open.length && open[open.length - 1].to <= span.from) open.pop();
    if (!open.some((outer) => outer.kind === span.kind && outer.thread === span.thread))
      totals[span.kind] = (totals[span.kind] ?? 0) + (Math.min(span.to, to) - span.from) / 1000;
    open.push(span);
  }
  return totals;
}

async function traceOnce(browser, url) {
  const context = await browser.newContext({
    viewport: { width: 1280, height: 800 },
  });
  const page = await context.newPage();
  await page.addInitScript(markFirstRender);
  await browser.startTracing(page, {
    categories: ['devtools.timeline', 'disabled-by-default-devtools.timeline', 'v8', 'v8.execute', 'disabled-by-default-v8.compile', 'blink', 'loading', 'blink.user_timing'],
  });
  await page.goto(url);
  await page.waitForFunction(() => window.__firstRender, null, {
    timeout: 15_000,
  });
  const marks = await page.evaluate(() => ({
    layoutAt: window.__layoutAt,
    firstRender: window.__firstRender,
  }));
  const events = JSON.parse((await browser.stopTracing()).toString()).traceEvents;
  await context.close();
  // The frame's own mark sets the trace's clock: navigation started firstRender before it.
  const mark = events.find((event) => event.name === 'first-render');
  const end = mark.ts;
  const start = end - marks.firstRender * 1000;
  const renderer = events.filter((event) => event.pid === mark.pid && event.ph === 'X');
  return {
    marks,
    totals: {
      ...addUp(
        renderer.filter((event) => event.tid === mark.tid),
        MAIN_KINDS,
        start,
        end,
      ),
      ...addUp(
        renderer.filter((event) => event.tid !== mark.tid),
        WORKER_KINDS,
        start,
        end,
      ),
    },
  };
}

const browser = await launchChromium();
const results = { page: [], empty: [] };
try {
  for (const [name, dist] of Object.entries(dists)) {
    const server = await startStaticServer(dist);
    await traceOnce(browser, `${server.url}/`);
    for (let run = 0; run < runs; run++) results[name].push(await traceOnce(browser, `${server.url}/`));
    await server.close();
  }
} finally {
  await browser.close();
}

const kinds = [...new Set([...Object.values(MAIN_KINDS), ...Object.values(WORKER_KINDS)])];
console.log(
  `median of ${runs} traced runs, ms`.padEnd(26) +
    Object.keys(results)
      .map((name) => name.padStart(9))
      .join(''),
);
const row = (label, values) => console.log(label.padEnd(26) + values.map((value) => value.toFixed(1).padStart(9)).join(''));
row(
  'layout element',
  Object.values(results).map((list) => median(list.map((result) => result.marks.layoutAt))),
);
row(
  'first frame',
  Object.values(results).map((list) => median(list.map((result) => result.marks.firstRender))),
);
for (const kind of kinds)
  row(
    kind,
    Object.values(results).map((list) => median(list.map((result) => result.totals[kind] ?? 0))),
  );
