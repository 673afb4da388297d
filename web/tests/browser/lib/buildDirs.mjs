// Where the suite's global set-up builds the page and the component harness,
// and where the fixtures serve them from. tools/browser-tests.sh gives every
// run folders of its own (TARVELO_PAGE_DIST, TARVELO_HARNESS_DIST), so that two
// runs at once never rebuild the page under each other; without them (a run
// started by hand through tools/netns.sh) the folders beside the tests are used.
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const browserDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');

function folder(variable, fallback) {
  const given = process.env[variable];
  return given ? path.resolve(given) : path.join(browserDir, fallback);
}

export const PAGE_DIST_DIR = folder('TARVELO_PAGE_DIST', '.page-dist');
export const HARNESS_DIST_DIR = folder('TARVELO_HARNESS_DIST', '.harness-dist');
