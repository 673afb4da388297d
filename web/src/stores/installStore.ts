// The package installation the user started, kept by the page rather than by
// Packages: it runs for minutes, and its outcome must reach the user wherever
// they are when it ends.
import { create } from 'zustand';

/** How an installation ended: the words to show, with any reply or text beneath them preformatted. */
export type InstallOutcome = { kind: 'installed'; message: string } | { kind: 'failed'; title: string; lead: string; detail: string | null };

export interface Installation {
  /** The package's identifier. */
  id: string;
  name: string;
}

interface InstallState {
  running: Installation | null;
  ended: (Installation & { outcome: InstallOutcome }) | null;
  /** Counts the installations that succeeded, so that a view shown then lists packages afresh. */
  installedCount: number;
  /**
   * Runs one installation (its command and the reading of its reply) while
   * the page shows it; resolves once it ended and its outcome is shown.
   * Nothing starts while another runs.
   */
  install: (what: Installation, run: () => Promise<InstallOutcome>) => Promise<void>;
  dismiss: () => void;
}

export const useInstallStore = create<InstallState>()((set, get) => ({
  running: null,
  ended: null,
  installedCount: 0,

  install: async (what, run) => {
    if (get().running) return;
    set({ running: what, ended: null });
    const outcome = await run();
    set((state) => ({
      running: null,
      ended: { ...what, outcome },
      installedCount: state.installedCount + (outcome.kind === 'installed' ? 1 : 0),
    }));
  },

  dismiss: () => set({ ended: null }),
}));
