// What the user does with items: favourite, delete, download, share.
import { call } from '../../commands';
import { errorText } from '../../lib/invoke';
import { startDownload } from '../../stores/downloadsStore';
import { browse, isShared } from './browseStore';
import { removeItems, setRating, useItemsStore } from './itemsStore';
import { attempt, attemptConfirmed, setError, showToast, type Confirm } from './noticeStore';
import { checkPhotoResult, shareLinkFrom, type PhotoItem } from './photoModel';
import { clearSelection } from './selectionStore';
import { TEXTS } from './texts';
import { showItem, useViewerStore } from './viewerStore';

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

/** The rating flips at once and back again when the device refuses. */
export async function toggleFavorite(item: PhotoItem): Promise<void> {
  const old = item.rating;
  const rating = old > 0 ? 0 : 1;
  const forSpace = browse().space;
  const show = (value: number) => {
    if (browse().space === forSpace) setRating(item.id, value);
  };
  show(rating);
  try {
    const reply = await call('photo_set_rating', { request: { id: item.id, rating, shared: forSpace === 'shared' } });
    checkPhotoResult(reply, TEXTS.labels.favorite);
    showToast(rating === 1 ? TEXTS.toasts.favoriteOn : TEXTS.toasts.favoriteOff);
  } catch (reason) {
    show(old);
    setError(errorText(reason));
  }
}

export async function deleteItems(confirm: Confirm, ids: number[]): Promise<void> {
  if (ids.length === 0) return;
  await attemptConfirmed(
    confirm,
    {
      title: TEXTS.dialogs.deleteTitle(ids.map((id) => useItemsStore.getState().items.find((item) => item.id === id)?.filename)),
      message: TEXTS.dialogs.deleteMessage,
      variant: 'danger',
      confirmText: TEXTS.dialogs.deleteConfirm,
    },
    async () => {
      const forSpace = browse().space;
      const reply = await call('photo_delete_items', { request: { ids, shared: forSpace === 'shared' } });
      checkPhotoResult(reply, TEXTS.labels.deleteItems);
      if (browse().space === forSpace) {
        removeItems(ids, true);
        clearSelection();
        const open = useViewerStore.getState().viewerItemId;
        if (open !== null && ids.includes(open)) showItem(null);
      }
      showToast(TEXTS.toasts.deleted(ids.length));
    },
  );
}

export async function download(ids: number[]): Promise<void> {
  if (ids.length === 0) return;
  const request = { ids, shared: isShared() };
  showToast(TEXTS.toasts.download(ids.length));
  // The app saves the file (a zip of several) into the download folder; the downloads
  // panel shows its progress, its end and a failure.
  await startDownload(TEXTS.downloadLabel(ids.length), (id) => call('photo_download', { request, id }));
}

export async function share(ids: number[]): Promise<void> {
  if (ids.length === 0) return;
  const request = { ids, shared: isShared() };
  await attempt(async () => {
    const reply = await call('photo_share_link', { request });
    const link = await shareLinkFrom(reply, () => call('photo_download_url', { request }));
    await copyToClipboard(link);
    showToast(TEXTS.toasts.shared);
  }, TEXTS.shareFailed);
}
