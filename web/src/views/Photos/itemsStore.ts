// The Photos view's item list and its paging. A first page starts a new
// request on the list's line; a page (or the space's count) that a newer first
// page replaced, or that was asked for another source, is dropped, so a list
// never mixes two sources.
import { create } from 'zustand';
import { call } from '../../commands';
import { failureState, replyState, type UnansweredState } from '../../lib/deviceState';
import { errorText } from '../../lib/invoke';
import { appendTo } from './appendedList';
import { browse, sourceKey } from './browseStore';
import { setError } from './noticeStore';
import { visit } from './photosVisit';
import { checkPhotoResult, normalizePhotoItem, replyList, totalFromCount, type PhotoItem } from './photoModel';
import { clearSelection } from './selectionStore';
import { TEXTS } from './texts';

export const PAGE_SIZE = 72;

export interface ItemsState {
  items: PhotoItem[];
  loading: boolean;
  loadingMore: boolean;
  hasMore: boolean;
  /** The space's items, for the heading; null until the device has counted them (or when it refused). */
  totalCount: number | null;
  /** The last first-page load failed: the list is not known, so no empty state claims it is empty. */
  loadFailed: boolean;
  /** What the last first page came to when it was not answered (refused with its code, failed, the session ended), else null. */
  loadState: UnansweredState | null;
}

const INITIAL: ItemsState = { items: [], loading: true, loadingMore: false, hasMore: false, totalCount: null, loadFailed: false, loadState: null };

export const useItemsStore = create<ItemsState>()(() => INITIAL);
const { setState: set } = useItemsStore;

export function leaveItems(): void {
  visit().pages.drop();
  set(INITIAL);
}

/** A first page of the current source, or (first false) the page after the last one shown. */
export async function loadPage(first: boolean): Promise<void> {
  const key = sourceKey();
  const lines = visit();
  if (first) lines.firstPage = lines.pages.begin();
  const ticket = lines.firstPage;
  const current = () => ticket.current() && key === sourceKey();
  if (first) {
    set({ loading: true, loadFailed: false, loadState: null });
    setError(null);
    lines.nextOffset = 0;
    clearSelection();
  } else {
    set({ loadingMore: true });
  }
  const offset = first ? 0 : lines.nextOffset;
  const { searchTerm: term, currentAlbum, space } = browse();
  const shared = space === 'shared';
  let refused: UnansweredState | null = null;
  try {
    const reply = term
      ? await call('photo_search', { request: { keyword: term, offset, limit: PAGE_SIZE, shared } })
      : await call('photo_list', { request: { offset, limit: PAGE_SIZE, shared, album_id: currentAlbum?.id ?? null } });
    if (!current()) return;
    const state = replyState(reply);
    if (state.kind !== 'answered') refused = state;
    checkPhotoResult(reply, term ? TEXTS.labels.search : TEXTS.labels.load);
    const page = replyList(reply).map(normalizePhotoItem);
    lines.nextOffset = offset + page.length;
    set((now) => ({ items: first ? page : appendTo(now.items, page), hasMore: page.length === PAGE_SIZE }));
    // The heading counts the space's items: an album's or a search's page leaves that count alone.
    if (first && currentAlbum === null && !term) {
      const count = await call('photo_count', { shared });
      if (!current()) return;
      set({ totalCount: totalFromCount(count, page.length) });
    }
  } catch (reason) {
    if (!current()) return;
    const text = errorText(reason);
    const state = refused ?? failureState(text);
    // An ended session is no missing photo service: the notice in the list names it, with its one action.
    setError(state.kind !== 'loading' && state.sessionEnded ? null : text);
    if (first) set({ items: [], loadFailed: true, loadState: state });
  }
  set({ loading: false, loadingMore: false });
}

export function setRating(id: number, rating: number): void {
  set((now) => ({ items: now.items.map((entry) => (entry.id === id ? { ...entry, rating } : entry)) }));
}

/** Takes items off the list (deleted, or removed from the album shown). */
export function removeItems(ids: Iterable<number>, fromTotal = false): void {
  const gone = new Set(ids);
  set((now) => ({
    items: now.items.filter((item) => !gone.has(item.id)),
    totalCount: fromTotal && now.totalCount !== null ? Math.max(0, now.totalCount - gone.size) : now.totalCount,
  }));
}
