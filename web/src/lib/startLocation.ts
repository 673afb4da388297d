// The window opens the page at its root ("/" or "/index.html"), which no route
// matches; the catch-all route would send it to "/app" only after a first,
// throw-away render. Replacing the entry before the first render gives the
// same history and lets the layout draw in the first pass.
const START_PATHS = new Set(['/', '/index.html']);

export function startPathFor(pathname: string): string | null {
  return START_PATHS.has(pathname) ? '/app' : null;
}

export function replaceStartLocation(): void {
  const target = startPathFor(window.location.pathname);
  if (target) window.history.replaceState(window.history.state, '', target + window.location.search + window.location.hash);
}
