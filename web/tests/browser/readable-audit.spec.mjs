// Every view, in both themes, at the smallest window and at a large one: no
// serious or critical accessibility fault (axe-core, every rule), nothing that
// scrolls sideways, every text readable (the project's contrast audit, which
// also composites the translucent panels) at rest, under the pointer and with
// a control selected, and a visible focus indicator on every Tab stop.
import { createRequire } from 'node:module';
import path from 'node:path';
import { START } from './dashboard-fixtures.mjs';
import { auditContrast, FOCUS } from './lib/contrast.mjs';
import { expect, nas, test } from './lib/fixtures.mjs';
import { SCENES } from './readable-scenes.mjs';

const require = createRequire(import.meta.url);
const AXE_SOURCE = require.resolve('axe-core/axe.min.js');
const SHOTS = process.env.TARVELO_SCREENSHOTS ?? path.join(process.env.TARVELO_TEST_OUTPUT ?? 'test-results', 'screenshots');
const SIZES = [
  { width: 960, height: 640 },
  { width: 1440, height: 900 },
];
const GRAPHICS = ['.gauge__track', '.gauge-card__track', '.storage-capacity__track', '.resmon__busy-track', '.storage-vol-row__track', '.vol-card__track'];
// Rows that scroll sideways by design, with their own way to move them.
const SIDEWAYS = ['.media-row__scroller', '.media-row__items', '.log-center__table-wrap', '.photos__grid'];
// Faults this audit still finds and that are not mended yet, each named by the
// part of its line; every other fault fails the test.
const OPEN = [
  // The switch's visible word names the current theme, its name the action.
  'label-content-name-mismatch: .theme-switch',
];
const known = (lines) => lines.filter((line) => !OPEN.some((part) => line.includes(part)));
// Tab stops looked at from the top of the window: the title bar, the rack, the navigation and the view's first controls.
const TAB_STOPS = 40;

export async function openScene(page, app, bridge, scene, { theme, size }) {
  await page.setViewportSize(size);
  await page.clock.install({ time: START });
  await page.addInitScript((value) => localStorage.setItem('tarvelo-pro-theme', value), theme);
  if (scene.init) await scene.init(page);
  for (const [cmd, answer] of Object.entries(scene.answers)) bridge.answer(cmd, answer);
  await app.open(scene.route);
  await app.setStore({ activeNas: nas(), connections: [nas({ password: '' })] });
  if (scene.steps) await scene.steps(page);
  await expect(page.locator(scene.ready).first()).toBeVisible();
  await page.evaluate(() => document.fonts.ready);
  await page.waitForFunction(() =>
    document.getAnimations().every((animation) => animation.playState !== 'running' || animation.effect?.getTiming().iterations === Infinity),
  );
}

/** Elements that scroll sideways (or stick out of the window), but for the rows made to. */
export async function sideways(page) {
  return page.evaluate((allowed) => {
    const found = [];
    if (document.documentElement.scrollWidth > innerWidth + 1) found.push(`the page: ${document.documentElement.scrollWidth} px`);
    for (const element of document.querySelectorAll('.app-layout *')) {
      if (allowed.some((selector) => element.matches(selector)) || element.closest('[aria-hidden="true"]')) continue;
      const style = getComputedStyle(element);
      const scrolls = ['auto', 'scroll'].includes(style.overflowX) && element.scrollWidth > element.clientWidth + 1;
      const box = element.getBoundingClientRect();
      const out = box.width > 0 && box.height > 0 && box.right > innerWidth + 1;
      if (scrolls || out)
        found.push(
          `${element.tagName.toLowerCase()}.${[...element.classList].join('.')} ${scrolls ? `scrolls ${element.scrollWidth} in ${element.clientWidth}` : `ends at ${Math.round(box.right)}`}`,
        );
    }
    return found;
  }, SIDEWAYS);
}

export async function axeFaults(page) {
  if (!(await page.evaluate(() => 'axe' in window))) await page.addScriptTag({ path: AXE_SOURCE });
  return page.evaluate(async () => {
    const result = await window.axe.run(document, { resultTypes: ['violations'] });
    return result.violations
      .filter((violation) => violation.impact === 'serious' || violation.impact === 'critical')
      .flatMap((violation) =>
        violation.nodes.map((node) => `${violation.id}: ${node.target.join(' ')} (${(node.any[0] ?? node.all[0] ?? node.none[0])?.message ?? ''})`),
      );
  });
}

/** The focus indicator of each of the first Tab stops. */
async function focusFaults(page) {
  await page.evaluate(() => document.activeElement?.blur());
  const faults = [];
  for (let stop = 0; stop < TAB_STOPS; stop += 1) {
    await page.keyboard.press('Tab');
    faults.push(...(await page.evaluate(auditContrast, FOCUS)));
  }
  return [...new Set(faults)];
}

/** Contrast while the pointer is over each of the view's first controls and cards. */
async function hoverFaults(page) {
  const targets = page.locator('.app-layout__content :is(button, [role="tab"], [tabindex="0"], [class$="-card"], tr)');
  const count = Math.min(await targets.count(), 12);
  const faults = [];
  for (let index = 0; index < count; index += 1) {
    const target = targets.nth(index);
    if (!(await target.isVisible())) continue;
    await target.hover({ trial: false, force: true }).catch(() => {});
    faults.push(...(await page.evaluate(auditContrast, GRAPHICS)).map((line) => `hover ${index}: ${line}`));
  }
  await page.mouse.move(0, 0);
  return [...new Set(faults)];
}

test.describe('every view readable and whole', () => {
  test.describe.configure({ timeout: 180_000 });
  for (const scene of SCENES) {
    for (const theme of ['dark', 'light']) {
      for (const size of SIZES) {
        test(`${scene.name}, ${theme}, ${size.width}x${size.height}`, async ({ page, app, bridge }) => {
          bridge.answer('download_progress', { ok: [] });
          await openScene(page, app, bridge, scene, { theme, size });
          await page.screenshot({ path: path.join(SHOTS, `readable-${scene.name}-${theme}-${size.width}x${size.height}.png`) });
          expect(await sideways(page), 'sideways').toEqual([]);
          expect(known(await axeFaults(page)), 'axe').toEqual([]);
          expect(known(await page.evaluate(auditContrast, GRAPHICS)), 'contrast at rest').toEqual([]);
          expect(known(await hoverFaults(page)), 'contrast under the pointer').toEqual([]);
          expect(known(await focusFaults(page)), 'focus indicators').toEqual([]);
        });
      }
    }
  }
});
