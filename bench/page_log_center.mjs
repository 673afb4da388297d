#!/usr/bin/env node
// Log Center benchmark, in chromium: a device log of 100,008 lines (and, to show what
// depends on the log's size, one of 1,008), answered as `nas_get_logs` answers it
// (SYSLOG "list": `limit` lines from `offset`, newest first, the whole log's `total`
// and level counts beside them). Measured:
//   - the System Logs tab's first page, from the device's reply to the first frame
//     painted with its rows, against the same page showing a plain table of the same
//     reply in the view's place (fed by the same command);
//   - a move to the oldest page (the click to the frame with the log's last line);
//   - one page step at the newest end (Older, from the second page to the third) and
//     one at the oldest end (Newer, from the second-last page to the one before), each
//     the second step of its end, a full page replacing a full page, which should cost
//     the same;
//   - the rows in the page at the oldest end, and the script heap after walking 50
//     pages against the heap at the first page (both after a collection).
//
// Run inside a network namespace: tools/netns.sh node bench/page_log_center.mjs
// Options: --runs N (default 11), --json (machine-readable output only).
import { benchOptions, installPaintTimer, invokeModule, launchChromium, median, openView, serveViewAndTable } from './lib/page_bench.mjs';

const { runs, jsonOnly, log } = benchOptions(11);
const LINES = 100_008;
const SMALL = 1_008;
const PAGE = 200;
const WALK = 50;

// Runs in the page before its script: the device's log of `lines` lines, each page made
// when it is asked for (the same work for every offset), and the connections list. The
// first `nas_get_logs` waits until the benchmark releases it (`__release`).
function installBench({ lines }) {
  window.__TARVELO_EXPOSE_STORES__ = true;
  const levels = ['info', 'info', 'info', 'warn', 'err'];
  const count = (level) => {
    const whole = Math.floor(lines / levels.length) * levels.filter((name) => name === level).length;
    let rest = 0;
    for (let index = lines - (lines % levels.length); index < lines; index++) if (levels[index % levels.length] === level) rest++;
    return whole + rest;
  };
  const totals = { errorCount: count('err'), infoCount: count('info'), warnCount: count('warn') };
  const line = (index) => {
    const seconds = 1_800_000_000 - index * 7;
    const date = new Date(seconds * 1000).toISOString();
    return {
      descr: `Line ${index + 1}: User [admin] logged in from [127.0.0.1] via [DSM].`,
      level: levels[index % levels.length],
      logtype: 'System',
      orginalLogType: 'system',
      time: `${date.slice(0, 10).replaceAll('-', '/')} ${date.slice(11, 19)}`,
      who: index % 3 ? 'admin' : 'SYSTEM',
    };
  };
  let release = null;
  let held = new Promise((resolve) => (release = resolve));
  window.__asked = 0;
  window.__TARVELO_INTERNALS__ = {
    invoke: async (cmd, args) => {
      if (cmd === 'nas_get_connections') {
        const items = [{ descr: 'DiskStation Manager', from: '127.0.0.1', pid: 1, time: '2026/12/15 09:12:44', type: 'HTTP/HTTPS', who: 'admin' }];
        return { success: true, data: { items, systime: 'Tue Dec 15 09:20:00 2026\n', total: items.length } };
      }
      if (cmd !== 'nas_get_logs') return { success: true, data: {} };
      window.__asked += 1;
      if (held) {
        await held;
        held = null;
      }
      // The core's defaults: offset 0, limit 100.
      const offset = Number(args?.offset ?? 0);
      const limit = Number(args?.limit ?? 100);
      const items = [];
      for (let index = offset; index < Math.min(lines, offset + limit); index++) items.push(line(index));
      // The bridge hands the page parsed JSON: a copy of its own.
      return JSON.parse(JSON.stringify({ success: true, data: { ...totals, items, total: lines } }));
    },
  };
  window.__release = () => release();
  // The first row's event text, and the rows of the table.
  window.__firstEvent = () => document.querySelector('.log-center__row .log-center__cell-event')?.textContent ?? '';
  window.__lastEvent = () => [...document.querySelectorAll('.log-center__row .log-center__cell-event')].at(-1)?.textContent ?? '';
  window.__rows = () => document.querySelectorAll('.log-center__row').length;
  window.__pagerButton = (name) => [...document.querySelectorAll('.log-center__pager button')].find((button) => button.textContent.trim() === name);
}

