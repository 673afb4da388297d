#!/usr/bin/env node
// Users & Groups benchmark, in chromium: the time from the device's reply to the first
// frame painted with what it brings, for the list of 5,000 users (answered in pages
// as `user_list` does: without a range the first 200, else `limit` from `offset`,
// with the total; both pages read every page) and for the
// permissions pane of a device with 500 shared folders, against the same page showing
// the same rows as a plain table in the view's place (fed by the same commands).
//
// Run inside a network namespace: tools/netns.sh node bench/page_users_groups.mjs
// Options: --runs N (default 11), --json (machine-readable output only).
import { benchOptions, installPaintTimer, invokeModule, launchChromium, median, serveViewAndTable } from './lib/page_bench.mjs';

const { runs, jsonOnly, log } = benchOptions(11);
const USERS = 5000;
const SHARES = 500;
const PICKED = 'user00042';

function replies() {
  const users = [{ name: 'admin', description: 'System default user', email: 'admin@example.com', expired: 'normal' }];
  for (let index = 1; index < USERS; index++) {
    const name = `user${String(index).padStart(5, '0')}`;
    users.push({ name, description: index % 3 ? `Member of team ${index % 40}` : '', email: `${name}@example.com`, expired: index % 17 ? 'normal' : 'now' });
  }
  const names = Array.from({ length: SHARES }, (_, index) => `share${String(index).padStart(3, '0')}`);
  return {
    user_list: { success: true, data: { offset: 0, total: USERS, users } },
    group_list: { success: true, data: { offset: 0, total: 3, groups: [{ name: 'administrators' }, { name: 'users' }, { name: 'http' }] } },
    group_member_list: { success: true, data: { offset: 0, total: 1, users: [{ name: 'admin' }] } },
    user_get: { success: true, data: { users: [{ name: PICKED, email: `${PICKED}@example.com`, uid: 1042, groups: ['users'] }] } },
    user_quota: { success: true, data: { user_quota: [] } },
    share_permissions_by_user: {
      success: true,
      data: {
        offset: 0,
        total: SHARES,
        shares: names.map((name, index) => ({ name, is_writable: index % 3 === 0, is_readonly: index % 3 === 1, is_deny: index % 7 === 0 })),
      },
    },
    share_list: { success: true, data: { offset: 0, total: SHARES, shares: names.map((name) => ({ name, vol_path: '/volume1' })) } },
    app_priv_list: {
      success: true,
      data: { applications: ['SYNO.Desktop', 'SYNO.SDS.DSM', 'SYNO.SDS.App.FileStation3.Instance', 'SYNO.SDS.Drive.Application'].map((app_id) => ({ app_id, name: app_id })) },
    },
    app_priv_rules_batch: { success: true, data: {} },
    user_quota_dsm: { success: true, data: { user_quota: [] } },
  };
}

// Runs in the page before its script: a bridge that answers at once, except the one
// command a measurement holds until it lets the reply through; `__measure` times the
// release to the first frame painted with `count` elements matching `selector`.
function installBench(answers) {
  window.__TARVELO_EXPOSE_STORES__ = true;
  const held = {};
  window.__hold = (cmd) => {
    let release;
    const promise = new Promise((resolve) => (release = resolve));
    held[cmd] = { promise, release, asked: false };
  };
  window.__asked = (cmd) => held[cmd]?.asked === true;
  window.__TARVELO_INTERNALS__ = {
    invoke: async (cmd, args) => {
      const hold = held[cmd];
      if (hold) {
        hold.asked = true;
        await hold.promise;
        delete held[cmd];
      }
      if (cmd === 'user_list') {
        const { offset = 0, limit = 200 } = args ?? {};
        const { users, total } = answers.user_list.data;
        return { success: true, data: { offset, total, users: users.slice(offset, offset + limit) } };
      }
      return answers[cmd] ?? { success: true, data: {} };
    },
  };
  window.__measure = (cmd, selector, count) => window.__timeToPaint(selector, count, () => held[cmd].release());
}

