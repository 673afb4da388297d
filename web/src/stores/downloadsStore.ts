import { create } from 'zustand';
import { call } from '../commands';
import type { SavedDownload } from '../commands/downloads';
import { errorText } from '../lib/invoke';

// The downloads of this run of the page: each runs in the core, which saves the file
// into the download folder and answers where it went. While any runs, the page asks
// for the bytes received twice a second; with none running it asks nothing.

export type DownloadState = 'running' | 'done' | 'failed';

export interface DownloadEntry {
  id: string;
  /** What the page asked for: a file's name, or the photos' count. */
  label: string;
  state: DownloadState;
  received: number;
  total: number | null;
  /** Where the finished file lies, under the name it got. */
  saved: SavedDownload | null;
  error: string | null;
}

interface DownloadsStore {
  downloads: DownloadEntry[];
}

export const useDownloadsStore = create<DownloadsStore>(() => ({ downloads: [] }));

export const PROGRESS_INTERVAL_MS = 500;

let counter = 0;
let polling = false;

function update(id: string, change: Partial<DownloadEntry>): void {
  useDownloadsStore.setState((state) => ({
    downloads: state.downloads.map((entry) => (entry.id === id ? { ...entry, ...change } : entry)),
  }));
}

const running = () => useDownloadsStore.getState().downloads.some((entry) => entry.state === 'running');

async function pollProgress(): Promise<void> {
  if (polling) return;
  polling = true;
  try {
    for (;;) {
      await new Promise((resolve) => setTimeout(resolve, PROGRESS_INTERVAL_MS));
      if (!running()) break;
      let progress;
      try {
        progress = await call('download_progress');
      } catch {
        continue; // the next round asks again; the download's own answer ends it
      }
      for (const item of progress) {
        const entry = useDownloadsStore.getState().downloads.find((candidate) => candidate.id === item.id);
        if (entry?.state === 'running') update(item.id, { received: item.received, total: item.total });
      }
    }
  } finally {
    polling = false;
  }
}

/**
 * Starts a download that `run` asks of the core under a fresh id, shows it at once,
 * and answers once it has ended, either way.
 */
export async function startDownload(label: string, run: (id: string) => Promise<SavedDownload>): Promise<void> {
  counter += 1;
  const id = `download-${Date.now()}-${counter}`;
  useDownloadsStore.setState((state) => ({
    downloads: [...state.downloads, { id, label, state: 'running', received: 0, total: null, saved: null, error: null }],
  }));
  void pollProgress();
  try {
    const saved = await run(id);
    update(id, { state: 'done', saved });
  } catch (reason) {
    update(id, { state: 'failed', error: errorText(reason) });
  }
}

export function dismissDownload(id: string): void {
  useDownloadsStore.setState((state) => ({ downloads: state.downloads.filter((entry) => entry.id !== id) }));
}

/** Shows the finished file in the file manager; answers the reason when it cannot. */
export async function revealDownload(entry: DownloadEntry): Promise<string | null> {
  if (!entry.saved) return null;
  try {
    await call('plugin:opener|reveal_item_in_dir', { path: entry.saved.path });
    return null;
  } catch (reason) {
    return errorText(reason);
  }
}
