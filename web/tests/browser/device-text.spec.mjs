import { expect, test } from './lib/fixtures.mjs';
import { entry, filesReply, folder, sharesReply } from './file-station-replies.mjs';

// A device's text never turns the app's own words around it: a name holding a
// right-to-left override (U+202E) stays inside its own isolate, and a file name shows
// the control itself instead of reading as another name.

const OVERRIDE = '\u202E';

/** The left edges of each character of `word` in the first text node under `selector` that holds it. */
function characterLefts(page, selector, word) {
  return page.evaluate(
    ([where, text]) => {
      const walker = document.createTreeWalker(document.querySelector(where), NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        const at = node.data.indexOf(text);
        if (at < 0) continue;
        return [...text].map((_, index) => {
          const range = document.createRange();
          range.setStart(node, at + index);
          range.setEnd(node, at + index + 1);
          return range.getBoundingClientRect().left;
        });
      }
      return null;
    },
    [selector, word],
  );
}

const increasing = (values) => values !== null && values.every((value, index) => index === 0 || value > values[index - 1]);

test.describe('Device text', () => {
  test.use({ locale: 'en-US', timezoneId: 'UTC' });

  test('a device name with U+202E leaves the footer words in their order', async ({ page, app, bridge }) => {
    await app.open('/app/files');
    await app.signIn({ login: { hostname: `Office${OVERRIDE}NAS` } });
    const connection = page.locator('.app-footer__connection-text');
    await expect(connection).toContainText('online');
    expect(increasing(await characterLefts(page, '.app-footer__connection-text', 'online'))).toBe(true);
    expect(increasing(await characterLefts(page, '.app-footer__meta', 'certificate'))).toBe(true);
  });

  test('a file name shows its direction controls and reads as the name it is', async ({ page, app, bridge }) => {
    const name = `invoice${OVERRIDE}fdp.exe`;
    bridge.answer('file_list_shares', { ok: sharesReply([folder('/docs')]) });
    bridge.answer('file_list', { ok: filesReply([entry(`/docs/${name}`, { size: 10 }), entry('/docs/plain.pdf', { size: 10 })]) });
    await app.open('/app/files');
    await app.signIn();
    await page.locator('.filestation__item', { hasText: 'docs' }).click();
    const names = page.locator('.filestation__item-name');
    await expect(names).toHaveText(['invoice⟨U+202E⟩fdp.exe', 'plain.pdf']);
    // Drawn left to right as written: ".exe" at the end, no ".pdf" made of it.
    expect(increasing(await characterLefts(page, '.filestation__item-name', 'fdp.exe'))).toBe(true);
  });
});
