// Every view at the smallest window and at a common desktop size, in both
// themes: a screenshot of each (kept with the run's test output), a contrast
// audit with axe-core, and checks that the named regions of a view never
// overlap each other or run out of their card.
import { createRequire } from 'node:module';
import path from 'node:path';
import { CONNECTIONS, MIXED_LOGS, connectionReply, logReply } from './log-center-replies.mjs';
import { SHARES, filesReply, sharesReply, VIDEO } from './file-station-replies.mjs';
import { START, systemInfo } from './dashboard-fixtures.mjs';
import { auditContrast } from './lib/contrast.mjs';
import { expect, test } from './lib/fixtures.mjs';

const require = createRequire(import.meta.url);
const AXE_SOURCE = require.resolve('axe-core/axe.min.js');
const SHOTS = process.env.TARVELO_SCREENSHOTS ?? path.join(process.env.TARVELO_TEST_OUTPUT ?? 'test-results', 'screenshots');

const SIZES = [
  { width: 960, height: 640 },
  { width: 1280, height: 800 },
];
const THEMES = ['dark', 'light'];

// Graphics that carry meaning and must stand out from their surface (3:1):
// the empty part of gauges, meters and bars. Badges and buttons carry their
// meaning in their text, which is audited as text.
const GRAPHICS = ['.gauge__track', '.gauge-card__track', '.storage-capacity__track', '.resmon__busy-track', '.storage-vol-row__track', '.vol-card__track'];

// Each view: its route, what it needs answered, the element that says it has
// loaded, groups of regions that must not overlap (siblings in a row or a
// column of the layout), values that stay on one line (cut, with a title), values
// that are shown whole (wrapping at their spaces where the box is narrow), and
// lists and tables that lie on a surface of their own, so that the layout's
// decorative lines never cross them, and rows of a list that share one grid
// (each of the named parts in the same place of every row).
const VIEWS = [
  {
    name: 'dashboard',
    route: '/app/dashboard',
    ready: '.hero-card__name',
    answers: { nas_get_system_info: { ok: systemInfo() } },
    apart: ['.storage-capacity__row', '.disk-health__row', '.info-card__row'],
    inside: [
      ['.storage-capacity__row', '.storage-capacity'],
      ['.info-card__value', '.info-card'],
    ],
    whole: ['.info-card__value'],
  },
  {
    name: 'files',
    route: '/app/files',
    ready: '.filestation__item',
    answers: { file_list_shares: { ok: sharesReply(SHARES) }, file_list: { ok: filesReply(VIDEO) } },
    apart: ['.filestation__item', '.filestation__col-name'],
    inside: [],
    surfaces: ['.filestation__list'],
  },
  {
    name: 'monitor',
    route: '/app/monitor',
    ready: '.gauge-card',
    answers: { nas_get_system_info: { ok: systemInfo() } },
    apart: ['.resmon__disk-card', '.resmon__net-card', '.resmon__net-rates', '.resmon__phys-card', '.resmon__section', '.gauge-card', '.vol-card'],
    inside: [],
    oneLine: ['.gauge-card__detail-value', '.mini-chart__title', '.mini-chart__label'],
    rows: [
      ['.resmon__net-card', ['.resmon__net-name', '.resmon__net-rx', '.resmon__net-tx']],
      ['.resmon__disk-card', ['.resmon__disk-name', '.resmon__disk-stat', '.resmon__disk-stat + .resmon__disk-stat', '.resmon__busy-track']],
    ],
  },
  {
    name: 'logs',
    route: '/app/logs',
    ready: '.log-center__table tbody tr',
    answers: { nas_get_logs: { ok: logReply(MIXED_LOGS) }, nas_get_connections: { ok: connectionReply(CONNECTIONS) } },
    apart: ['.log-center__table tbody tr'],
    inside: [],
    surfaces: ['.log-center__table'],
  },
  {
    name: 'docker',
    route: '/app/docker',
    ready: '[data-container]',
    answers: {
      docker_list: {
        ok: {
          success: true,
          data: {
            containers: [
              {
                name: 'homeassistant-with-a-long-name',
                image: 'homeassistant/home-assistant:2026.12',
                status: 'running',
                up_time: START.getTime() / 1000 - 90_000,
              },
              { name: 'db', image: 'postgres:16', status: 'exited' },
            ],
          },
        },
      },
      docker_get_resource: { ok: { success: true, data: { resources: [{ name: 'homeassistant-with-a-long-name', cpu: 2.5, memory: 1_073_741_824 }] } } },
    },
    apart: ['.docker-card'],
    inside: [['.docker-card__info', '.docker-card']],
    oneLine: ['.docker-card__name', '.docker-card__image'],
  },
  {
    name: 'account',
    route: '/app/settings',
    ready: '.nas-acc-card',
    answers: {},
    apart: ['.nas-acc-card'],
    inside: [['.nas-acc-row', '.nas-acc-card']],
  },
];

