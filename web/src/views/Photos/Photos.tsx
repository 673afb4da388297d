// The Photos view. Its state lives in stores beside it, split by job: where
// the user is (browseStore), the items and their paging (itemsStore), the
// albums (albumsStore), the selection (selectionStore), the viewer
// (viewerStore) and the notices (noticeStore); the actions sit in
// photosNavigation, itemActions and albumEdits, and usePhotosVisit keeps the
// lists in step with where the user is.
import { Album, Check, ChevronLeft, CircleAlert, Grid3x3, Images, LoaderCircle, Plus, RefreshCw, Search, User, Users, X } from 'lucide-react';
import { useEffect, useMemo, useRef, useState, type ReactNode, type RefObject } from 'react';
import { createPortal } from 'react-dom';
import { DeviceStateNotice } from '../../components/DeviceStateNotice';
import { useConfirmDialog } from '../../components/useConfirmDialog';
import { useConnectionStore } from '../../stores/connectionStore';
import { addToAlbum, submitAlbumDialog } from './albumEdits';
import { AlbumNameDialog, AlbumPicker } from './AlbumDialogs';
import { closeAlbumDialog, openCreateDialog, setAlbumName, setAlbumPickerOpen, useAlbumsStore } from './albumsStore';
import { AlbumsView } from './AlbumsView';
import { useBrowseStore } from './browseStore';
import { deleteItems, download, share, toggleFavorite } from './itemActions';
import { useItemsStore } from './itemsStore';
import { setError, useNoticeStore, type Confirm } from './noticeStore';
import { formatCount, visibleItemsKeeper, type PhotoFilter } from './photoModel';
import { activateTile, clearSearch, closeAlbum, loadMore, refresh, setFilter, setSearchInput, showAlbums, showTimeline, switchSpace } from './photosNavigation';
import { PhotoDeviceContext } from './PhotoThumb';
import { PhotoViewer } from './PhotoViewer';
import { SelectionBar } from './SelectionBar';
import { toggleSelected, useSelectionStore } from './selectionStore';
import { Empty, Loading } from './StateBlocks';
import { TEXTS } from './texts';
import { Timeline } from './Timeline';
import { usePhotosVisit } from './usePhotosVisit';
import { closeViewer, setInfoOpen, showItem, step, useViewerStore } from './viewerStore';
import './Photos.css';

const FILTERS: PhotoFilter[] = ['all', 'photos', 'videos'];

// The viewer, the album dialogs, the toast and the busy marker lie over the whole
// window, footer and mini player included: they are drawn into the document's body,
// outside the content area's stacking level.
const overWindow = (layer: ReactNode) => createPortal(<div className="photos-layer">{layer}</div>, document.body);

/** How far below the scroll area's edge the end of the timeline asks for the next page. */
const NEXT_PAGE_MARGIN = '200px';

/**
 * The next page loads as the end of the timeline (its "Load more" button,
 * which stays the keyboard's way) scrolls into sight: an observer watches the
 * button, so nothing runs while the user does not scroll.
 */
function useNextPageOnSight(scrollRef: RefObject<HTMLDivElement | null>, loadingMore: boolean) {
  const [button, setButton] = useState<HTMLButtonElement | null>(null);
  useEffect(() => {
    const root = scrollRef.current;
    if (!button || !root || loadingMore) return undefined;
    const observer = new IntersectionObserver(
      (seen) => {
        // Only a timeline scrolled to its end: one that fits its area, or is not
        // laid out yet, leaves the next page to the button.
        if (root.scrollTop > 0 && seen.some((entry) => entry.isIntersecting)) loadMore();
      },
      { root, rootMargin: `0px 0px ${NEXT_PAGE_MARGIN} 0px` },
    );
    observer.observe(button);
    return () => observer.disconnect();
  }, [button, scrollRef, loadingMore]);
  return setButton;
}

