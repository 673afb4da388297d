// The photo viewer: which item it shows, that item's details and whether the
// details pane is open. The details are asked on a line of their own, so a
// reply for an item no longer open is dropped.
import { create } from 'zustand';
import { call } from '../../commands';
import { browse, isShared } from './browseStore';
import { useItemsStore } from './itemsStore';
import { replyList, visibleItems } from './photoModel';
import { visit } from './photosVisit';

export interface ViewerState {
  viewerItemId: number | null;
  viewerDetail: unknown;
  infoOpen: boolean;
}

const INITIAL: ViewerState = { viewerItemId: null, viewerDetail: null, infoOpen: false };

export const useViewerStore = create<ViewerState>()(() => INITIAL);
const { getState: get, setState: set } = useViewerStore;

/** Opens the viewer on an item (null closes it), with the item's details once they come. */
export function showItem(id: number | null): void {
  if (id === get().viewerItemId) return;
  const { details } = visit();
  details.drop();
  set({ viewerItemId: id, viewerDetail: null, infoOpen: false });
  if (id === null) return;
  void details.run(() => call('photo_get_info', { request: { ids: [id], shared: isShared() } }), {
    answer: (reply) => set({ viewerDetail: replyList(reply)[0] ?? null }),
    failure: () => {},
  });
}

export const closeViewer = (): void => showItem(null);

export function leaveViewer(): void {
  visit().details.drop();
  set(INITIAL);
}

export const setInfoOpen = (infoOpen: boolean): void => set({ infoOpen });

/** The item `by` places on in the list as filtered; at either end the viewer stays. */
export function step(by: number): void {
  const list = visibleItems(useItemsStore.getState().items, browse().filter);
  const index = list.findIndex((item) => item.id === get().viewerItemId);
  if (index < 0) return;
  const next = list[index + by];
  if (next) showItem(next.id);
}
