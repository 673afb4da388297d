import { call } from '../commands';

// Every window operation names the page's own window.
const MAIN_WINDOW = { label: 'main' };

export const minimizeWindow = () => call('plugin:window|minimize', MAIN_WINDOW);
export const closeWindow = () => call('plugin:window|close', MAIN_WINDOW);
export const isWindowMaximized = () => call('plugin:window|is_maximized', MAIN_WINDOW);
export const maximizeWindow = () => call('plugin:window|maximize', MAIN_WINDOW);
export const unmaximizeWindow = () => call('plugin:window|unmaximize', MAIN_WINDOW);

/**
 * Asks the window for its real state first: the user may have maximised it
 * some other way (double click on the drag region). Answers the state the
 * window is in afterwards.
 */
export async function toggleMaximizeWindow(): Promise<boolean> {
  if (await isWindowMaximized()) {
    await unmaximizeWindow();
    return false;
  }
  await maximizeWindow();
  return true;
}

/** Opens the URL in the default browser, or in a new page when the opener refuses. */
export async function openExternalUrl(url: string): Promise<void> {
  try {
    await call('plugin:opener|open_url', { url });
  } catch {
    window.open(url, '_blank', 'noopener,noreferrer');
  }
}
