import { useConnectionStore } from '../stores/connectionStore';

// Browser tests drive the layout's states through the stores. The seam opens
// only when the test harness sets the flag before the page's script runs; a
// normal start never exposes anything.
declare global {
  interface Window {
    __TARVELO_EXPOSE_STORES__?: boolean;
    __TARVELO_STORES__?: { connection: typeof useConnectionStore };
  }
}

export function exposeStoresForTests(): void {
  if (window.__TARVELO_EXPOSE_STORES__ === true) {
    window.__TARVELO_STORES__ = { connection: useConnectionStore };
  }
}
