// What keeps the Photos view's stores moving while it is shown: the visit, a
// first page whenever the source changes, the albums whenever the space does,
// the search that follows the field, the toast's time and the viewer's keys.
import { useEffect } from 'react';
import { useAlbumsStore, loadAlbums } from './albumsStore';
import { setBrowse, sourceKey, useBrowseStore } from './browseStore';
import { loadPage } from './itemsStore';
import { clearToast, useNoticeStore } from './noticeStore';
import { enterPhotos, leavePhotos } from './photosNavigation';
import { closeViewer, step, useViewerStore } from './viewerStore';

export const SEARCH_DELAY_MS = 350;
export const TOAST_MS = 3200;

export function usePhotosVisit(): void {
  useEffect(() => {
    enterPhotos();
    return leavePhotos;
  }, []);

  const source = useBrowseStore((state) => sourceKey(state));
  useEffect(() => {
    void loadPage(true);
  }, [source]);

  const space = useBrowseStore((state) => state.space);
  useEffect(() => {
    void loadAlbums();
  }, [space]);

  // Search: the term follows the field 350 ms after the last change.
  const searchInput = useBrowseStore((state) => state.searchInput);
  useEffect(() => {
    const timer = window.setTimeout(() => setBrowse({ searchTerm: searchInput.trim() }), SEARCH_DELAY_MS);
    return () => window.clearTimeout(timer);
  }, [searchInput]);

  const toast = useNoticeStore((state) => state.toast);
  useEffect(() => {
    if (toast === null) return;
    const timer = window.setTimeout(clearToast, TOAST_MS);
    return () => window.clearTimeout(timer);
  }, [toast]);

  // The viewer's keys act anywhere in the window, except while a dialog is open.
  const viewerOpen = useViewerStore((state) => state.viewerItemId !== null);
  const confirming = useNoticeStore((state) => state.confirming);
  const albumDialogOpen = useAlbumsStore((state) => state.albumPickerOpen || state.albumDialog !== null);
  const keysActive = viewerOpen && !confirming && !albumDialogOpen;
  useEffect(() => {
    if (!keysActive) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') closeViewer();
      else if (event.key === 'ArrowLeft') step(-1);
      else if (event.key === 'ArrowRight') step(1);
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [keysActive]);
}
