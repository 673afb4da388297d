// Changes to albums: add the selection to one, remove it from the open one,
// create, rename and delete. Each ends by reading the album list again.
import { call } from '../../commands';
import { albumsNow, dropAlbum, loadAlbums, setAlbums } from './albumsStore';
import { browse, setBrowse, sourceKey } from './browseStore';
import { removeItems } from './itemsStore';
import { attempt, attemptConfirmed, isBusy, showToast, type Confirm } from './noticeStore';
import { checkPhotoResult, type PhotoAlbum } from './photoModel';
import { clearSelection, selectedIds } from './selectionStore';
import { TEXTS } from './texts';

export async function addToAlbum(album: PhotoAlbum): Promise<void> {
  const ids = selectedIds();
  if (ids.length === 0) return;
  await attempt(async () => {
    checkPhotoResult(await call('photo_add_to_album', { request: { album_id: album.id, item_ids: ids } }), TEXTS.labels.addItems);
    clearSelection();
    setAlbums({ albumPickerOpen: false });
    showToast(TEXTS.toasts.added(ids.length, album.name));
    void loadAlbums();
  });
}

export async function removeFromAlbum(confirm: Confirm): Promise<void> {
  const { currentAlbum: album, space } = browse();
  const ids = selectedIds();
  if (!album || ids.length === 0 || space !== 'personal') return;
  await attemptConfirmed(
    confirm,
    {
      title: TEXTS.dialogs.removeTitle,
      message: TEXTS.dialogs.removeMessage(ids.length, album.name),
      variant: 'warning',
      confirmText: TEXTS.dialogs.removeConfirm,
    },
    async () => {
      const key = sourceKey();
      checkPhotoResult(await call('photo_remove_from_album', { request: { album_id: album.id, item_ids: ids } }), TEXTS.labels.removeItems);
      if (sourceKey() === key) {
        removeItems(ids);
        clearSelection();
        // The banner counts what is left at once; the album list read next confirms it.
        const open = browse().currentAlbum;
        if (open) setBrowse({ currentAlbum: { ...open, itemCount: Math.max(0, open.itemCount - ids.length) } });
      }
      showToast(TEXTS.toasts.removed);
      void loadAlbums();
    },
  );
}

export async function submitAlbumDialog(): Promise<void> {
  const { albumDialog: dialog, albumName } = albumsNow();
  const name = albumName.trim();
  if (!dialog || !name || isBusy()) return;
  await attempt(async () => {
    if (dialog.mode === 'create') {
      checkPhotoResult(await call('photo_create_album', { name }), TEXTS.labels.createAlbum);
    } else {
      checkPhotoResult(await call('photo_rename_album', { request: { id: dialog.album.id, name } }), TEXTS.labels.renameAlbum);
    }
    setAlbums({ albumDialog: null, albumName: '' });
    showToast(dialog.mode === 'create' ? TEXTS.toasts.created : TEXTS.toasts.renamed);
    void loadAlbums();
  });
}

export async function deleteAlbum(confirm: Confirm, album: PhotoAlbum): Promise<void> {
  await attemptConfirmed(
    confirm,
    {
      title: TEXTS.dialogs.deleteAlbumTitle(album.name),
      message: TEXTS.dialogs.deleteAlbumMessage,
      variant: 'danger',
      confirmText: TEXTS.dialogs.deleteAlbumConfirm,
    },
    async () => {
      checkPhotoResult(await call('photo_delete_album', { id: album.id }), TEXTS.labels.deleteAlbum);
      dropAlbum(album.id);
      showToast(TEXTS.toasts.albumDeleted);
    },
  );
}
