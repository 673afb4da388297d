// Finds the view the layout shows, by name. A view's root element is a direct
// child of the layout's content area and carries data-view="<name>". A view that
// lands without it is not found, so the route tests fail until it carries its
// marker.
import { expect } from '@playwright/test';

export const VIEW_NAMES = [
  'Dashboard',
  'File Station',
  'Photos',
  'Media',
  'Resource Monitor',
  'Users & Groups',
  'Packages',
  'Docker',
  'Log Center',
  'NAS Account',
];

function rootSelector(name) {
  if (!VIEW_NAMES.includes(name)) throw new Error(`unknown view "${name}"`);
  return `[data-view=${JSON.stringify(name)}]`;
}

function contentChildren(page, selectors) {
  return page.locator(`.app-layout__content > :is(${selectors.join(', ')})`);
}

/** The root element of the named view, when the layout shows it. */
export function viewRoot(page, name) {
  return contentChildren(page, [rootSelector(name)]);
}

/** The root elements of every view except the named ones. */
export function otherViewRoots(page, ...names) {
  const others = VIEW_NAMES.filter((candidate) => !names.includes(candidate));
  return contentChildren(page, others.map(rootSelector));
}

/** The root elements of any view at all. */
export function anyViewRoot(page) {
  return otherViewRoots(page);
}

/** Waits until the layout shows the named view and no other. */
export async function expectView(page, name) {
  await expect(viewRoot(page, name)).toHaveCount(1);
  await expect(viewRoot(page, name)).toBeVisible();
  await expect(otherViewRoots(page, name)).toHaveCount(0);
}
