import { useCallback, useEffect, useRef, useState } from 'react';
import { Clock, Film, Music as MusicIcon, Play, RefreshCw, Search, Settings, Star, X } from 'lucide-react';
import { call } from '../../commands';
import { DeviceStateNotice } from '../../components/DeviceStateNotice';
import { useDeviceQuery } from '../../components/useDeviceQuery';
import type { UnansweredState } from '../../lib/deviceState';
import { movieImageBase, proxyStreamUrl } from '../../lib/mediaProxy';
import { RequestLine } from '../../lib/requestLine';
import { useConnectionStore } from '../../stores/connectionStore';
import { FolderPicker } from './FolderPicker';
import {
  categoryRows,
  emptyMediaLibrary,
  featuredItem,
  filterItems,
  foundText,
  isSafeImagePath,
  recentlyAdded,
  scanNotice,
  type MediaItem,
  type MediaLibrary,
} from './libraryLogic';
import { MediaRow } from './MediaRow';
import { extensionOf, videoTitle } from './mediaNames';
import { Music } from './Music';
import { PlayerOverlay, type PlayerMode } from './PlayerOverlay';
import { scanVideoFolders } from './videoScan';
import { bugLog } from '../../lib/bugLog';
import './Media.css';

export const MEDIA_LIBRARY_KEY_PREFIX = 'tarvelos_media_library_';
export const MEDIA_NO_PROXY_NOTICE = "This video cannot play here: the app's media relay is not running. Download it from File Station to watch it.";
export const MEDIA_STORAGE_FULL_NOTICE = 'The video library could not be saved: the storage is full. It stays shown until you leave this view.';

function loadLibrary(nasId: string): MediaLibrary | null {
  try {
    const value = JSON.parse(localStorage.getItem(MEDIA_LIBRARY_KEY_PREFIX + nasId) ?? 'null') as Partial<MediaLibrary> | null;
    if (!value || typeof value !== 'object' || !Array.isArray(value.folders)) return null;
    return { folders: value.folders, items: Array.isArray(value.items) ? value.items : [], lastScan: typeof value.lastScan === 'number' ? value.lastScan : 0 };
  } catch {
    return null;
  }
}

function storeLibrary(nasId: string, library: MediaLibrary): boolean {
  try {
    localStorage.setItem(MEDIA_LIBRARY_KEY_PREFIX + nasId, JSON.stringify(library));
    return true;
  } catch {
    return false;
  }
}

// A backdrop enters a CSS url() only as a URL built from a checked picture path.
function heroBackground(item: MediaItem): string | undefined {
  if (!item.backdropUrl) return undefined;
  const path = item.backdropUrl.slice(item.backdropUrl.lastIndexOf('/'));
  if (!isSafeImagePath(path) || !/^https?:\/\/[A-Za-z0-9.:[\]/_-]+$/.test(item.backdropUrl)) return undefined;
  return `linear-gradient(to top, var(--color-bg) 0%, transparent 60%), url("${item.backdropUrl}")`;
}

const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

