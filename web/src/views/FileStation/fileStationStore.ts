// The File Station view's state: what one visit shows, kept in a store so
// that a reply meets the state as it is when it arrives, not as it was when
// it was asked for. Nothing survives a visit: `enter` and `leave` start and
// end one, and a reply that belongs to an earlier visit is dropped. The
// edits, the device links and the menu are actions beside it
// (fileStationEdits.ts, fileStationLinks.ts, fileStationMenu.ts).
import { create } from 'zustand';
import type { DialogConfig } from '../../components/dialogConfig';
import { call } from '../../commands';
import { failureState, LOADING, refusal, replyState, type DeviceState } from '../../lib/deviceState';
import { errorText } from '../../lib/invoke';
import { RequestLine } from '../../lib/requestLine';
import { readFilesReply, readSharesReply, type FileEntry, type Listing } from './fileEntries';
import { ROOT_PATH } from './paths';
import { ERRORS } from './texts';

export type ClipboardMode = 'copy' | 'cut';

export interface Clipboard {
  paths: string[];
  mode: ClipboardMode;
}

export interface MenuState {
  left: number;
  top: number;
  /** The row a menu opened by keyboard hangs below (it follows the row as the layout moves). */
  from?: HTMLElement;
  /** The right-clicked row, or null for the background. */
  entry: FileEntry | null;
}

export interface RenameState {
  path: string;
  name: string;
}

export interface NewFolderState {
  open: boolean;
  name: string;
}

export interface ShareState {
  url: string;
  name: string;
}

export interface FileStationState {
  path: string;
  entries: FileEntry[];
  total: number;
  loading: boolean;
  /** A further page of the folder is being asked for. */
  loadingMore: boolean;
  /** What the latest listing came to; the count and the empty texts stand only for an answered one. */
  listState: DeviceState<null>;
  error: string | null;
  newFolder: NewFolderState;
  renaming: RenameState | null;
  selection: string[];
  clipboard: Clipboard | null;
  menu: MenuState | null;
  share: ShareState | null;
  properties: FileEntry | null;
}

/** Asks the user; resolves true to go on. */
export type Confirm = (config: DialogConfig) => Promise<boolean>;

export const CLOSED_NEW_FOLDER: NewFolderState = { open: false, name: '' };

const INITIAL: FileStationState = {
  path: ROOT_PATH,
  entries: [],
  total: 0,
  loading: true,
  loadingMore: false,
  listState: LOADING,
  error: null,
  newFolder: CLOSED_NEW_FOLDER,
  renaming: null,
  selection: [],
  clipboard: null,
  menu: null,
  share: null,
  properties: null,
};

export const useFileStationStore = create<FileStationState>()(() => INITIAL);

export const { getState: get, setState: set } = useFileStationStore;

// What no render shows: the visit, the rename being sent, the pending reloads
// after a compression and where the current run of clicks began.
export const run = {
  visit: 0,
  open: false,
  renameInFlight: null as string | null,
  reloadTimers: new Set<number>(),
  clickStart: null as string | null,
};

/** Whether the visit that asked is still the one on screen. */
export function stillOn(visit: number): boolean {
  return run.open && run.visit === visit;
}

export function showError(visit: number, reason: unknown): void {
  if (stillOn(visit)) set({ error: errorText(reason) });
}

// Only the latest listing may fill the rows: a reply for a folder the user
// has already left, or for an earlier visit, is dropped. A folder comes in
// pages: the first as the device answers by default, the rest as the user
// scrolls toward the end, each appended on a line of its own that a new
// listing drops.
const listings = new RequestLine();
const pages = new RequestLine();

/** Entries asked for at once past the first page (the device's default of 200). */
export const PAGE_SIZE = 1000;

interface Range {
  offset: number;
  limit: number;
}

/** One folder's listing ("" the shared folders) and what it came to, with the view's error texts. */
async function askListing(target: string, range?: Range): Promise<{ result: Listing; state: DeviceState<null> }> {
  const atRoot = target === ROOT_PATH;
  try {
    const request = range ? { folder_path: target, ...range } : { folder_path: target };
    const reply = atRoot ? await call('file_list_shares') : await call('file_list', { request });
    const result = atRoot ? readSharesReply(reply, ERRORS.listShares) : readFilesReply(reply, ERRORS.listFiles);
    if (result.ok) return { result, state: { kind: 'answered', data: null } };
    const refused = replyState(reply);
    // A success without its list is no answer either.
    return { result, state: refused.kind === 'answered' ? refusal(undefined) : refused };
  } catch (reason) {
    const text = errorText(reason);
    return { result: { ok: false, error: atRoot ? text || ERRORS.connection : text }, state: failureState(text) };
  }
}

