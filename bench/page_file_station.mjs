#!/usr/bin/env node
// File Station benchmark: a folder of N entries (--entries, default 200) that
// the device answers in pages as `file_list` does (without a range the first
// 200 by name, else `limit` from `offset`, with the total N). Measured in
// chromium: the time from the first listing's reply to the first frame painted
// with its first screen of rows, against the same page showing a plain table of
// the same reply in the view's place; then, for the view alone, the time to
// scroll to the folder's last entry (every page asked for on the way) and the
// rows the page holds there.
//
// Run inside a network namespace: tools/netns.sh node bench/page_file_station.mjs
// Options: --runs N (default 15), --entries N, --json (machine-readable output only).
import { benchOptions, installPaintTimer, invokeModule, launchChromium, median, serveViewAndTable } from './lib/page_bench.mjs';

const { runs, jsonOnly, log } = benchOptions(15);
const argv = process.argv.slice(2);
const ENTRIES = argv.includes('--entries') ? Number(argv[argv.indexOf('--entries') + 1]) : 200;
// The first screen: the rows a 1280x800 window shows of the folder.
const ROWS = Math.min(ENTRIES, 16);

// The same folder for both pages: a photo folder of ENTRIES files.
function listing() {
  const files = [];
  for (let index = 0; index < ENTRIES; index++) {
    const name = `IMG_${String(index).padStart(4, '0')}.jpg`;
    files.push({
      path: `/photo/${name}`,
      name,
      isdir: false,
      additional: {
        size: 1_000_000 + index * 7919,
        time: { mtime: 1_700_000_000 + index * 3600, crtime: 1_690_000_000 },
        owner: { user: 'admin' },
        type: 'JPG',
      },
    });
  }
  return files;
}

const SHARES = {
  success: true,
  data: { offset: 0, total: 3, shares: ['music', 'photo', 'video'].map((name) => ({
      path: `/${name}`,
      name,
      isdir: true,
      additional: { size: 4096, time: { mtime: 1_690_000_000, crtime: 1_680_000_000 }, owner: { user: 'root' } },
    })),
  },
};

// Runs in the page before its script: a bridge that holds the folder listing
// until the benchmark lets it through (timed by the paint timer up to the first
// frame with `count` elements matching `selector`).
function installBench({ shares, files, selector, count }) {
  window.__TARVELO_EXPOSE_STORES__ = true;
  let release;
  const held = new Promise((resolve) => (release = resolve));
  window.__TARVELO_INTERNALS__ = {
    invoke: async (cmd, args) => {
      if (cmd === 'file_list_shares') return shares;
      if (cmd === 'file_list') {
        window.__listingAsked = true;
        await held;
        const { offset = 0, limit = 200 } = args.request;
        return { success: true, data: { files: files.slice(offset, offset + limit), offset, total: files.length } };
      }
      return null;
    },
  };
  window.__measure = () => window.__timeToPaint(selector, count, release);
}

// The baseline: the same page with a plain table (name, size, time and owner
// as they come) in the view's place, fed by the same commands. Both run under
// the same layout, whose ambient animations set the pace of frames.
function plainTable() {
  return `import { useEffect, useState } from 'react';
import { invoke } from ${JSON.stringify(invokeModule)};

type Row = { path: string; name: string; isdir: boolean; additional?: any };

export default function PlainTable() {
  const [rows, setRows] = useState<Row[]>([]);
  useEffect(() => {
    invoke<any>('file_list_shares').then((reply) => setRows(reply.data.shares));
  }, []);
  const open = (folder: string) => invoke<any>('file_list', { request: { folder_path: folder } }).then((reply) => setRows(reply.data.files));
  return (
    <table>
      <tbody>
        {rows.map((row) => (
          <tr key={row.path} className="plain-row" onClick={() => row.isdir && open(row.path)}>
            <td>{row.name}</td>
            <td>{row.additional?.size}</td>
            <td>{row.additional?.time?.mtime}</td>
            <td>{row.additional?.owner?.user}</td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}
`;
}

// Scrolls the view's list to its end until the folder's last entry is drawn;
// answers the milliseconds it took and the rows the page holds then.
async function reachEnd(page, lastName) {
  return page.evaluate(async (name) => {
    const list = document.querySelector('.filestation__items');
    const start = performance.now();
    const drawn = () => [...list.querySelectorAll('.filestation__item-name')].some((item) => item.textContent === name);
    while (!drawn()) {
      list.scrollTop = list.scrollHeight;
      await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
    }
    return { ms: performance.now() - start, rows: list.querySelectorAll('.filestation__item').length };
  }, lastName);
}

async function run(browser, url, rowSelector, toEnd = false) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, locale: 'en-US', timezoneId: 'UTC' });
  const page = await context.newPage();
  await page.addInitScript(installPaintTimer);
  await page.addInitScript(installBench, { shares: SHARES, files: listing(), selector: rowSelector, count: ROWS });
  await page.goto(`${url}/app/files`);
  await page.locator('.app-layout').waitFor();
  await page.evaluate(() =>
    window.__TARVELO_STORES__.connection.setState({ activeNas: { id: 'bench', name: 'Bench', status: 'online', is_admin: true } }),
  );
  await page.locator(rowSelector).nth(2).waitFor();
  await page.locator(rowSelector, { hasText: 'photo' }).click();
  await page.waitForFunction(() => window.__listingAsked === true);
  const time = await page.evaluate(() => window.__measure());
  const end = toEnd ? await reachEnd(page, `IMG_${String(ENTRIES - 1).padStart(4, '0')}.jpg`) : null;
  await context.close();
  return toEnd ? { time, end } : time;
}

log('building the page, and the page with a plain table in the view\'s place…');
const { pageServer, tableServer } = await serveViewAndTable('file-station', './views/FileStation/FileStation', plainTable());
const browser = await launchChromium();
const timings = { view: [], table: [], end: [], endRows: [] };
try {
  // One warm-up each, then alternate so that drift affects both alike.
  const viewRun = async () => {
    const { time, end } = await run(browser, pageServer.url, '.filestation__item', true);
    timings.end.push(end.ms);
    timings.endRows.push(end.rows);
    return time;
  };
  const tableRun = () => run(browser, tableServer.url, 'tr.plain-row');
  await viewRun();
  await tableRun();
  timings.end.length = 0;
  timings.endRows.length = 0;
  for (let index = 0; index < runs; index++) {
    timings.view.push(await viewRun());
    timings.table.push(await tableRun());
  }
} finally {
  await browser.close();
  await pageServer.close();
  await tableServer.close();
}

const result = {
  entries: ENTRIES,
  rows: ROWS,
  renderMs: { view: median(timings.view), table: median(timings.table), runs },
  ratio: median(timings.view) / median(timings.table),
  goal: 1.5,
  toLastEntryMs: median(timings.end),
  msPer1000Entries: (median(timings.end) / ENTRIES) * 1000,
  rowsInPageAtEnd: Math.max(...timings.endRows),
};
if (jsonOnly) {
  console.log(JSON.stringify(result, null, 2));
} else {
  console.log(
    `${ENTRIES} entries, reply to the first screen painted (median of ${runs}): view ${result.renderMs.view.toFixed(1)} ms, ` +
      `plain table ${result.renderMs.table.toFixed(1)} ms, ratio ${result.ratio.toFixed(2)}x (goal <= ${result.goal}x); ` +
      `scrolled to the last entry in ${result.toLastEntryMs.toFixed(0)} ms (${result.msPer1000Entries.toFixed(1)} ms per 1,000 entries), ` +
      `${result.rowsInPageAtEnd} rows in the page there`,
  );
}