export default function Media() {
  const activeNasId = useConnectionStore((s) => s.activeNas?.id ?? null);
  const nasId = activeNasId ?? 'default';
  const [library, setLibrary] = useState<MediaLibrary>(emptyMediaLibrary);
  const [pickerOpen, setPickerOpen] = useState(false);
  const [scanning, setScanning] = useState(false);
  const [progress, setProgress] = useState('');
  const [found, setFound] = useState(0);
  const [search, setSearch] = useState('');
  const [tab, setTab] = useState<'video' | 'music'>('video');
  const [playing, setPlaying] = useState<{ item: MediaItem; url: string; mode: PlayerMode } | null>(null);
  const [notice, setNotice] = useState('');
  const [unread, setUnread] = useState('');
  const [failure, setFailure] = useState<UnansweredState | null>(null);
  // The scans' line: a scan goes on after the view has gone or the device changed,
  // but only the latest one of this visit and device may show its progress and outcome.
  const scans = useRef(new RequestLine());

  const port = useDeviceQuery('proxy-port', () => call('get_proxy_port'), {
    onFailure: (text) => bugLog.error('Failed to get proxy port:', text),
  });
  const proxyPort = typeof port.data === 'number' ? port.data : 0;

  useEffect(() => {
    const line = scans.current;
    return () => line.drop();
  }, []);

  useEffect(() => {
    scans.current.drop();
    const stored = loadLibrary(nasId);
    setLibrary(stored ?? emptyMediaLibrary());
    setPickerOpen(!stored || stored.folders.length === 0);
    setSearch('');
    setUnread('');
    setFailure(null);
    setScanning(false);
    setProgress('');
  }, [nasId]);

  const scan = async (folders: string[]) => {
    if (folders.length === 0) return;
    const startedFor = nasId;
    const ticket = scans.current.begin();
    setScanning(true);
    setFound(0);
    setPickerOpen(false);
    setUnread('');
    setFailure(null);
    const outcome = await scanVideoFolders(folders, {
      call,
      progress: (text) => ticket.current() && setProgress(text),
      found: (count) => ticket.current() && setFound(count),
      wait: sleep,
      // Commands reach the signed-in device: once another device is active, the rest
      // of this scan would read that one.
      stillWanted: () => (useConnectionStore.getState().activeNas?.id ?? 'default') === startedFor,
      imageBase: movieImageBase(),
      log: bugLog.error,
      previous: library.items,
    });
    if (outcome && ticket.current()) {
      setUnread(scanNotice(outcome));
      setFailure(outcome.failure);
    }
    // A scan that could list no folder at all leaves the library as it was.
    if (outcome && outcome.unread.length < folders.length) {
      const scanned = { folders, items: outcome.items, lastScan: Date.now() };
      const saved = storeLibrary(startedFor, scanned);
      if (ticket.current()) {
        setLibrary(scanned);
        setNotice(saved ? '' : MEDIA_STORAGE_FULL_NOTICE);
      }
    }
    if (ticket.current()) {
      setScanning(false);
      setProgress('');
    }
  };

  const play = (item: MediaItem) => {
    setPlaying(null);
    const extension = extensionOf(item.name);
    if (proxyPort > 0) {
      setPlaying({ item, url: proxyStreamUrl(proxyPort, item.path), mode: extension === 'ts' || extension === 'flv' ? 'mpegts' : 'native' });
      return;
    }
    // The device's own address carries the session id: it is never handed to another program.
    setNotice(MEDIA_NO_PROXY_NOTICE);
  };
  const fallBackToNative = useCallback(() => setPlaying((now) => (now ? { ...now, mode: 'native' } : now)), []);
  const closePlayer = useCallback(() => setPlaying(null), []);

  if (pickerOpen)
    return (
      <div className="media" data-view="Media">
        <FolderPicker
          kind="video"
          initial={library.folders}
          showCancel={library.items.length > 0}
          onStart={(folders) => void scan(folders)}
          onCancel={() => setPickerOpen(false)}
        />
      </div>
    );
  if (scanning)
    return (
      <div className="media" data-view="Media">
        <div className="media__scanning" data-testid="media-scanning">
          <div className="media__scanning-spinner">
            <div className="media__scanning-ring" />
          </div>
          <h2>Scanning Media Library</h2>
          <p>{progress}</p>
          {found > 0 && <p className="media__scanning-found">{foundText(found)}</p>}
        </div>
      </div>
    );

  const shown = filterItems(library.items, search);
  const featured = search === '' ? featuredItem(library.items) : undefined;
  return (
    <div className="media" data-view="Media">
      <div className="media__toolbar">
        <div className="media__tabs" role="tablist">
          <button
            type="button"
            role="tab"
            aria-selected={tab === 'video'}
            className={tab === 'video' ? 'media__tab media__tab--active' : 'media__tab'}
            onClick={() => setTab('video')}
          >
            <Film size={12} /> Video
          </button>
          <button
            type="button"
            role="tab"
            aria-selected={tab === 'music'}
            className={tab === 'music' ? 'media__tab media__tab--active' : 'media__tab'}
            onClick={() => setTab('music')}
          >
            <MusicIcon size={12} /> Music
          </button>
        </div>
        <div className="media__toolbar-spacer" />
        {tab === 'video' && (
          <>
            <div className="media__search">
              <Search size={12} />
              <input value={search} placeholder="Search movies..." aria-label="Search movies" onChange={(event) => setSearch(event.target.value)} />
              {search !== '' && (
                <button type="button" aria-label="Clear search" onClick={() => setSearch('')}>
                  <X size={12} />
                </button>
              )}
            </div>
            <button type="button" className="btn btn-ghost btn-sm" title="Rescan" onClick={() => void scan(library.folders)}>
              <RefreshCw size={14} />
            </button>
            <button type="button" className="btn btn-ghost btn-sm" title="Settings" onClick={() => setPickerOpen(true)}>
              <Settings size={14} />
            </button>
          </>
        )}
      </div>
      {notice && (
        <div className="media__notice" role="status">
          {notice}
        </div>
      )}
      {unread && tab === 'video' && (
        <div className="media__notice" role="status">
          {unread}
        </div>
      )}
      {failure && tab === 'video' && <DeviceStateNotice inline state={failure} what="the video folders" />}
      {tab === 'music' ? (
        <div className="media__content media__content--music">
          <Music />
        </div>
      ) : (
        <div className="media__content">
          {library.items.length === 0 ? (
            <div className="media__empty">
              <Film size={48} />
              <h3>No media found</h3>
              <p>Configure your media folders to get started</p>
              <button type="button" className="btn btn-primary" onClick={() => setPickerOpen(true)}>
                Setup Library
              </button>
            </div>
          ) : (
            <>
              {featured && (
                <div className="media__hero" data-testid="media-hero" style={{ backgroundImage: heroBackground(featured) }}>
                  <div className="media__hero-content">
                    <h2 className="media__hero-title">{videoTitle(featured)}</h2>
                    {featured.year && <span className="media__hero-year">{featured.year}</span>}
                    {featured.rating !== undefined && featured.rating !== 0 && (
                      <span className="media__hero-rating">
                        <Star size={11} /> {featured.rating.toFixed(1)}
                      </span>
                    )}
                    {featured.overview && (
                      <p className="media__hero-overview">{featured.overview.length > 150 ? `${featured.overview.slice(0, 150)}...` : featured.overview}</p>
                    )}
                    <button type="button" className="media__hero-play" onClick={() => play(featured)}>
                      <Play size={14} /> Play Now
                    </button>
                  </div>
                </div>
              )}
              {search === '' && <MediaRow title="Recently Added" icon={<Clock size={14} />} items={recentlyAdded(shown)} onPlay={(item) => play(item)} />}
              {categoryRows(shown).map((row) => (
                <MediaRow key={row.category} title={row.category} icon={<Film size={14} />} items={row.items} onPlay={(item) => play(item)} />
              ))}
              {shown.length === 0 && (
                <div className="media__empty">
                  <Search size={32} />
                  <p>No videos match your search</p>
                </div>
              )}
            </>
          )}
        </div>
      )}
      {playing && <PlayerOverlay item={playing.item} url={playing.url} mode={playing.mode} onFallBackToNative={fallBackToNative} onClose={closePlayer} />}
    </div>
  );
}
