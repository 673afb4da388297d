import os from 'node:os';
import { defineConfig } from '@playwright/test';

// Debian's chromium, never a downloaded browser: its headless shell (the
// package chromium-headless-shell), the same engine without the full browser
// around it, which costs a test about 40 % less processor time than the
// browser's own headless mode. The suite runs inside a network namespace of
// its own (tools/browser-tests.sh).
const CHROMIUM = process.env.CHROMIUM_BIN ?? '/usr/bin/chromium-headless-shell';

export default defineConfig({
  testDir: 'tests/browser',
  testMatch: '**/*.spec.mjs',
  globalSetup: './tests/browser/globalSetup.mjs',
  fullyParallel: true,
  forbidOnly: !!process.env.CI,
  retries: 0,
  // One worker per core the runner may use (its CPU affinity counts, so
  // `taskset -c 0,1` gives two): each worker drives a browser of its own, and
  // more of them than cores only starve each other.
  workers: os.availableParallelism(),
  // Generous limits, since a busy or small machine may be slow; the waits
  // themselves are for states, so a passing test never waits this long.
  timeout: 120_000,
  expect: { timeout: 20_000 },
  reporter: [['list']],
  outputDir: 'test-results',
  use: {
    browserName: 'chromium',
    headless: true,
    viewport: { width: 1280, height: 800 },
    // The page honours reduced motion: its ambient animations stop and its
    // transitions end at once, so no test measures a row or a dialog
    // mid-transition and no endless animation takes CPU from the tests. The
    // tests of motion itself ask for 'no-preference'.
    reducedMotion: 'reduce',
    serviceWorkers: 'block',
    launchOptions: {
      executablePath: CHROMIUM,
      args: [
        '--no-sandbox',
        '--disable-gpu',
        '--disable-quic',
        '--no-first-run',
        '--disable-background-networking',
        '--disable-component-update',
        '--disable-sync',
      ],
    },
  },
});
