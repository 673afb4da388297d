// All state and actions of the Photos view. Replies that arrive after the user
// moved on (another space, album or search; a newer load of the same list; another
// viewer item) are dropped, so a list never mixes two sources.

import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import type { DialogConfig } from '../../components/dialogConfig';
import { errorText } from '../../lib/invoke';
import { call } from '../../commands';
import {
  checkPhotoResult,
  normalizePhotoAlbum,
  normalizePhotoItem,
  replyList,
  shareLinkFrom,
  totalFromCount,
  visibleItems,
  type PhotoAlbum,
  type PhotoFilter,
  type PhotoItem,
  type PhotoSpace,
} from './photoModel';
import { TEXTS } from './texts';

export const PAGE_SIZE = 72;
export const ALBUM_LIMIT = 500;
export const SEARCH_DELAY_MS = 350;
export const TOAST_MS = 3200;

export type AlbumDialog = null | { mode: 'create' } | { mode: 'rename'; album: PhotoAlbum };

function message(reason: unknown): string {
  return errorText(reason);
}

export async function copyToClipboard(text: string): Promise<void> {
  try {
    await navigator.clipboard.writeText(text);
    return;
  } catch {
    // The web view may refuse the clipboard interface; the copy command still works.
  }
  const area = document.createElement('textarea');
  area.value = text;
  area.setAttribute('readonly', '');
  Object.assign(area.style, { position: 'fixed', top: '0', left: '0', opacity: '0', pointerEvents: 'none' });
  document.body.appendChild(area);
  area.select();
  try {
    document.execCommand('copy');
  } finally {
    area.remove();
  }
}

