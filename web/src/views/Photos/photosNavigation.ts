// Moving about the Photos view: the space, the tabs, albums, the search and a
// tile's click; and the start and end of a visit, which start every store anew.
import { clearAlbums, leaveAlbums, loadAlbums } from './albumsStore';
import { browse, resetBrowse, setBrowse } from './browseStore';
import { leaveItems, loadPage } from './itemsStore';
import { resetNotices } from './noticeStore';
import type { PhotoAlbum, PhotoFilter, PhotoSpace } from './photoModel';
import { beginVisit, endVisit } from './photosVisit';
import { clearSelection, toggleSelected, useSelectionStore } from './selectionStore';
import { leaveViewer, showItem } from './viewerStore';

function leaveAll(): void {
  leaveItems();
  leaveAlbums();
  leaveViewer();
  clearSelection();
  resetBrowse();
}

export function enterPhotos(): void {
  beginVisit();
  resetNotices();
  leaveAll();
}

export function leavePhotos(): void {
  endVisit();
  resetNotices();
  leaveAll();
}

export function switchSpace(next: PhotoSpace): void {
  if (next === browse().space) return;
  setBrowse({ space: next, currentAlbum: null, searchInput: '', searchTerm: '' });
  clearSelection();
  showItem(null);
  clearAlbums();
}

export const clearSearch = (): void => setBrowse({ searchInput: '', searchTerm: '' });
export const setFilter = (filter: PhotoFilter): void => setBrowse({ filter });
export const showTimeline = (): void => setBrowse({ view: 'timeline' });
export const showAlbums = (): void => setBrowse({ view: 'albums', currentAlbum: null });
export const closeAlbum = (): void => setBrowse({ currentAlbum: null });

export function openAlbum(album: PhotoAlbum): void {
  setBrowse({ currentAlbum: album, searchInput: '', searchTerm: '', view: 'timeline' });
}

/** The search field's text; typing leaves the open album. */
export function setSearchInput(text: string): void {
  setBrowse(browse().currentAlbum ? { currentAlbum: null, searchInput: text } : { searchInput: text });
}

export function refresh(): void {
  void loadPage(true);
  void loadAlbums();
}

export const loadMore = (): void => void loadPage(false);

/** A tile's click: the viewer, or while something is selected, the tile's check. */
export function activateTile(id: number): void {
  if (useSelectionStore.getState().selection.size === 0) showItem(id);
  else toggleSelected(id);
}