// The baseline: a plain table of the log's first page as the reply gives it.
function plainTable() {
  return `import { useEffect, useState } from 'react';
import { invoke } from ${JSON.stringify(invokeModule)};

export default function PlainTable() {
  const [rows, setRows] = useState<any[]>([]);
  useEffect(() => {
    invoke<any>('nas_get_logs', { offset: 0, limit: ${PAGE}, logtype: '' }).then((reply) => setRows(reply.data.items));
  }, []);
  return (
    <table>
      <tbody>
        {rows.map((row, index) => (
          <tr key={index} className="plain-row">
            <td>{row.level}</td>
            <td>{row.time}</td>
            <td>{row.who}</td>
            <td>{row.descr}</td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}
`;
}

async function openPage(browser, url, lines) {
  const { context, page } = await openView(browser, url, '/app/logs', [
    [installPaintTimer, undefined],
    [installBench, { lines }],
  ]);
  await page.waitForFunction(() => window.__asked > 0);
  return { context, page };
}

// The milliseconds from a click on the pager's `name` to the frame painted once the
// page's first (or, for `last`, last) row reads `text`.
function step(page, name, text, last = false) {
  return page.evaluate(
    ([button, wanted, atEnd]) =>
      window.__timeTo(
        () => (atEnd ? window.__lastEvent() : window.__firstEvent()).startsWith(wanted),
        () => window.__pagerButton(button).click(),
      ),
    [name, text, last],
  );
}

async function heapAfterCollection(session) {
  await session.send('HeapProfiler.collectGarbage');
  await session.send('HeapProfiler.collectGarbage');
  return (await session.send('Runtime.getHeapUsage')).usedSize;
}

async function viewRun(browser, url, lines, walk = false) {
  const { context, page } = await openPage(browser, url, lines);
  // The tab can be chosen while the load waits: the reply then draws the first page.
  await page.getByRole('tab', { name: 'System Logs' }).click();
  const first = await page.evaluate(
    (rows) => window.__timeTo(() => window.__rows() >= rows, () => window.__release()),
    Math.min(PAGE, lines),
  );
  const lastLine = `Line ${lines}:`;
  await step(page, 'Older', `Line ${PAGE + 1}:`);
  const older = await step(page, 'Older', `Line ${2 * PAGE + 1}:`);
  const oldest = await step(page, 'Oldest', lastLine, true);
  const rowsAtOldest = await page.evaluate(() => window.__rows());
  const nodesAtOldest = await page.evaluate(() => document.querySelectorAll('*').length);
  // A full page replacing a full page at that end, as the step from the first page did.
  const lastStart = Math.floor((lines - 1) / PAGE) * PAGE;
  await step(page, 'Newer', `Line ${lastStart - PAGE + 1}:`);
  const atEnd = await step(page, 'Newer', `Line ${lastStart - 2 * PAGE + 1}:`);
  let heap = null;
  if (walk) {
    const session = await context.newCDPSession(page);
    await step(page, 'Newest', 'Line 1:');
    const atFirst = await heapAfterCollection(session);
    for (let index = 1; index <= WALK; index++) await step(page, 'Older', `Line ${index * PAGE + 1}:`);
    const afterWalk = await heapAfterCollection(session);
    heap = { atFirstPageMiB: atFirst / 2 ** 20, afterWalkMiB: afterWalk / 2 ** 20, growthMiB: (afterWalk - atFirst) / 2 ** 20 };
  }
  await context.close();
  return { first, older, oldest, atEnd, rowsAtOldest, nodesAtOldest, heap };
}

async function tableRun(browser, url) {
  const { context, page } = await openPage(browser, url, LINES);
  const first = await page.evaluate((rows) => window.__timeTo(() => document.querySelectorAll('tr.plain-row').length >= rows, () => window.__release()), PAGE);
  await context.close();
  return first;
}

