import {
  Album, Check, ChevronLeft, CircleAlert, Download, FolderMinus, FolderPlus, Grid3x3, Images, LoaderCircle, Pencil, Plus,
  RefreshCw, Search, Share2, Trash2, User, Users, X,
} from 'lucide-react';
import { useMemo, useRef, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { useConfirmDialog } from '../../components/useConfirmDialog';
import { useConnectionStore } from '../../stores/connectionStore';
import { AlbumNameDialog, AlbumPicker } from './AlbumDialogs';
import { formatCount, type PhotoAlbum, type PhotoFilter } from './photoModel';
import { PhotoDeviceContext, PhotoThumb } from './PhotoThumb';
import { PhotoViewer } from './PhotoViewer';
import { TEXTS } from './texts';
import { Timeline } from './Timeline';
import { usePhotos, type PhotosModel } from './usePhotos';
import './Photos.css';

const FILTERS: PhotoFilter[] = ['all', 'photos', 'videos'];

// The viewer, the album dialogs, the toast and the busy marker lie over the whole
// window, footer and mini player included: they are drawn into the document's body,
// outside the content area's stacking level.
const overWindow = (layer: ReactNode) => createPortal(<div className="photos-layer">{layer}</div>, document.body);

function AlbumCard({ album, model }: { album: PhotoAlbum; model: PhotosModel }) {
  return (
    <div className="photos__album-card">
      <button type="button" className="photos__album-cover" onClick={() => model.openAlbum(album)} aria-label={album.name}>
        {album.coverItemId !== undefined && album.coverCacheKey ? (
          <PhotoThumb id={album.coverItemId} cacheKey={album.coverCacheKey} shared={model.shared} size="m" alt={album.name} />
        ) : (
          <span className="photos__album-placeholder">
            <Album size={34} />
          </span>
        )}
      </button>
      <button type="button" className="photos__album-name" onClick={() => model.openAlbum(album)}>
        {album.name}
      </button>
      <span className="photos__album-count">{TEXTS.items(formatCount(album.itemCount))}</span>
      {!model.shared && (
        <div className="photos__album-actions">
          <button type="button" title={TEXTS.renameAlbum} aria-label={TEXTS.renameAlbum} onClick={() => model.openRenameDialog(album)}>
            <Pencil size={14} />
          </button>
          <button type="button" className="danger" title={TEXTS.deleteAlbum} aria-label={TEXTS.deleteAlbum} onClick={() => void model.deleteAlbum(album)}>
            <Trash2 size={14} />
          </button>
        </div>
      )}
    </div>
  );
}

function Empty({ icon, title, line, children }: { icon: React.ReactNode; title: string; line: string; children?: React.ReactNode }) {
  return (
    <div className="photos__empty">
      {icon}
      <h3>{title}</h3>
      <p>{line}</p>
      {children}
    </div>
  );
}

function Loading({ text }: { text: string }) {
  return (
    <div className="photos__loading">
      <LoaderCircle size={26} className="spin" />
      <span>{text}</span>
    </div>
  );
}

export default function Photos() {
  const { showDialog, DialogComponent } = useConfirmDialog();
  const model = usePhotos(showDialog);
  const scrollRef = useRef<HTMLDivElement>(null);
  // The device whose pictures this visit shows (the layout remounts the view on a switch).
  const device = useMemo(() => {
    const nas = useConnectionStore.getState().activeNas;
    return nas ? `${nas.id}@${nas.host}:${nas.port}` : '';
  }, []);
  const { space, view, selection, currentAlbum, visible } = model;
  const selected = [...selection];
  const personal = space === 'personal';

  const timeline = () => {
    if (model.loading) return <Loading text={TEXTS.loadingLibrary} />;
    // After a failed load the banner says what is known; the list is not known to be empty.
    if (visible.length === 0 && model.loadFailed) return null;
    if (visible.length === 0)
      return (
        <Empty
          icon={<Images size={44} />}
          title={model.searchTerm ? TEXTS.noMatching : currentAlbum ? TEXTS.albumEmpty : TEXTS.noPhotos}
          line={model.searchTerm ? TEXTS.tryOther : TEXTS.addThrough}
        />
      );
    return (
      <>
        <Timeline items={visible} selection={selection} shared={model.shared} scrollRef={scrollRef} onActivate={model.activateTile} onToggle={model.toggleSelected} />
        {model.hasMore && (
          <button type="button" className="photos__load-more" disabled={model.loadingMore} onClick={model.loadMore}>
            {model.loadingMore ? (
              <>
                <LoaderCircle size={15} className="spin" />
                {TEXTS.loadingMore}
              </>
            ) : (
              TEXTS.loadMore
            )}
          </button>
        )}
      </>
    );
  };

  const albumsView = () => {
    if (model.albumsLoading) return <Loading text={TEXTS.loadingAlbums} />;
    if (model.albums.length === 0)
      return (
        <Empty icon={<Album size={44} />} title={TEXTS.noAlbums} line={personal ? TEXTS.createHint : TEXTS.noSharedAlbums}>
          {personal && (
            <button type="button" className="photos__primary" onClick={model.openCreateDialog}>
              <Plus size={16} />
              {TEXTS.createAlbum}
            </button>
          )}
        </Empty>
      );
    return (
      <div className="photos__albums">
        {model.albums.map((album) => (
          <AlbumCard key={album.id} album={album} model={model} />
        ))}
      </div>
    );
  };

  return (
    <PhotoDeviceContext.Provider value={device}>
      <div className="photos" data-view="Photos">
        <header className="photos__header">
          <span className="photos__app-icon">
            <Images size={22} />
          </span>
          <div className="photos__heading">
            <h1>{TEXTS.heading}</h1>
            <p>{currentAlbum ? currentAlbum.name : TEXTS.itemsOnNas(formatCount(model.totalCount))}</p>
          </div>
          <div className="photos__space-switch" role="group" aria-label={TEXTS.spaceSwitch}>
            <button type="button" className={personal ? 'active' : ''} aria-pressed={personal} onClick={() => model.switchSpace('personal')}>
              <User size={15} />
              {TEXTS.personal}
            </button>
            <button type="button" className={!personal ? 'active' : ''} aria-pressed={!personal} onClick={() => model.switchSpace('shared')}>
              <Users size={15} />
              {TEXTS.shared}
            </button>
          </div>
          <div className="photos__search">
            <Search size={15} />
            <input
              value={model.searchInput}
              placeholder={TEXTS.searchPlaceholder}
              aria-label={TEXTS.searchLabel}
              onChange={(event) => model.setSearchInput(event.target.value)}
            />
            {model.searchInput && (
              <button type="button" aria-label={TEXTS.clearSearch} onClick={model.clearSearch}>
                <X size={14} />
              </button>
            )}
          </div>
          <button type="button" className="photos__icon-button" title={TEXTS.refresh} aria-label={TEXTS.refresh} onClick={model.refresh}>
            <RefreshCw size={16} />
          </button>
        </header>

        <nav className="photos__nav">
          <button type="button" className={view === 'timeline' ? 'active' : ''} onClick={model.showTimeline}>
            <Grid3x3 size={15} />
            {TEXTS.timeline}
          </button>
          <button type="button" className={view === 'albums' ? 'active' : ''} onClick={model.showAlbums}>
            <Album size={15} />
            {TEXTS.albums}
          </button>
          <span className="photos__divider" />
          {view === 'timeline' &&
            FILTERS.map((filter) => (
              <button key={filter} type="button" className={model.filter === filter ? 'photos__filter active' : 'photos__filter'} onClick={() => model.setFilter(filter)}>
                {TEXTS.filters[filter]}
              </button>
            ))}
          <span className="photos__spacer" />
          {view === 'albums' && personal && (
            <button type="button" className="photos__primary-small" onClick={model.openCreateDialog}>
              <Plus size={15} />
              {TEXTS.newAlbum}
            </button>
          )}
        </nav>

        {selected.length > 0 && (
          <div className="photos__selection-bar">
            <button type="button" className="photos__selection-count" onClick={model.clearSelection}>
              <X size={14} />
              {TEXTS.selected(selected.length)}
            </button>
            {personal && (
              <button type="button" onClick={() => model.setAlbumPickerOpen(true)}>
                <FolderPlus size={15} />
                {TEXTS.addToAlbum}
              </button>
            )}
            {personal && currentAlbum && (
              <button type="button" onClick={() => void model.removeFromAlbum()}>
                <FolderMinus size={15} />
                {TEXTS.removeFromAlbum}
              </button>
            )}
            <button type="button" onClick={() => void model.share(selected)}>
              <Share2 size={15} />
              {TEXTS.share}
            </button>
            <button type="button" onClick={() => void model.download(selected)}>
              <Download size={15} />
              {TEXTS.download}
            </button>
            <button type="button" className="danger" onClick={() => void model.deleteItems(selected)}>
              <Trash2 size={15} />
              {TEXTS.delete}
            </button>
          </div>
        )}

        {model.error && (
          <div className="photos__error" role="alert">
            <CircleAlert size={16} />
            <span>{model.error}</span>
            <button type="button" aria-label={TEXTS.close} onClick={() => model.setError(null)}>
              <X size={14} />
            </button>
          </div>
        )}

        <div className="photos__content" ref={scrollRef}>
          {view === 'timeline' ? (
            <div className="photos__timeline">
              {currentAlbum && (
                <div className="photos__album-banner">
                  <button type="button" onClick={model.closeAlbum}>
                    <ChevronLeft size={16} />
                    {TEXTS.allPhotos}
                  </button>
                  <Album size={18} />
                  <strong>{currentAlbum.name}</strong>
                  <span>{TEXTS.items(formatCount(currentAlbum.itemCount))}</span>
                </div>
              )}
              {timeline()}
            </div>
          ) : (
            albumsView()
          )}
        </div>

        {model.viewerItem && overWindow(
          <PhotoViewer
            item={model.viewerItem}
            index={model.viewerIndex}
            count={visible.length}
            shared={model.shared}
            detail={model.viewerDetail}
            infoOpen={model.infoOpen}
            onClose={model.closeViewer}
            onStep={model.step}
            onToggleInfo={() => model.setInfoOpen(!model.infoOpen)}
            onFavorite={() => model.viewerItem && void model.toggleFavorite(model.viewerItem)}
            onShare={() => model.viewerItem && void model.share([model.viewerItem.id])}
            onDownload={() => model.viewerItem && void model.download([model.viewerItem.id])}
            onDelete={() => model.viewerItem && void model.deleteItems([model.viewerItem.id])}
          />
        )}
        {model.albumPickerOpen && overWindow(
          <AlbumPicker
            albums={model.albums}
            count={selected.length}
            busy={model.busy}
            onPick={(album) => void model.addToAlbum(album)}
            onCreate={model.openCreateDialog}
            onClose={() => model.setAlbumPickerOpen(false)}
          />
        )}
        {model.albumDialog && overWindow(
          <AlbumNameDialog
            dialog={model.albumDialog}
            name={model.albumName}
            busy={model.busy}
            onName={model.setAlbumName}
            onSubmit={() => void model.submitAlbumDialog()}
            onClose={model.closeAlbumDialog}
          />
        )}
        {model.toast && overWindow(
          <div className="photos__toast" role="status">
            <Check size={16} />
            <span>{model.toast}</span>
          </div>
        )}
        {model.busy && overWindow(
          <div className="photos__busy" aria-label="Working">
            <LoaderCircle size={18} className="spin" />
          </div>
        )}
        {DialogComponent}
      </div>
    </PhotoDeviceContext.Provider>
  );
}
