// What the page benchmarks share: the page's own build tools and browser (from
// web/node_modules), their command-line options, the page build, chromium and the
// median of the timings.
import { mkdirSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

export const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const webDir = path.join(repoRoot, 'web');
const fromWeb = (module) => pathToFileURL(path.join(webDir, 'node_modules', module)).href;

export const { build } = await import(fromWeb('vite/dist/node/index.js'));
const { chromium } = await import(fromWeb('@playwright/test/index.mjs'));
export const react = (await import(fromWeb('@vitejs/plugin-react/dist/index.js'))).default;
export const { startStaticServer } = await import(pathToFileURL(path.join(webDir, 'tests/browser/lib/staticServer.mjs')).href);

// --runs N (else `defaultRuns`) and --json (machine-readable output only); `log`
// writes progress to stderr unless --json was given.
export function benchOptions(defaultRuns) {
  const args = process.argv.slice(2);
  const runs = Number(args[args.indexOf('--runs') + 1]) || defaultRuns;
  const jsonOnly = args.includes('--json');
  const log = (...text) => !jsonOnly && console.error(...text);
  return { runs, jsonOnly, log };
}

// The page built with its own settings into `outDir` (a folder of the benchmark's
// own: web/dist may be rebuilt by others meanwhile), module names replaced as
// `alias` says; `minify` false keeps the script's names (for a profile).
export async function buildPage(outDir, alias = [], minify = true) {
  await build({
    root: webDir,
    configFile: path.join(webDir, 'vite.config.ts'),
    logLevel: 'warn',
    resolve: { alias },
    build: { outDir, emptyOutDir: true, ...(minify ? {} : { minify: false }) },
  });
  return outDir;
}

export function launchChromium() {
  return chromium.launch({
    executablePath: process.env.CHROMIUM_BIN ?? '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
}

// A 16 x 12 JPEG, so that every photo tile decodes and paints a real picture.
export const PICTURE =
  'data:image/jpeg;base64,/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAgGBgcGBQgHBwcJCQgKDBQNDAsLDBkSEw8UHRofHh0aHBwgJC4nICIsIxwcKDcpLDAxNDQ0Hyc5PTgyPC4zNDL/wAALCAAMABABAREA/8QAFQABAQAAAAAAAAAAAAAAAAAAAAb/xAAcEAACAgIDAAAAAAAAAAAAAAAAAQIDBBEFITH/2gAIAQEAAD8AuAmZGVTiUTvvnqEVt6TbfiS7bfiRLX2UcbbE3YsOyUcLDjpvVScWa6JYhktuv//Z';

export const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

// Runs in the page before its script (page.addInitScript): `__timeTo(check, start)`
// calls `start` and answers the milliseconds from then to the first frame painted once
// `check()` holds (tried on every change of the document); `__timeToPaint(selector,
// count, start)` is the same up to the frame after `count` elements match `selector`.
export function installPaintTimer() {
  window.__timeTo = (check, start) =>
    new Promise((resolve) => {
      let begun = 0;
      const afterPaint = () =>
        requestAnimationFrame(() => {
          const channel = new MessageChannel();
          channel.port1.onmessage = () => resolve(performance.now() - begun);
          channel.port2.postMessage(null);
        });
      const observer = new MutationObserver(() => {
        if (check()) {
          observer.disconnect();
          afterPaint();
        }
      });
      observer.observe(document, { childList: true, subtree: true, characterData: true });
      begun = performance.now();
      start();
    });
  window.__timeToPaint = (selector, count, start) => window.__timeTo(() => document.querySelectorAll(selector).length >= count, start);
}

// A page of its own at 1280x800 with `scripts` ([function, argument] pairs) run before
// the page's own, opened on the layout with a signed-in administrator's device active,
// then moved to `route` as a click on the navigation would. Answers the context and
// the page.
export async function openView(browser, url, route, scripts) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, locale: 'en-US', timezoneId: 'UTC' });
  const page = await context.newPage();
  for (const [script, argument] of scripts) await page.addInitScript(script, argument);
  await page.goto(`${url}/app/dashboard`);
  await page.locator('.app-layout').waitFor();
  await page.evaluate(() =>
    window.__TARVELO_STORES__.connection.setState({ activeNas: { id: 'bench', name: 'Bench', status: 'online', is_admin: true, username: 'admin' } }),
  );
  await page.evaluate((to) => {
    history.pushState({}, '', to);
    dispatchEvent(new PopStateEvent('popstate'));
  }, route);
  return { context, page };
}

// The page, and the page with a plain table (`tableSource`, a module's text, may import
// `invokeModule`) in place of the view imported as `viewImport`, built under
// node_modules/.cache/{name}-bench-*, each served on loopback. Answers both servers
// (close them when done).
export const invokeModule = path.join(webDir, 'src/lib/invoke');

export async function serveViewAndTable(name, viewImport, tableSource) {
  const tableRoot = path.join(webDir, `node_modules/.cache/${name}-bench-table`);
  rmSync(tableRoot, { recursive: true, force: true });
  mkdirSync(tableRoot, { recursive: true });
  const tableFile = path.join(tableRoot, 'PlainTable.tsx');
  writeFileSync(tableFile, tableSource);
  const pageDist = await buildPage(path.join(webDir, `node_modules/.cache/${name}-bench-page`));
  const tableDist = await buildPage(path.join(tableRoot, 'dist'), [
    { find: new RegExp(`^${viewImport.replaceAll('.', '\\.').replaceAll('/', '\\/')}$`), replacement: tableFile },
  ]);
  return { pageServer: await startStaticServer(pageDist), tableServer: await startStaticServer(tableDist) };
}