export function usePhotos(showDialog: (config: DialogConfig) => Promise<boolean>) {
  const [space, setSpace] = useState<PhotoSpace>('personal');
  const [view, setView] = useState<'timeline' | 'albums'>('timeline');
  const [filter, setFilter] = useState<PhotoFilter>('all');
  const [items, setItems] = useState<PhotoItem[]>([]);
  const [albums, setAlbums] = useState<PhotoAlbum[]>([]);
  const [currentAlbum, setCurrentAlbum] = useState<PhotoAlbum | null>(null);
  const [loading, setLoading] = useState(true);
  const [loadingMore, setLoadingMore] = useState(false);
  const [albumsLoading, setAlbumsLoading] = useState(false);
  const [hasMore, setHasMore] = useState(false);
  const [totalCount, setTotalCount] = useState(0);
  const [error, setError] = useState<string | null>(null);
  // The last first-page load failed: the list is not known, so no empty state claims it is empty.
  const [loadFailed, setLoadFailed] = useState(false);
  const [searchInput, setSearchInputText] = useState('');
  const [searchTerm, setSearchTerm] = useState('');
  const [selection, setSelection] = useState<Set<number>>(() => new Set());
  const [viewerItemId, setViewerItemId] = useState<number | null>(null);
  const [viewerDetail, setViewerDetail] = useState<unknown>(null);
  const [infoOpen, setInfoOpen] = useState(false);
  const [busy, setBusy] = useState(false);
  // Each toast is an object of its own, so that the same text shown again starts its time anew.
  const [shownToast, setShownToast] = useState<{ text: string } | null>(null);
  const setToast = useCallback((text: string) => setShownToast({ text }), []);
  const toast = shownToast?.text ?? null;
  const [albumPickerOpen, setAlbumPickerOpen] = useState(false);
  const [albumDialog, setAlbumDialog] = useState<AlbumDialog>(null);
  const [albumName, setAlbumName] = useState('');
  const [confirming, setConfirming] = useState(false);

  const shared = space === 'shared';
  const albumId = currentAlbum?.id ?? null;
  // What the lists show now; a reply for anything else is dropped.
  const sourceKey = `${space}|${albumId ?? ''}|${searchTerm}`;
  const sourceRef = useRef(sourceKey);
  sourceRef.current = sourceKey;
  const spaceRef = useRef(space);
  spaceRef.current = space;
  const nextOffset = useRef(0);
  const pageGeneration = useRef(0);
  const albumGeneration = useRef(0);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const loadPage = useCallback(
    async (first: boolean) => {
      const key = sourceRef.current;
      const generation = first ? ++pageGeneration.current : pageGeneration.current;
      const current = () => mounted.current && generation === pageGeneration.current && key === sourceRef.current;
      if (first) {
        setLoading(true);
        setError(null);
        setLoadFailed(false);
        nextOffset.current = 0;
        setSelection(new Set());
      } else {
        setLoadingMore(true);
      }
      const offset = first ? 0 : nextOffset.current;
      const term = searchTerm;
      try {
        const reply = term
          ? await call('photo_search', { request: { keyword: term, offset, limit: PAGE_SIZE, shared } })
          : await call('photo_list', { request: { offset, limit: PAGE_SIZE, shared, album_id: albumId } });
        if (!current()) return;
        checkPhotoResult(reply, term ? TEXTS.labels.search : TEXTS.labels.load);
        const page = replyList(reply).map(normalizePhotoItem);
        nextOffset.current = offset + page.length;
        setItems((before) => (first ? page : [...before, ...page]));
        setHasMore(page.length === PAGE_SIZE);
        // The heading counts the space's items: an album's or a search's page leaves that count alone.
        if (first && albumId === null && !term) {
          const count = await call('photo_count', { shared });
          if (!current()) return;
          setTotalCount(totalFromCount(count, page.length));
        }
      } catch (reason) {
        if (!current()) return;
        setError(message(reason));
        if (first) {
          setItems([]);
          setLoadFailed(true);
        }
      }
      setLoading(false);
      setLoadingMore(false);
    },
    [albumId, searchTerm, shared],
  );

  const loadAlbums = useCallback(async () => {
    const generation = ++albumGeneration.current;
    const forSpace = spaceRef.current;
    const current = () => mounted.current && generation === albumGeneration.current && forSpace === spaceRef.current;
    setAlbumsLoading(true);
    try {
      const reply = await call('photo_list_albums', { request: { offset: 0, limit: ALBUM_LIMIT, shared: forSpace === 'shared' } });
      if (!current()) return;
      checkPhotoResult(reply, TEXTS.labels.albums);
      setAlbums(replyList(reply).map(normalizePhotoAlbum));
    } catch (reason) {
      if (!current()) return;
      setError(message(reason));
      setAlbums([]);
    }
    setAlbumsLoading(false);
  }, []);

  // A first page whenever the source changes (and on mount).
  useEffect(() => {
    void loadPage(true);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [sourceKey]);

  useEffect(() => {
    void loadAlbums();
  }, [space, loadAlbums]);

  // Search: the term follows the field 350 ms after the last change.
  useEffect(() => {
    const timer = window.setTimeout(() => setSearchTerm(searchInput.trim()), SEARCH_DELAY_MS);
    return () => window.clearTimeout(timer);
  }, [searchInput]);

  useEffect(() => {
    if (shownToast === null) return;
    const timer = window.setTimeout(() => setShownToast(null), TOAST_MS);
    return () => window.clearTimeout(timer);
  }, [shownToast]);

  const clearSearch = useCallback(() => {
    setSearchInputText('');
    setSearchTerm('');
  }, []);

  const setSearchInput = useCallback(
    (text: string) => {
      if (currentAlbum) setCurrentAlbum(null);
      setSearchInputText(text);
    },
    [currentAlbum],
  );

  const switchSpace = useCallback(
    (next: PhotoSpace) => {
      if (next === spaceRef.current) return;
      setSpace(next);
      setCurrentAlbum(null);
      setSelection(new Set());
      clearSearch();
      setViewerItemId(null);
      setAlbums([]);
    },
    [clearSearch],
  );

  const showTimeline = useCallback(() => setView('timeline'), []);
  const showAlbums = useCallback(() => {
    setView('albums');
    setCurrentAlbum(null);
  }, []);
  const openAlbum = useCallback(
    (album: PhotoAlbum) => {
      setCurrentAlbum(album);
      clearSearch();
      setView('timeline');
    },
    [clearSearch],
  );
  const closeAlbum = useCallback(() => setCurrentAlbum(null), []);

  const refresh = useCallback(() => {
    void loadPage(true);
    void loadAlbums();
  }, [loadPage, loadAlbums]);

  const loadMore = useCallback(() => void loadPage(false), [loadPage]);

  // --- selection and viewer ---------------------------------------------------
  const visible = useMemo(() => visibleItems(items, filter), [items, filter]);
  const viewerItem = useMemo(() => (viewerItemId === null ? null : items.find((item) => item.id === viewerItemId) ?? null), [items, viewerItemId]);
  const viewerIndex = viewerItemId === null ? -1 : visible.findIndex((item) => item.id === viewerItemId);

  const toggleSelected = useCallback((id: number) => {
    setSelection((before) => {
      const next = new Set(before);
      if (!next.delete(id)) next.add(id);
      return next;
    });
  }, []);
  const clearSelection = useCallback(() => setSelection(new Set()), []);

  const selectionRef = useRef(selection);
  selectionRef.current = selection;
  const activateTile = useCallback(
    (id: number) => {
      if (selectionRef.current.size === 0) setViewerItemId(id);
      else toggleSelected(id);
    },
    [toggleSelected],
  );

  const closeViewer = useCallback(() => setViewerItemId(null), []);
  const visibleRef = useRef(visible);
  visibleRef.current = visible;
  const step = useCallback((by: number) => {
    setViewerItemId((id) => {
      const list = visibleRef.current;
      const index = list.findIndex((item) => item.id === id);
      if (index < 0) return id;
      const next = list[index + by];
      return next ? next.id : id;
    });
  }, []);

  // Details of the viewer's item; a reply for an item no longer open is dropped.
  const viewerRef = useRef(viewerItemId);
  viewerRef.current = viewerItemId;
  useEffect(() => {
    setViewerDetail(null);
    setInfoOpen(false);
    if (viewerItemId === null) return;
    const id = viewerItemId;
    const forSpace = space;
    call('photo_get_info', { request: { ids: [id], shared: forSpace === 'shared' } })
      .then((reply) => {
        if (mounted.current && viewerRef.current === id && spaceRef.current === forSpace) setViewerDetail(replyList(reply)[0] ?? null);
      })
      .catch(() => {});
  }, [viewerItemId, space]);

  const dialogOpen = confirming || albumPickerOpen || albumDialog !== null;
  // The viewer's keys act anywhere in the window, except while a dialog is open.
  useEffect(() => {
    if (viewerItemId === null || dialogOpen) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') closeViewer();
      else if (event.key === 'ArrowLeft') step(-1);
      else if (event.key === 'ArrowRight') step(1);
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [viewerItemId, dialogOpen, closeViewer, step]);

  const ask = useCallback(
    async (config: DialogConfig) => {
      setConfirming(true);
      try {
        return await showDialog(config);
      } finally {
        if (mounted.current) setConfirming(false);
      }
    },
    [showDialog],
  );

  // --- actions ----------------------------------------------------------------
  const toggleFavorite = useCallback(
    async (item: PhotoItem) => {
      const old = item.rating;
      const rating = old > 0 ? 0 : 1;
      const forSpace = spaceRef.current;
      const setRating = (value: number) => {
        if (spaceRef.current !== forSpace) return;
        setItems((before) => before.map((entry) => (entry.id === item.id ? { ...entry, rating: value } : entry)));
      };
      setRating(rating);
      try {
        const reply = await call('photo_set_rating', { request: { id: item.id, rating, shared: forSpace === 'shared' } });
        checkPhotoResult(reply, TEXTS.labels.favorite);
        setToast(rating === 1 ? TEXTS.toasts.favoriteOn : TEXTS.toasts.favoriteOff);
      } catch (reason) {
        setRating(old);
        setError(message(reason));
      }
    },
    [],
  );

  const deleteItems = useCallback(
    async (ids: number[]) => {
      if (ids.length === 0) return;
      const confirmed = await ask({
        title: TEXTS.dialogs.deleteTitle(ids.length),
        message: TEXTS.dialogs.deleteMessage,
        variant: 'danger',
        confirmText: TEXTS.dialogs.deleteConfirm,
      });
      if (!confirmed) return;
      const forSpace = spaceRef.current;
      setBusy(true);
      try {
        const reply = await call('photo_delete_items', { request: { ids, shared: forSpace === 'shared' } });
        checkPhotoResult(reply, TEXTS.labels.deleteItems);
        if (spaceRef.current === forSpace) {
          const gone = new Set(ids);
          setItems((before) => before.filter((item) => !gone.has(item.id)));
          setSelection(new Set());
          setViewerItemId((id) => (id !== null && gone.has(id) ? null : id));
          setTotalCount((count) => Math.max(0, count - ids.length));
        }
        setToast(TEXTS.toasts.deleted(ids.length));
      } catch (reason) {
        setError(message(reason));
      }
      setBusy(false);
    },
    [ask],
  );

  const removeFromAlbum = useCallback(async () => {
    const album = currentAlbum;
    const ids = [...selectionRef.current];
    if (!album || ids.length === 0 || spaceRef.current !== 'personal') return;
    const confirmed = await ask({
      title: TEXTS.dialogs.removeTitle,
      message: TEXTS.dialogs.removeMessage(ids.length, album.name),
      variant: 'warning',
      confirmText: TEXTS.dialogs.removeConfirm,
    });
    if (!confirmed) return;
    const key = sourceRef.current;
    setBusy(true);
    try {
      const reply = await call('photo_remove_from_album', { request: { album_id: album.id, item_ids: ids } });
      checkPhotoResult(reply, TEXTS.labels.removeItems);
      if (sourceRef.current === key) {
        const gone = new Set(ids);
        setItems((before) => before.filter((item) => !gone.has(item.id)));
        setSelection(new Set());
      }
      setToast(TEXTS.toasts.removed);
      void loadAlbums();
    } catch (reason) {
      setError(message(reason));
    }
    setBusy(false);
  }, [ask, currentAlbum, loadAlbums]);

  const addToAlbum = useCallback(
    async (album: PhotoAlbum) => {
      const ids = [...selectionRef.current];
      if (ids.length === 0) return;
      setBusy(true);
      try {
        const reply = await call('photo_add_to_album', { request: { album_id: album.id, item_ids: ids } });
        checkPhotoResult(reply, TEXTS.labels.addItems);
        setSelection(new Set());
        setAlbumPickerOpen(false);
        setToast(TEXTS.toasts.added(ids.length, album.name));
        void loadAlbums();
      } catch (reason) {
        setError(message(reason));
      }
      setBusy(false);
    },
    [loadAlbums],
  );

  const openCreateDialog = useCallback(() => {
    setAlbumPickerOpen(false);
    setAlbumName('');
    setAlbumDialog({ mode: 'create' });
  }, []);
  const openRenameDialog = useCallback((album: PhotoAlbum) => {
    setAlbumName(album.name);
    setAlbumDialog({ mode: 'rename', album });
  }, []);
  const closeAlbumDialog = useCallback(() => setAlbumDialog(null), []);

  const submitAlbumDialog = useCallback(async () => {
    const dialog = albumDialog;
    const name = albumName.trim();
    if (!dialog || !name || busy) return;
    setBusy(true);
    try {
      if (dialog.mode === 'create') {
        checkPhotoResult(await call('photo_create_album', { name }), TEXTS.labels.createAlbum);
      } else {
        checkPhotoResult(await call('photo_rename_album', { request: { id: dialog.album.id, name } }), TEXTS.labels.renameAlbum);
      }
      setAlbumDialog(null);
      setAlbumName('');
      setToast(dialog.mode === 'create' ? TEXTS.toasts.created : TEXTS.toasts.renamed);
      void loadAlbums();
    } catch (reason) {
      setError(message(reason));
    }
    setBusy(false);
  }, [albumDialog, albumName, busy, loadAlbums]);

  const deleteAlbum = useCallback(
    async (album: PhotoAlbum) => {
      const confirmed = await ask({
        title: TEXTS.dialogs.deleteAlbumTitle(album.name),
        message: TEXTS.dialogs.deleteAlbumMessage,
        variant: 'danger',
        confirmText: TEXTS.dialogs.deleteAlbumConfirm,
      });
      if (!confirmed) return;
      setBusy(true);
      try {
        checkPhotoResult(await call('photo_delete_album', { id: album.id }), TEXTS.labels.deleteAlbum);
        setAlbums((before) => before.filter((entry) => entry.id !== album.id));
        setToast(TEXTS.toasts.albumDeleted);
      } catch (reason) {
        setError(message(reason));
      }
      setBusy(false);
    },
    [ask],
  );

  const download = useCallback(async (ids: number[]) => {
    if (ids.length === 0) return;
    setBusy(true);
    try {
      const url = await call('photo_download_url', { request: { ids, shared: spaceRef.current === 'shared' } });
      await call('plugin:opener|open_url', { url });
      setToast(TEXTS.toasts.download(ids.length));
    } catch (reason) {
      setError(TEXTS.downloadFailed(message(reason)));
    }
    setBusy(false);
  }, []);

  const share = useCallback(async (ids: number[]) => {
    if (ids.length === 0) return;
    const request = { ids, shared: spaceRef.current === 'shared' };
    setBusy(true);
    try {
      const reply = await call('photo_share_link', { request });
      const link = await shareLinkFrom(reply, () => call('photo_download_url', { request }));
      await copyToClipboard(link);
      setToast(TEXTS.toasts.shared);
    } catch (reason) {
      setError(TEXTS.shareFailed(message(reason)));
    }
    setBusy(false);
  }, []);

  return {
    space, view, filter, items, visible, albums, currentAlbum, loading, loadingMore, albumsLoading, hasMore, totalCount,
    error, loadFailed, searchInput, searchTerm, selection, viewerItem, viewerIndex, viewerDetail, infoOpen, busy, toast,
    albumPickerOpen, albumDialog, albumName, shared,
    setFilter, setError, setSearchInput, clearSearch, switchSpace, showTimeline, showAlbums, openAlbum, closeAlbum,
    refresh, loadMore, toggleSelected, clearSelection, activateTile, closeViewer, step, setInfoOpen, toggleFavorite,
    deleteItems, removeFromAlbum, addToAlbum, setAlbumPickerOpen, openCreateDialog, openRenameDialog, closeAlbumDialog,
    setAlbumName, submitAlbumDialog, deleteAlbum, download, share,
  };
}

export type PhotosModel = ReturnType<typeof usePhotos>;
