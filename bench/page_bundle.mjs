#!/usr/bin/env node
// Page benchmarks: the built entry script's size (plain and brotli-compressed, as
// the asset table stores it) and the time to the layout's first render in
// chromium, as a ratio against an empty React page built the same way.
//
// Run inside a network namespace: tools/netns.sh node bench/page_bundle.mjs
// Options: --runs N (default 21), --json (machine-readable output only),
// --before DIR (a page built earlier, e.g. from the commit before a change, timed
// in the same runs, alternating with the other two).
import { mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { brotliCompressSync, constants } from 'node:zlib';
import { benchOptions, build, buildPage, launchChromium, median, react, startStaticServer, webDir } from './lib/page_bench.mjs';

const { runs, jsonOnly, log } = benchOptions(21);
const beforeArg = process.argv.indexOf('--before');
const beforeDist = beforeArg > 0 ? path.resolve(process.argv[beforeArg + 1]) : null;

const brotli = (bytes) =>
  brotliCompressSync(bytes, {
    params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length },
  }).length;

function bundleSizes(distDir) {
  const assets = path.join(distDir, 'assets');
  const size = (pattern) => {
    const name = readdirSync(assets).find((file) => pattern.test(file));
    if (!name) return null;
    const bytes = readFileSync(path.join(assets, name));
    return { file: `assets/${name}`, bytes: bytes.length, brotli: brotli(bytes) };
  };
  return { script: size(/^index-.*\.js$/), styleSheet: size(/^index-.*\.css$/) };
}

// The baseline: React and react-dom rendering one element, built with the
// page's own build settings.
async function buildEmptyPage() {
  const root = path.join(webDir, 'node_modules/.cache/page-bench-empty');
  rmSync(root, { recursive: true, force: true });
  mkdirSync(root, { recursive: true });
  writeFileSync(
    path.join(root, 'index.html'),
    '<!doctype html><html lang="en"><head><meta charset="UTF-8" /><title>empty</title></head>' +
      '<body><div id="root"></div><script type="module" src="./main.jsx"></script></body></html>',
  );
  writeFileSync(
    path.join(root, 'main.jsx'),
    "import { StrictMode } from 'react';\nimport { createRoot } from 'react-dom/client';\n" +
      "createRoot(document.getElementById('root')).render(<StrictMode><div className=\"app-layout\" /></StrictMode>);\n",
  );
  await build({
    root,
    configFile: false,
    logLevel: 'warn',
    plugins: [react()],
    build: { outDir: path.join(root, 'dist'), emptyOutDir: true, target: 'es2022', cssCodeSplit: false, modulePreload: false },
  });
  return path.join(root, 'dist');
}

// Time from navigation start to the first frame painted after the layout's
// root element exists.
function markFirstRender() {
  const done = () => requestAnimationFrame(() => (window.__firstRender = performance.now()));
  const observer = new MutationObserver(() => {
    if (document.querySelector('.app-layout')) {
      observer.disconnect();
      done();
    }
  });
  observer.observe(document, { childList: true, subtree: true });
  window.__TARVELO_INTERNALS__ = { invoke: async () => null };
}

async function firstRender(browser, url) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  // No request interception here: it would delay every request of the page
  // through the driver. The network namespace keeps traffic on loopback.
  const page = await context.newPage();
  await page.addInitScript(markFirstRender);
  await page.goto(url);
  const time = await page.waitForFunction(() => window.__firstRender, null, { timeout: 15_000 }).then((handle) => handle.jsonValue());
  await context.close();
  return time;
}

log('building the page and the empty baseline…');
const pageDist = await buildPage(path.join(webDir, 'node_modules/.cache/page-bench-page'));
const sizes = bundleSizes(pageDist);
const emptyDist = await buildEmptyPage();
const emptySizes = bundleSizes(emptyDist);

const servers = { page: await startStaticServer(pageDist), empty: await startStaticServer(emptyDist) };
if (beforeDist) servers.before = await startStaticServer(beforeDist);
const browser = await launchChromium();
const timings = Object.fromEntries(Object.keys(servers).map((name) => [name, []]));
try {
  // One warm-up each, then alternate so that drift affects all alike.
  for (const server of Object.values(servers)) await firstRender(browser, `${server.url}/`);
  for (let run = 0; run < runs; run++) {
    for (const [name, server] of Object.entries(servers)) timings[name].push(await firstRender(browser, `${server.url}/`));
  }
} finally {
  await browser.close();
  for (const server of Object.values(servers)) await server.close();
}

const result = {
  script: sizes.script,
  styleSheet: sizes.styleSheet,
  emptyScript: emptySizes.script,
  firstRenderMs: { page: median(timings.page), empty: median(timings.empty), runs },
  ratio: median(timings.page) / median(timings.empty),
  goal: 1.3,
};
if (beforeDist) {
  result.before = { script: bundleSizes(beforeDist).script, firstRenderMs: median(timings.before), ratio: median(timings.before) / median(timings.empty) };
}
if (jsonOnly) {
  console.log(JSON.stringify(result, null, 2));
} else {
  const kb = (bytes) => `${(bytes / 1024).toFixed(1)} KiB`;
  console.log(`script      ${result.script.file}: ${kb(result.script.bytes)} plain, ${kb(result.script.brotli)} brotli`);
  console.log(`style sheet ${result.styleSheet.file}: ${kb(result.styleSheet.bytes)} plain, ${kb(result.styleSheet.brotli)} brotli`);
  console.log(`empty React script: ${kb(result.emptyScript.bytes)} plain, ${kb(result.emptyScript.brotli)} brotli`);
  console.log(
    `first render (median of ${runs}): page ${result.firstRenderMs.page.toFixed(1)} ms, empty ${result.firstRenderMs.empty.toFixed(1)} ms, ` +
      `ratio ${result.ratio.toFixed(2)}x (goal <= ${result.goal}x)`,
  );
  if (result.before)
    console.log(
      `the build before (${result.before.script.file}: ${kb(result.before.script.bytes)} plain): ` +
        `first render ${result.before.firstRenderMs.toFixed(1)} ms, ratio ${result.before.ratio.toFixed(2)}x`,
    );
}