/**
 * Pairs of boxes that overlap: among `selector`'s matches, and among the
 * children of each match (the parts of one row or card).
 */
async function overlaps(page, selector) {
  return page.locator(selector).evaluateAll((matches) => {
    const groups = [matches, ...matches.map((match) => [...match.children])];
    return groups.flatMap((group) => overlapsIn(group));

    function overlapsIn(elements) {
      const boxes = elements.map((element) => ({ element, box: element.getBoundingClientRect() })).filter(({ box }) => box.width > 0 && box.height > 0);
      const found = [];
      for (let i = 0; i < boxes.length; i += 1) {
        for (let j = i + 1; j < boxes.length; j += 1) {
          const a = boxes[i].box;
          const b = boxes[j].box;
          const x = Math.min(a.right, b.right) - Math.max(a.left, b.left);
          const y = Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top);
          if (x > 1 && y > 1) found.push(`${boxes[i].element.textContent.slice(0, 30)} / ${boxes[j].element.textContent.slice(0, 30)}`);
        }
      }
      return found;
    }
  });
}

/** Elements of `selector` that stick out of their `container` ancestor. */
async function outside(page, selector, container) {
  return page.locator(selector).evaluateAll(
    (elements, containerSelector) =>
      elements
        .filter((element) => {
          const parent = element.closest(containerSelector);
          if (!parent) return false;
          const box = element.getBoundingClientRect();
          const frame = parent.getBoundingClientRect();
          return box.width > 0 && (box.left < frame.left - 1 || box.right > frame.right + 1 || box.bottom > frame.bottom + 1);
        })
        .map((element) => element.textContent.slice(0, 40)),
    container,
  );
}

/**
 * Elements of `selector` that show what is behind the view through themselves:
 * neither they nor an ancestor within the view paint a background that is at
 * least 85 % opaque.
 */
async function seeThrough(page, selector) {
  return page.locator(selector).evaluateAll((elements) =>
    elements
      .filter((element) => {
        for (let node = element; node && !node.classList.contains('app-layout__content'); node = node.parentElement) {
          const colour = getComputedStyle(node).backgroundColor.match(/rgba?\(([^)]+)\)/);
          const alpha = colour ? Number(colour[1].split(',')[3] ?? 1) : 0;
          if (alpha >= 0.85) return false;
        }
        return true;
      })
      .map((element) => element.className),
  );
}

/**
 * Rows of `selector` that differ from the first one in height, or in where one
 * of their `parts` stands within the row.
 */
async function unevenRows(page, selector, parts) {
  return page.locator(selector).evaluateAll((rows, partSelectors) => {
    const shape = (row) => {
      const frame = row.getBoundingClientRect();
      return [
        ['height', frame.height],
        ...partSelectors.flatMap((part) => {
          const box = row.querySelector(part)?.getBoundingClientRect();
          return box
            ? [
                [`${part} x`, box.left - frame.left],
                [`${part} y`, box.top - frame.top],
              ]
            : [[part, NaN]];
        }),
      ];
    };
    const [first, ...others] = rows.map(shape);
    return others.flatMap((other, index) =>
      other.flatMap(([what, value], at) =>
        Math.abs(value - first[at][1]) <= 1
          ? []
          : [`${rows[index + 1].textContent.slice(0, 20)}: ${what} ${value.toFixed(1)}, first row ${first[at][1].toFixed(1)}`],
      ),
    );
  }, parts);
}

/** Elements of `selector` laid out over more than one line. */
/** Elements whose text is wider or taller than their box: cut, not shown whole. */
async function cutShort(page, selector) {
  return page
    .locator(selector)
    .evaluateAll((elements) =>
      elements
        .filter((element) => element.scrollWidth > element.clientWidth || element.scrollHeight > element.clientHeight + 1)
        .map((element) => element.textContent.slice(0, 40)),
    );
}

async function wrapped(page, selector) {
  return page.locator(selector).evaluateAll((elements) =>
    elements
      .filter((element) => {
        const style = getComputedStyle(element);
        const line = parseFloat(style.lineHeight) || 1.2 * parseFloat(style.fontSize);
        return element.getBoundingClientRect().height > 1.5 * line;
      })
      .map((element) => element.textContent.slice(0, 40)),
  );
}

/**
 * Panels that blur what is behind them live (the compositor blurs again for
 * every frame drawn), and glass panels that do not lay the pre-blurred
 * backdrop under their glass.
 */
async function liveBlurs(page) {
  return page.evaluate(() => {
    const name = (element) => `${element.tagName}.${element.className}`.slice(0, 60);
    const blurring = [...document.querySelectorAll('body *')].filter((element) => getComputedStyle(element).backdropFilter !== 'none');
    const bare = [...document.querySelectorAll(".nav-sidebar, .card, [class$='-card'], [class*='-card ']")].filter(
      (element) => !getComputedStyle(element).backgroundImage.includes('panel-backdrop'),
    );
    return [...blurring.map((element) => `blurs: ${name(element)}`), ...bare.map((element) => `no backdrop: ${name(element)}`)];
  });
}