log("building the page, and the page with a plain table in the view's place…");
const { pageServer, tableServer } = await serveViewAndTable('log-center', './views/LogCenter/LogCenter', plainTable());
const browser = await launchChromium();
const big = [];
const small = [];
const table = [];
let heap = null;
try {
  // One warm-up each, then alternate so that drift affects all alike.
  await viewRun(browser, pageServer.url, LINES);
  await tableRun(browser, tableServer.url);
  for (let index = 0; index < runs; index++) {
    const view = await viewRun(browser, pageServer.url, LINES, index === 0);
    heap ??= view.heap;
    big.push(view);
    small.push(await viewRun(browser, pageServer.url, SMALL));
    table.push(await tableRun(browser, tableServer.url));
    log(
      `run ${index + 1}: first page ${view.first.toFixed(0)} / table ${table.at(-1).toFixed(0)} ms (${SMALL} lines: ${small.at(-1).first.toFixed(0)}), ` +
        `oldest ${view.oldest.toFixed(0)} ms, a page at the newest end ${view.older.toFixed(0)} ms, at the oldest end ${view.atEnd.toFixed(0)} ms`,
    );
  }
} finally {
  await browser.close();
  await pageServer.close();
  await tableServer.close();
}

const med = (list, key) => median(list.map((entry) => entry[key]));
const pageAtEnd = med(big, 'atEnd');
const result = {
  lines: LINES,
  runs,
  firstPage: { viewMs: med(big, 'first'), tableMs: median(table), ratio: med(big, 'first') / median(table), goal: 1.5 },
  firstPageSmallLogMs: med(small, 'first'),
  firstPageBigVsSmall: med(big, 'first') / med(small, 'first'),
  toOldestMs: med(big, 'oldest'),
  pageStep: { atNewestMs: med(big, 'older'), atOldestMs: pageAtEnd, ratio: pageAtEnd / med(big, 'older'), goal: 'flat' },
  rowsAtOldest: { lines: Math.max(...big.map((entry) => entry.rowsAtOldest)), smallLog: Math.max(...small.map((entry) => entry.rowsAtOldest)) },
  elementsAtOldest: { lines: Math.max(...big.map((entry) => entry.nodesAtOldest)), smallLog: Math.max(...small.map((entry) => entry.nodesAtOldest)) },
  heapAfter50Pages: heap,
};
if (jsonOnly) {
  console.log(JSON.stringify(result, null, 2));
} else {
  const { firstPage, pageStep } = result;
  console.log(
    `${LINES} lines, System Logs' first page, reply to painted frame (median of ${runs}): view ${firstPage.viewMs.toFixed(1)} ms, ` +
      `plain table ${firstPage.tableMs.toFixed(1)} ms, ratio ${firstPage.ratio.toFixed(2)}x (goal <= 1.5x); ` +
      `the same view over ${SMALL} lines ${result.firstPageSmallLogMs.toFixed(1)} ms (${result.firstPageBigVsSmall.toFixed(2)}x)`,
  );
  console.log(
    `to the oldest page ${result.toOldestMs.toFixed(1)} ms; a page step at the newest end ${pageStep.atNewestMs.toFixed(1)} ms, ` +
      `at the oldest end ${pageStep.atOldestMs.toFixed(1)} ms (${pageStep.ratio.toFixed(2)}x, goal flat); ` +
      `rows in the page at the oldest end: ${result.rowsAtOldest.lines} (${SMALL} lines: ${result.rowsAtOldest.smallLog}), ` +
      `elements ${result.elementsAtOldest.lines} (${SMALL} lines: ${result.elementsAtOldest.smallLog})`,
  );
  if (heap)
    console.log(
      `script heap after a collection: ${heap.atFirstPageMiB.toFixed(2)} MiB at the first page, ${heap.afterWalkMiB.toFixed(2)} MiB after ${WALK} pages older (${heap.growthMiB >= 0 ? '+' : ''}${heap.growthMiB.toFixed(2)} MiB)`,
    );
}
