import { Album, Pencil, Plus, Trash2 } from 'lucide-react';
import { DeviceStateNotice } from '../../components/DeviceStateNotice';
import { deleteAlbum } from './albumEdits';
import { loadAlbums, openCreateDialog, openRenameDialog, useAlbumsStore } from './albumsStore';
import { useBrowseStore } from './browseStore';
import type { Confirm } from './noticeStore';
import { formatCount, type PhotoAlbum } from './photoModel';
import { openAlbum } from './photosNavigation';
import { PhotoThumb } from './PhotoThumb';
import { Empty, Loading } from './StateBlocks';
import { TEXTS } from './texts';

function AlbumCard({ album, shared, confirm }: { album: PhotoAlbum; shared: boolean; confirm: Confirm }) {
  return (
    <div className="photos__album-card">
      <button type="button" className="photos__album-cover" onClick={() => openAlbum(album)} aria-label={album.name}>
        {album.coverItemId !== undefined && album.coverCacheKey ? (
          <PhotoThumb id={album.coverItemId} cacheKey={album.coverCacheKey} shared={shared} size="m" alt={album.name} />
        ) : (
          <span className="photos__album-placeholder">
            <Album size={34} />
          </span>
        )}
      </button>
      <button type="button" className="photos__album-name" onClick={() => openAlbum(album)}>
        {album.name}
      </button>
      <span className="photos__album-count">{TEXTS.items(formatCount(album.itemCount))}</span>
      {!shared && (
        <div className="photos__album-actions">
          <button type="button" title={TEXTS.renameAlbum} aria-label={TEXTS.renameAlbum} onClick={() => openRenameDialog(album)}>
            <Pencil size={14} />
          </button>
          <button type="button" className="danger" title={TEXTS.deleteAlbum} aria-label={TEXTS.deleteAlbum} onClick={() => void deleteAlbum(confirm, album)}>
            <Trash2 size={14} />
          </button>
        </div>
      )}
    </div>
  );
}

/** The Albums tab: the space's albums as cards. */
export function AlbumsView({ confirm }: { confirm: Confirm }) {
  const albums = useAlbumsStore((state) => state.albums);
  const albumsLoading = useAlbumsStore((state) => state.albumsLoading);
  const albumsState = useAlbumsStore((state) => state.albumsState);
  const personal = useBrowseStore((state) => state.space === 'personal');
  if (albumsLoading) return <Loading text={TEXTS.loadingAlbums} />;
  if (albumsState) return <DeviceStateNotice state={albumsState} what={TEXTS.albumList} onRetry={() => void loadAlbums()} />;
  if (albums.length === 0)
    return (
      <Empty icon={<Album size={44} />} title={TEXTS.noAlbums} line={personal ? TEXTS.createHint : TEXTS.noSharedAlbums}>
        {personal && (
          <button type="button" className="photos__primary" onClick={openCreateDialog}>
            <Plus size={16} />
            {TEXTS.createAlbum}
          </button>
        )}
      </Empty>
    );
  return (
    <div className="photos__albums">
      {albums.map((album) => (
        <AlbumCard key={album.id} album={album} shared={!personal} confirm={confirm} />
      ))}
    </div>
  );
}
