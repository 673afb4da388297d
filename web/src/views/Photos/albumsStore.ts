// The Photos view's albums of the current space, with the album picker and the
// album name dialog. The list is asked on a line of its own; a reply that a
// newer load replaced, or one for another space, is dropped.
import { create } from 'zustand';
import { call } from '../../commands';
import { failureState, replyState, type UnansweredState } from '../../lib/deviceState';
import { browse, setBrowse } from './browseStore';
import { setError } from './noticeStore';
import { visit } from './photosVisit';
import { checkPhotoResult, normalizePhotoAlbum, replyList, type PhotoAlbum } from './photoModel';
import { TEXTS } from './texts';

export const ALBUM_LIMIT = 500;

export type AlbumDialog = null | { mode: 'create' } | { mode: 'rename'; album: PhotoAlbum };

export interface AlbumsState {
  albums: PhotoAlbum[];
  albumsLoading: boolean;
  albumPickerOpen: boolean;
  albumDialog: AlbumDialog;
  albumName: string;
  /** What the last list came to when it was not answered, else null: no "No albums yet" for a list not read. */
  albumsState: UnansweredState | null;
}

const INITIAL: AlbumsState = { albums: [], albumsLoading: false, albumPickerOpen: false, albumDialog: null, albumName: '', albumsState: null };

export const useAlbumsStore = create<AlbumsState>()(() => INITIAL);
export const { getState: albumsNow, setState: setAlbums } = useAlbumsStore;

export function leaveAlbums(): void {
  visit().albums.drop();
  setAlbums(INITIAL);
}

/** Forgets the list (another space); its loads still waiting are dropped. */
export function clearAlbums(): void {
  visit().albums.drop();
  setAlbums({ albums: [] });
}

export async function loadAlbums(): Promise<void> {
  const forSpace = browse().space;
  setAlbums({ albumsLoading: true });
  let refused: UnansweredState | null = null;
  const applied = await visit().albums.run(
    async () => {
      const reply = await call('photo_list_albums', { request: { offset: 0, limit: ALBUM_LIMIT, shared: forSpace === 'shared' } });
      const state = replyState(reply);
      if (state.kind !== 'answered') refused = state;
      checkPhotoResult(reply, TEXTS.labels.albums);
      return replyList(reply).map(normalizePhotoAlbum);
    },
    {
      answer(albums) {
        if (forSpace !== browse().space) return;
        setAlbums({ albums, albumsState: null });
        // The open album's banner counts what the device now holds in it.
        const open = browse().currentAlbum;
        const fresh = open && albums.find((album) => album.id === open.id);
        if (fresh && fresh.itemCount !== open.itemCount) setBrowse({ currentAlbum: { ...open, itemCount: fresh.itemCount } });
      },
      failure(text) {
        if (forSpace !== browse().space) return;
        const state = refused ?? failureState(text);
        if (state.kind === 'loading' || !state.sessionEnded) setError(text);
        setAlbums({ albums: [], albumsState: state });
      },
    },
  );
  if (applied && forSpace === browse().space) setAlbums({ albumsLoading: false });
}

export function setAlbumPickerOpen(albumPickerOpen: boolean): void {
  // A dialog shows only its own failure.
  if (albumPickerOpen) setError(null);
  setAlbums({ albumPickerOpen });
}
export const setAlbumName = (albumName: string): void => setAlbums({ albumName });
export const closeAlbumDialog = (): void => setAlbums({ albumDialog: null });

export function openCreateDialog(): void {
  setError(null);
  setAlbums({ albumPickerOpen: false, albumName: '', albumDialog: { mode: 'create' } });
}

export function openRenameDialog(album: PhotoAlbum): void {
  setError(null);
  setAlbums({ albumName: album.name, albumDialog: { mode: 'rename', album } });
}

/** The album list without one album (deleted on the device). */
export function dropAlbum(id: number): void {
  setAlbums((now) => ({ albums: now.albums.filter((entry) => entry.id !== id) }));
}