/**
 * A hovered glass panel, or one of its ancestors, under a transform: its fixed
 * backdrop would then be laid out in its own box and no longer match the window's.
 */
async function transformedPanels(page) {
  const panel = page.locator(".app-layout__content :is(.card, [class$='-card'], [class*='-card '])").first();
  if ((await panel.count()) === 0) return [];
  await panel.hover();
  const found = await panel.evaluate((element) => {
    const out = [];
    for (let at = element; at; at = at.parentElement) {
      if (getComputedStyle(at).transform !== 'none') out.push(`${at.tagName}.${at.className}`.slice(0, 60));
    }
    return out;
  });
  await page.mouse.move(0, 0);
  return found;
}

/** Texts cut with an ellipsis that give no way to read them whole. */
async function unreadableTruncations(page) {
  return page.evaluate(() =>
    [...document.querySelectorAll('.app-layout__content *')]
      .filter((element) => {
        if (element.children.length > 0 || !element.textContent.trim()) return false;
        const style = getComputedStyle(element);
        if (style.textOverflow !== 'ellipsis' || element.scrollWidth <= element.clientWidth + 1) return false;
        return !element.closest('[title]');
      })
      .map((element) => element.textContent.slice(0, 40)),
  );
}

/** Scrolls the view's scrolling region to its end; false when nothing scrolls. */
async function scrollToEnd(page) {
  return page.evaluate(() => {
    const scroller = [...document.querySelectorAll('.app-layout__content, .app-layout__content *')].find((element) => {
      const overflow = getComputedStyle(element).overflowY;
      return (overflow === 'auto' || overflow === 'scroll') && element.scrollHeight > element.clientHeight + 1;
    });
    if (!scroller) return false;
    scroller.scrollTop = scroller.scrollHeight;
    return true;
  });
}

async function contrastViolations(page) {
  await page.addScriptTag({ path: AXE_SOURCE });
  const axe = await page.evaluate(async () => {
    const result = await window.axe.run(document.querySelector('.app-layout'), {
      runOnly: { type: 'rule', values: ['color-contrast'] },
      resultTypes: ['violations'],
    });
    return result.violations.flatMap((violation) => violation.nodes.map((node) => `${violation.id}: ${node.target.join(' ')} (${node.any[0]?.message ?? ''})`));
  });
  return [...axe, ...(await page.evaluate(auditContrast, GRAPHICS))];
}

test.describe('views at every size, in both themes', () => {
  for (const view of VIEWS) {
    for (const theme of THEMES) {
      for (const size of SIZES) {
        test(`${view.name}, ${theme}, ${size.width}x${size.height}`, async ({ page, app, bridge }) => {
          await page.setViewportSize(size);
          await page.clock.install({ time: START });
          await page.addInitScript((value) => localStorage.setItem('tarvelo-pro-theme', value), theme);
          for (const [cmd, answer] of Object.entries(view.answers)) bridge.answer(cmd, answer);
          await app.open(view.route);
          await app.signIn();
          await expect(page.locator(view.ready).first()).toBeVisible();
          await page.evaluate(() => document.fonts.ready);

          // Gauges and bars ease to their values; wait until they are there.
          await page.waitForFunction(() =>
            document.getAnimations().every((animation) => animation.playState !== 'running' || animation.effect?.getTiming().iterations === Infinity),
          );
          const shot = `${view.name}-${theme}-${size.width}x${size.height}`;
          await page.screenshot({ path: path.join(SHOTS, `${shot}.png`) });
          // And the end of the view, where it scrolls.
          if (await scrollToEnd(page)) await page.screenshot({ path: path.join(SHOTS, `${shot}-end.png`) });

          for (const selector of view.apart) {
            expect(await overlaps(page, selector), `overlapping ${selector}`).toEqual([]);
          }
          for (const [selector, container] of view.inside) {
            expect(await outside(page, selector, container), `${selector} outside ${container}`).toEqual([]);
          }
          for (const selector of view.surfaces ?? []) {
            expect(await seeThrough(page, selector), `${selector} without a surface`).toEqual([]);
          }
          for (const [selector, parts] of view.rows ?? []) {
            expect(await unevenRows(page, selector, parts), `rows of ${selector}`).toEqual([]);
          }
          for (const selector of view.oneLine ?? []) {
            expect(await wrapped(page, selector), `${selector} over more than one line`).toEqual([]);
          }
          for (const selector of view.whole ?? []) {
            expect(await cutShort(page, selector), `${selector} cut short`).toEqual([]);
          }
          expect(await liveBlurs(page), 'panels').toEqual([]);
          expect(await unreadableTruncations(page), 'cut texts without a title').toEqual([]);
          expect(await contrastViolations(page), 'contrast').toEqual([]);
          expect(await transformedPanels(page), 'hovered panels under a transform').toEqual([]);
        });
      }
    }
  }
});
