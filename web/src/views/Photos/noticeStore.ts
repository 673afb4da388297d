// What the Photos view tells the user beside its lists: the error banner, the
// toast, the busy marker and whether a confirmation is open. A notice raised by
// an action that ends after the visit is dropped.
import { create } from 'zustand';
import type { DialogConfig } from '../../components/dialogConfig';
import { errorText } from '../../lib/invoke';
import { visit } from './photosVisit';

export interface NoticeState {
  error: string | null;
  /** Each toast is an object of its own, so that the same text shown again starts its time anew. */
  toast: { text: string } | null;
  busy: boolean;
  confirming: boolean;
}

const INITIAL: NoticeState = { error: null, toast: null, busy: false, confirming: false };

export const useNoticeStore = create<NoticeState>()(() => INITIAL);
const { getState: get, setState: set } = useNoticeStore;

export const isBusy = (): boolean => get().busy;

// A notice applies while the visit that raised it is on screen.
const onScreen = (): boolean => visit().open.current();

export function resetNotices(): void {
  set(INITIAL);
}

export function setError(error: string | null): void {
  if (onScreen()) set({ error });
}

export function showToast(text: string): void {
  if (onScreen()) set({ toast: { text } });
}

export const clearToast = (): void => set({ toast: null });

/** Asks the user; resolves true to go on. */
export type Confirm = (config: DialogConfig) => Promise<boolean>;

/** A confirmation; the viewer's keys rest while it is open. */
async function ask(confirm: Confirm, config: DialogConfig): Promise<boolean> {
  set({ confirming: true });
  try {
    return await confirm(config);
  } finally {
    if (onScreen()) set({ confirming: false });
  }
}

/** Asks first; once the user goes on, runs `run` as `attempt` does. */
export async function attemptConfirmed(confirm: Confirm, config: DialogConfig, run: () => Promise<void>): Promise<void> {
  if (await ask(confirm, config)) await attempt(run);
}

/** Runs one action under the busy marker. */
export async function working(run: () => Promise<void>): Promise<void> {
  set({ busy: true });
  try {
    await run();
  } finally {
    if (onScreen()) set({ busy: false });
  }
}

/** Runs one action under the busy marker; its failure goes to the error banner, worded by `say`. */
export async function attempt(run: () => Promise<void>, say: (text: string) => string = (text) => text): Promise<void> {
  await working(async () => {
    try {
      await run();
    } catch (reason) {
      setError(say(errorText(reason)));
    }
  });
}
