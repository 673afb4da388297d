import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'vite';
import { HARNESS_DIST_DIR, PAGE_DIST_DIR } from './lib/buildDirs.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const webDir = path.resolve(here, '../..');

// The page is built with its own configuration into a folder of the tests'
// own, so that a build of web/dist running at the same time cannot pull the
// files away under a test; the harness page holds components on their own.
export default async function globalSetup() {
  // Browser runs stay inside a network namespace with only loopback; both
  // tools/browser-tests.sh and tools/netns.sh mark that they set one up.
  if (process.env.TARVELO_IN_NETNS !== '1') {
    throw new Error('Run the browser tests through tools/browser-tests.sh (or tools/netns.sh), inside a network namespace');
  }
  await build({
    root: webDir,
    configFile: path.join(webDir, 'vite.config.ts'),
    logLevel: 'warn',
    build: { outDir: PAGE_DIST_DIR, emptyOutDir: true },
  });
  await build({
    configFile: path.join(here, 'harness/vite.config.mjs'),
    build: { outDir: HARNESS_DIST_DIR, emptyOutDir: true },
  });
}
