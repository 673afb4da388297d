// Keyboard focus as the tests read it.
import { expect } from '@playwright/test';

/** Whether focus is inside the element the selector finds. */
export const focusInside = (page, selector) => page.evaluate((root) => !!document.querySelector(root)?.contains(document.activeElement), selector);

/** Presses Tab, then Shift+Tab, `presses` times each, and checks that focus never leaves the element. */
export async function expectTabStaysInside(page, selector, presses = 14) {
  for (const key of ['Tab', 'Shift+Tab']) {
    for (let i = 0; i < presses; i += 1) {
      await page.keyboard.press(key);
      expect(await focusInside(page, selector), `${key} #${i + 1} left ${selector}`).toBe(true);
    }
  }
}