function TimelineView({ scrollRef }: { scrollRef: RefObject<HTMLDivElement | null> }) {
  const { items, loading, loadingMore, hasMore, loadFailed, loadState } = useItemsStore();
  const filter = useBrowseStore((state) => state.filter);
  const searchTerm = useBrowseStore((state) => state.searchTerm);
  const inAlbum = useBrowseStore((state) => state.currentAlbum !== null);
  const shared = useBrowseStore((state) => state.space === 'shared');
  const selection = useSelectionStore((state) => state.selection);
  const [visibleOf] = useState(visibleItemsKeeper);
  const visible = useMemo(() => visibleOf(items, filter), [visibleOf, items, filter]);
  const nearEnd = useNextPageOnSight(scrollRef, loadingMore);
  if (loading) return <Loading text={TEXTS.loadingLibrary} />;
  // After a failed load the list is not known to be empty: the notice says what the load came to.
  if (visible.length === 0 && loadFailed) return loadState ? <DeviceStateNotice state={loadState} what={TEXTS.library} onRetry={refresh} /> : null;
  if (visible.length === 0)
    return (
      <Empty
        icon={<Images size={44} />}
        title={searchTerm ? TEXTS.noMatching : inAlbum ? TEXTS.albumEmpty : TEXTS.noPhotos}
        line={searchTerm ? TEXTS.tryOther : TEXTS.addThrough}
      />
    );
  return (
    <>
      <Timeline
        items={visible}
        selection={selection}
        shared={shared}
        scrollRef={scrollRef}
        onActivate={activateTile}
        onOpen={showItem}
        onToggle={toggleSelected}
      />
      {hasMore && (
        <button ref={nearEnd} type="button" className="photos__load-more" disabled={loadingMore} onClick={loadMore}>
          {loadingMore ? (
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
}

/** What lies over the window: the viewer, the album picker and name dialog, the toast, the busy marker. */
function Layers({ confirm }: { confirm: Confirm }) {
  const items = useItemsStore((state) => state.items);
  const filter = useBrowseStore((state) => state.filter);
  const shared = useBrowseStore((state) => state.space === 'shared');
  const { viewerItemId, viewerDetail, infoOpen } = useViewerStore();
  const { albums, albumPickerOpen, albumDialog, albumName } = useAlbumsStore();
  const { toast, busy, error } = useNoticeStore();
  const selectedCount = useSelectionStore((state) => state.selection.size);
  const [visibleOf] = useState(visibleItemsKeeper);
  const visible = useMemo(() => visibleOf(items, filter), [visibleOf, items, filter]);
  const viewerItem = useMemo(() => (viewerItemId === null ? null : (items.find((item) => item.id === viewerItemId) ?? null)), [items, viewerItemId]);
  const viewerIndex = viewerItemId === null ? -1 : visible.findIndex((item) => item.id === viewerItemId);
  return (
    <>
      {viewerItem &&
        overWindow(
          <PhotoViewer
            item={viewerItem}
            index={viewerIndex}
            count={visible.length}
            shared={shared}
            detail={viewerDetail}
            infoOpen={infoOpen}
            onClose={closeViewer}
            onStep={step}
            onToggleInfo={() => setInfoOpen(!infoOpen)}
            onFavorite={() => void toggleFavorite(viewerItem)}
            onShare={() => void share([viewerItem.id])}
            onDownload={() => void download([viewerItem.id])}
            onDelete={() => void deleteItems(confirm, [viewerItem.id])}
            error={error}
            onDismissError={() => setError(null)}
          />,
        )}
      {albumPickerOpen &&
        overWindow(
          <AlbumPicker
            albums={albums}
            count={selectedCount}
            busy={busy}
            error={error}
            onPick={(album) => void addToAlbum(album)}
            onCreate={openCreateDialog}
            onClose={() => setAlbumPickerOpen(false)}
          />,
        )}
      {albumDialog &&
        overWindow(
          <AlbumNameDialog
            dialog={albumDialog}
            name={albumName}
            busy={busy}
            error={error}
            onName={setAlbumName}
            onSubmit={() => void submitAlbumDialog()}
            onClose={closeAlbumDialog}
          />,
        )}
      {toast &&
        overWindow(
          <div className="photos__toast" role="status">
            <Check size={16} />
            <span>{toast.text}</span>
          </div>,
        )}
      {busy &&
        overWindow(
          <div className="photos__busy" aria-label="Working">
            <LoaderCircle size={18} className="spin" />
          </div>,
        )}
    </>
  );
}

export default function Photos() {
  const { showDialog, DialogComponent } = useConfirmDialog();
  usePhotosVisit();
  const scrollRef = useRef<HTMLDivElement>(null);
  // The device whose pictures this visit shows (the layout remounts the view on a switch).
  const device = useMemo(() => {
    const nas = useConnectionStore.getState().activeNas;
    return nas ? `${nas.id}@${nas.host}:${nas.port}` : '';
  }, []);
  const { space, view, filter, currentAlbum, searchInput } = useBrowseStore();
  const totalCount = useItemsStore((state) => state.totalCount);
  const error = useNoticeStore((state) => state.error);
  const personal = space === 'personal';

  return (
    <PhotoDeviceContext.Provider value={device}>
      <div className="photos" data-view="Photos">
        <header className="photos__header">
          <span className="photos__app-icon">
            <Images size={22} />
          </span>
          <div className="photos__heading">
            <h1>{TEXTS.heading}</h1>
            <p>{currentAlbum ? currentAlbum.name : totalCount === null ? TEXTS.countUnknown : TEXTS.itemsOnNas(formatCount(totalCount))}</p>
          </div>
          <div className="photos__space-switch" role="group" aria-label={TEXTS.spaceSwitch}>
            <button type="button" className={personal ? 'active' : ''} aria-pressed={personal} onClick={() => switchSpace('personal')}>
              <User size={15} />
              {TEXTS.personal}
            </button>
            <button type="button" className={!personal ? 'active' : ''} aria-pressed={!personal} onClick={() => switchSpace('shared')}>
              <Users size={15} />
              {TEXTS.shared}
            </button>
          </div>
          <div className="photos__search">
            <Search size={15} />
            <input
              value={searchInput}
              placeholder={TEXTS.searchPlaceholder}
              aria-label={TEXTS.searchLabel}
              onChange={(event) => setSearchInput(event.target.value)}
            />
            {searchInput && (
              <button type="button" aria-label={TEXTS.clearSearch} onClick={clearSearch}>
                <X size={14} />
              </button>
            )}
          </div>
          <button type="button" className="photos__icon-button" title={TEXTS.refresh} aria-label={TEXTS.refresh} onClick={refresh}>
            <RefreshCw size={16} />
          </button>
        </header>

        <nav className="photos__nav">
          <button type="button" className={view === 'timeline' ? 'active' : ''} onClick={showTimeline}>
            <Grid3x3 size={15} />
            {TEXTS.timeline}
          </button>
          <button type="button" className={view === 'albums' ? 'active' : ''} onClick={showAlbums}>
            <Album size={15} />
            {TEXTS.albums}
          </button>
          <span className="photos__divider" />
          {view === 'timeline' &&
            FILTERS.map((option) => (
              <button key={option} type="button" className={filter === option ? 'photos__filter active' : 'photos__filter'} onClick={() => setFilter(option)}>
                {TEXTS.filters[option]}
              </button>
            ))}
          <span className="photos__spacer" />
          {view === 'albums' && personal && (
            <button type="button" className="photos__primary-small" onClick={openCreateDialog}>
              <Plus size={15} />
              {TEXTS.newAlbum}
            </button>
          )}
        </nav>

        <SelectionBar confirm={showDialog} />

        {error && (
          <div className="photos__error" role="alert">
            <CircleAlert size={16} />
            <span>{error}</span>
            <button type="button" aria-label={TEXTS.close} onClick={() => setError(null)}>
              <X size={14} />
            </button>
          </div>
        )}

        <div className="photos__content" ref={scrollRef}>
          {view === 'timeline' ? (
            <div className="photos__timeline">
              {currentAlbum && (
                <div className="photos__album-banner">
                  <button type="button" onClick={closeAlbum}>
                    <ChevronLeft size={16} />
                    {TEXTS.allPhotos}
                  </button>
                  <Album size={18} />
                  <strong>{currentAlbum.name}</strong>
                  <span>{TEXTS.items(formatCount(currentAlbum.itemCount))}</span>
                </div>
              )}
              <TimelineView scrollRef={scrollRef} />
            </div>
          ) : (
            <AlbumsView confirm={showDialog} />
          )}
        </div>

        <Layers confirm={showDialog} />
        {DialogComponent}
      </div>
    </PhotoDeviceContext.Provider>
  );
}
