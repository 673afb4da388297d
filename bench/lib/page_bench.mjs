// What the page benchmarks share: the page's own build tools and browser (from
// web/node_modules), their command-line options, the page build, chromium and the
// median of the timings.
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
// `alias` says.
export async function buildPage(outDir, alias = []) {
  await build({
    root: webDir,
    configFile: path.join(webDir, 'vite.config.ts'),
    logLevel: 'warn',
    resolve: { alias },
    build: { outDir, emptyOutDir: true },
  });
  return outDir;
}

export function launchChromium() {
  return chromium.launch({
    executablePath: process.env.CHROMIUM_BIN ?? '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
}

export const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
