// Whether anybody can see the page: the document is not hidden and the window is
// not minimised or hidden (the window says so in its WINDOW_STATE_EVENT as
// `shown`; an unfocused window behind another one is still shown). Polls of
// device state rest while the page is not shown.
import { WINDOW_STATE_EVENT } from './ambientMotion';

type Listener = (shown: boolean) => void;

let windowShown = true;
const listeners = new Set<Listener>();
let watching = false;

/** The window's `shown` in a WINDOW_STATE_EVENT; anything unreadable leaves it as it was. */
export function windowShownFrom(event: Event, before: boolean): boolean {
  const detail = (event as CustomEvent<unknown>).detail;
  if (detail === null || typeof detail !== 'object' || !('shown' in detail)) return before;
  return (detail as { shown: unknown }).shown !== false;
}

export function pageShown(): boolean {
  return windowShown && document.visibilityState !== 'hidden';
}

let reported = true;

function update() {
  const now = pageShown();
  if (now === reported) return;
  reported = now;
  listeners.forEach((listener) => listener(now));
}

/** Starts listening to the window and the document; main.tsx calls it at start, so that no report is missed. */
export function watchPageShown(): void {
  if (watching) return;
  watching = true;
  reported = pageShown();
  window.addEventListener(WINDOW_STATE_EVENT, (event) => {
    windowShown = windowShownFrom(event, windowShown);
    update();
  });
  document.addEventListener('visibilitychange', update);
}

/** Calls `listener` whenever the page becomes shown or stops being shown; answers the unsubscribe. */
export function onPageShownChange(listener: Listener): () => void {
  watchPageShown();
  listeners.add(listener);
  return () => listeners.delete(listener);
}