// The baseline: a plain table of the users (name, description, e-mail, state); a
// click on a row asks for that user's permissions and shows them as a second table.
function plainTable() {
  return `import { useEffect, useState } from 'react';
import { invoke } from ${JSON.stringify(invokeModule)};

export default function PlainTable() {
  const [users, setUsers] = useState<any[]>([]);
  const [shares, setShares] = useState<any[]>([]);
  useEffect(() => {
    (async () => {
      const all: any[] = [];
      let total = Infinity;
      while (all.length < total) {
        const reply = await invoke<any>('user_list', all.length === 0 ? {} : { offset: all.length, limit: 1000 });
        total = reply.data.total;
        if (reply.data.users.length === 0) break;
        all.push(...reply.data.users);
      }
      setUsers(all);
    })();
  }, []);
  const open = (name: string) => invoke<any>('share_permissions_by_user', { name }).then((reply) => setShares(reply.data.shares));
  return (
    <div style={{ display: 'flex', overflow: 'auto', height: '100%' }}>
      <table>
        <tbody>
          {users.map((user) => (
            <tr key={user.name} className="plain-user" data-user={user.name} onClick={() => open(user.name)}>
              <td>{user.name}</td>
              <td>{user.description}</td>
              <td>{user.email}</td>
              <td>{user.expired}</td>
            </tr>
          ))}
        </tbody>
      </table>
      <table>
        <tbody>
          {shares.map((share) => (
            <tr key={share.name} className="plain-share">
              <td>{share.name}</td>
              <td>{share.is_writable ? 'R/W' : share.is_readonly ? 'RO' : share.is_deny ? 'Deny' : '-'}</td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}
`;
}

// One run: the list, then the pane of one user. `open` gets the pane's reply asked for.
async function run(browser, url, selectors, open) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, locale: 'en-US', timezoneId: 'UTC' });
  const page = await context.newPage();
  await page.addInitScript(installPaintTimer);
  await page.addInitScript(installBench, replies());
  await page.goto(`${url}/app/dashboard`);
  await page.locator('.app-layout').waitFor();
  await page.evaluate(() => window.__hold('user_list'));
  await page.evaluate(() =>
    window.__TARVELO_STORES__.connection.setState({ activeNas: { id: 'bench', name: 'Bench', status: 'online', is_admin: true, username: 'admin' } }),
  );
  await page.evaluate(() => {
    history.pushState({}, '', '/app/users');
    dispatchEvent(new PopStateEvent('popstate'));
  });
  await page.waitForFunction(() => window.__asked('user_list'));
  const list = await page.evaluate(([selector, count]) => window.__measure('user_list', selector, count), [selectors.user, USERS]);
  await page.evaluate(() => window.__hold('share_permissions_by_user'));
  await open(page);
  await page.waitForFunction(() => window.__asked('share_permissions_by_user'));
  const pane = await page.evaluate(([selector, count]) => window.__measure('share_permissions_by_user', selector, count), [selectors.share, SHARES]);
  await context.close();
  return { list, pane };
}

log('building the page, and the page with a plain table in the view\'s place…');
const { pageServer, tableServer } = await serveViewAndTable('users-groups', './views/UsersGroups/UsersGroups', plainTable());
const browser = await launchChromium();
const timings = { view: { list: [], pane: [] }, table: { list: [], pane: [] } };
try {
  const viewRun = () =>
    run(browser, pageServer.url, { user: '.mc', share: '.ug__perm-row' }, async (page) => {
      await page.locator(`.mc[data-user="${PICKED}"]`).click();
      await page.locator('button.ug__profile-action-btn--perm', { hasText: 'View Permissions' }).click();
    });
  const tableRun = () =>
    run(browser, tableServer.url, { user: 'tr.plain-user', share: 'tr.plain-share' }, async (page) => {
      await page.locator(`tr.plain-user[data-user="${PICKED}"]`).click();
    });
  // One warm-up each, then alternate so that drift affects both alike.
  await viewRun();
  await tableRun();
  for (let index = 0; index < runs; index++) {
    const view = await viewRun();
    const table = await tableRun();
    log(`run ${index + 1}: list ${view.list.toFixed(0)} / ${table.list.toFixed(0)} ms, pane ${view.pane.toFixed(0)} / ${table.pane.toFixed(0)} ms`);
    for (const part of ['list', 'pane']) {
      timings.view[part].push(view[part]);
      timings.table[part].push(table[part]);
    }
  }
} finally {
  await browser.close();
  await pageServer.close();
  await tableServer.close();
}

const result = { users: USERS, shares: SHARES, runs, goal: 1.5 };
for (const part of ['list', 'pane']) {
  const view = median(timings.view[part]);
  const table = median(timings.table[part]);
  result[part] = { viewMs: view, tableMs: table, ratio: view / table };
}
if (jsonOnly) {
  console.log(JSON.stringify(result, null, 2));
} else {
  for (const part of ['list', 'pane']) {
    const { viewMs, tableMs, ratio } = result[part];
    console.log(
      `${part === 'list' ? `${USERS} users` : `permissions pane, ${SHARES} shares`}, reply to painted frame (median of ${runs}): ` +
        `view ${viewMs.toFixed(1)} ms, plain table ${tableMs.toFixed(1)} ms, ratio ${ratio.toFixed(2)}x (goal <= ${result.goal}x)`,
    );
  }
}