/** A folder's listing for a check, shown nowhere. */
export async function readListing(target: string): Promise<Listing> {
  return (await askListing(target)).result;
}

/**
 * Lists `target` into the view; answers the listing, or null when a newer one
 * replaced it. `keep` asks again for as many entries as are loaded, so that a
 * reload after an edit leaves the rows reached by scrolling in place.
 */
async function list(target: string, keep = 0): Promise<Listing | null> {
  const ticket = listings.begin();
  pages.drop();
  set({ loading: true, loadingMore: false, error: null });
  const range = target !== ROOT_PATH && keep > DEFAULT_PAGE ? { offset: 0, limit: keep } : undefined;
  const { result, state } = await askListing(target, range);
  if (!ticket.current()) return null;
  if (result.ok) {
    set({ loading: false, listState: state, entries: result.entries, total: result.total });
    return result;
  }
  const failed = { loading: false, listState: state, error: result.error };
  set(target === ROOT_PATH ? failed : { ...failed, entries: [], total: 0 });
  return result;
}

/** What the device answers a listing without a range. */
const DEFAULT_PAGE = 200;

/** Whether the device holds entries of the folder past those loaded. */
export function hasMore({ path, entries, total, loading, listState }: FileStationState = get()): boolean {
  return path !== ROOT_PATH && !loading && listState.kind === 'answered' && entries.length < total;
}

/**
 * Asks for the next page of the folder, appended to the rows; nothing while
 * one is on its way or everything is loaded. A failed page says so and
 * leaves the rows as they were.
 */
export async function loadMore(): Promise<void> {
  const state = get();
  if (!run.open || state.loadingMore || !hasMore(state)) return;
  const { path } = state;
  const offset = state.entries.length;
  set({ loadingMore: true });
  await pages.run(() => askListing(path, { offset, limit: PAGE_SIZE }), {
    answer({ result }) {
      if (!result.ok) return set({ loadingMore: false, error: result.error });
      const known = new Set(
        get()
          .entries.slice(Math.max(0, offset - PAGE_SIZE))
          .map((entry) => entry.path),
      );
      // An entry added on the device meanwhile moves later ones down a place:
      // one already shown is not shown twice.
      const fresh = result.entries.filter((entry) => !known.has(entry.path));
      // A page that brings nothing new ends the paging rather than asking again forever.
      const total = fresh.length === 0 ? get().entries.length : result.total;
      set({ loadingMore: false, entries: [...get().entries, ...fresh], total });
    },
    failure: (text) => set({ loadingMore: false, error: text }),
  });
}

/** Starts a visit: the shared folders, nothing selected, nothing held. */
export function enter(): void {
  run.visit += 1;
  run.open = true;
  run.renameInFlight = null;
  run.clickStart = null;
  set(INITIAL);
  void list(ROOT_PATH);
}

/** Ends the visit: late replies and pending reloads are dropped, the state starts over. */
export function leave(): void {
  run.open = false;
  listings.drop();
  pages.drop();
  for (const timer of run.reloadTimers) window.clearTimeout(timer);
  run.reloadTimers.clear();
  set(INITIAL);
}

export function reload(): void {
  if (run.open) void list(get().path, get().entries.length);
}

/** Lists the current folder again and answers what came, or null when nothing was listed. */
export async function reloadListing(): Promise<Listing | null> {
  return run.open ? list(get().path, get().entries.length) : null;
}

export function navigate(target: string): void {
  set({ path: target, selection: [], renaming: null, newFolder: CLOSED_NEW_FOLDER, menu: null, listState: LOADING });
  void list(target);
}

export function clearError(): void {
  set({ error: null });
}

export function toggleSelected(entryPath: string): void {
  const { selection } = get();
  set({ selection: selection.includes(entryPath) ? selection.filter((item) => item !== entryPath) : [...selection, entryPath] });
}
