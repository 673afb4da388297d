import { useEffect, useState } from 'react';
import { Bookmark, Disc3, ListMusic, Loader2, Music as MusicIcon, Play, RefreshCw, Search, User } from 'lucide-react';
import { call } from '../../commands';
import { DeviceStateNotice } from '../../components/DeviceStateNotice';
import type { UnansweredState } from '../../lib/deviceState';
import { useAudioStore, type AudioBookmark, type AudioTrack } from '../../stores/audioStore';
import { useConnectionStore } from '../../stores/connectionStore';
import { FolderPicker } from './FolderPicker';
import { albumGroups, artistGroups, filterTracks, scanNotice } from './libraryLogic';
import { scanMusicFolders } from './musicScan';
import { bugLog } from '../../lib/bugLog';

interface SongRowProps {
  track: AudioTrack;
  index: number;
  isPlaying: boolean;
  isCurrent: boolean;
  hasBookmark: boolean;
  onPlay(): void;
}

function Equalizer() {
  return (
    <span className="music__song-equalizer" aria-label="Playing">
      <span />
      <span />
      <span />
      <span />
    </span>
  );
}

export function SongRow({ track, index, isPlaying, isCurrent, hasBookmark, onPlay }: SongRowProps) {
  return (
    <div
      className={isCurrent ? 'music__song music__song--playing' : 'music__song'}
      data-testid="music-song"
      role="button"
      tabIndex={0}
      onClick={onPlay}
      onDoubleClick={onPlay}
      onKeyDown={(event) => event.key === 'Enter' && onPlay()}
    >
      <span className="music__song-num">{isCurrent && isPlaying ? <Equalizer /> : index}</span>
      <span className="music__song-title">
        {track.title}
        {hasBookmark && <Bookmark className="music__song-bookmark" size={10} aria-label="Bookmarked" />}
      </span>
      <span className="music__song-artist">{track.artist}</span>
      <span className="music__song-album">{track.album}</span>
      <span className="music__song-ext">{track.ext}</span>
    </div>
  );
}

interface GroupProps {
  name: string;
  tracks: AudioTrack[];
  currentTrackId: string | null;
  isPlaying: boolean;
  bookmarks: Record<string, AudioBookmark>;
  onPlayAll(): void;
  onPlayTrack(track: AudioTrack): void;
}

function TrackGroup({ kind, name, tracks, currentTrackId, isPlaying, bookmarks, onPlayAll, onPlayTrack }: GroupProps & { kind: 'artist' | 'album' }) {
  const [open, setOpen] = useState(false);
  return (
    <div className="music__group" data-testid="music-group">
      <div className="music__group-header" role="button" tabIndex={0} onClick={() => setOpen(!open)} onKeyDown={(e) => e.key === 'Enter' && setOpen(!open)}>
        <span className={kind === 'artist' ? 'music__group-icon' : 'music__group-icon music__group-album-icon'}>
          {kind === 'artist' ? <User size={16} /> : <Disc3 size={16} />}
        </span>
        <div className="music__group-info">
          <div className="music__group-name">{name}</div>
          <div className="music__group-count">{tracks.length} tracks</div>
        </div>
        <button
          type="button"
          className="music__group-play"
          aria-label={`Play ${name}`}
          onClick={(event) => {
            event.stopPropagation();
            onPlayAll();
          }}
        >
          <Play size={12} />
        </button>
      </div>
      {open &&
        tracks.map((track, i) => (
          <SongRow
            key={track.id}
            track={track}
            index={i + 1}
            isPlaying={isPlaying}
            isCurrent={track.id === currentTrackId}
            hasBookmark={track.id in bookmarks}
            onPlay={() => onPlayTrack(track)}
          />
        ))}
    </div>
  );
}

export const ArtistGroup = (props: GroupProps) => <TrackGroup kind="artist" {...props} />;
export const AlbumGroup = (props: GroupProps) => <TrackGroup kind="album" {...props} />;

export function Music() {
  const activeNasId = useConnectionStore((s) => s.activeNas?.id ?? null);
  const tracks = useAudioStore((s) => s.tracks);
  const folders = useAudioStore((s) => s.folders);
  const scanning = useAudioStore((s) => s.scanning);
  const scanProgress = useAudioStore((s) => s.scanProgress);
  const currentTrackId = useAudioStore((s) => s.currentTrack?.id ?? null);
  const isPlaying = useAudioStore((s) => s.isPlaying);
  const bookmarks = useAudioStore((s) => s.bookmarks);
  const musicView = useAudioStore((s) => s.musicView);
  const storageNotice = useAudioStore((s) => s.storageNotice);
  const [search, setSearch] = useState('');
  const [unread, setUnread] = useState('');
  const [failure, setFailure] = useState<UnansweredState | null>(null);
  const [pickerOpen, setPickerOpen] = useState(folders.length === 0);
  const store = useAudioStore.getState;

  useEffect(() => {
    store().loadForNas(activeNasId ?? 'default');
  }, [activeNasId, store]);

  // The picker opens by itself while no folder is chosen, and closes once some are.
  useEffect(() => {
    setPickerOpen(folders.length === 0);
  }, [folders]);

  const scan = async (chosen: string[]) => {
    const startedFor = store().nasId;
    const stillWanted = () => store().nasId === startedFor;
    store().setScanning(true, 'Starting audio scan...');
    setPickerOpen(false);
    setUnread('');
    setFailure(null);
    const outcome = await scanMusicFolders(chosen, {
      call,
      progress: (text) => stillWanted() && store().setScanning(true, text),
      stillWanted,
      log: bugLog.error,
      previous: store().tracks,
    });
    if (outcome === null || !stillWanted()) return; // another device's library is loaded now
    setUnread(scanNotice(outcome));
    setFailure(outcome.failure);
    try {
      // A scan that could list no folder at all leaves the library as it was.
      if (chosen.length === 0 || outcome.unread.length < chosen.length) store().setTracks(outcome.items, chosen);
    } finally {
      store().setScanning(false);
    }
  };

  if (scanning)
    return (
      <div className="music__setup" data-testid="music-scanning">
        <Loader2 className="animate-spin" size={28} />
        <h3>Scanning Audio Library</h3>
        <p>{scanProgress}</p>
      </div>
    );
  if (pickerOpen)
    return (
      <FolderPicker
        kind="music"
        initial={folders}
        showCancel={tracks.length > 0}
        onStart={(chosen) => void scan(chosen)}
        onCancel={() => setPickerOpen(false)}
      />
    );

  const shown = filterTracks(tracks, search);
  const groups = musicView === 'artists' ? artistGroups(shown) : musicView === 'albums' ? albumGroups(shown) : [];
  const views: [typeof musicView, string][] = [
    ['all', '♫ All'],
    ['artists', '👤 Artists'],
    ['albums', '💿 Albums'],
  ];
  const count = musicView === 'all' ? `${shown.length} tracks` : musicView === 'artists' ? `${groups.length} artists` : `${groups.length} albums`;

  return (
    <div className="music" data-testid="music">
      <div className="music__header">
        <div className="music__header-left">
          <span className="music__title">
            <MusicIcon size={14} /> Music
          </span>
          <div className="music__view-toggle">
            {views.map(([view, label]) => (
              <button
                key={view}
                type="button"
                className={musicView === view ? 'music__view-btn music__view-btn--active' : 'music__view-btn'}
                onClick={() => store().setMusicView(view)}
              >
                {label}
              </button>
            ))}
          </div>
        </div>
        <div className="music__header-left">
          <label className="music__search">
            <Search size={11} />
            <input value={search} placeholder="Search music..." onChange={(event) => setSearch(event.target.value)} />
          </label>
          <button type="button" className="btn btn-ghost btn-sm" title="Configure folders" onClick={() => setPickerOpen(true)}>
            <RefreshCw size={13} />
          </button>
        </div>
      </div>
      {storageNotice && (
        <div className="media__notice" role="status">
          {storageNotice}
        </div>
      )}
      {unread && (
        <div className="media__notice" role="status">
          {unread}
        </div>
      )}
      {failure && <DeviceStateNotice inline state={failure} what="the music folders" />}
      <div className="music__stats">
        <span>{count}</span>
        {shown.length > 0 && (
          <button type="button" className="music__play-all" onClick={() => store().playAll(shown)}>
            <Play size={10} /> Play All
          </button>
        )}
      </div>
      <div className="music__table">
        {shown.length === 0 ? (
          <div className="music__setup">
            <ListMusic size={32} style={{ opacity: 0.3 }} />
            <p>{search !== '' ? 'No tracks match your search' : 'No audio files found'}</p>
          </div>
        ) : musicView === 'all' ? (
          <>
            <div className="music__table-header">
              <span>#</span>
              <span>Title</span>
              <span>Artist</span>
              <span>Album</span>
              <span style={{ textAlign: 'right' }}>Format</span>
            </div>
            {shown.map((track, i) => (
              <SongRow
                key={track.id}
                track={track}
                index={i + 1}
                isPlaying={isPlaying}
                isCurrent={track.id === currentTrackId}
                hasBookmark={track.id in bookmarks}
                onPlay={() => store().playTrack(track, shown)}
              />
            ))}
          </>
        ) : (
          groups.map((group) => {
            const Group = musicView === 'artists' ? ArtistGroup : AlbumGroup;
            return (
              <Group
                key={group.name}
                name={group.name}
                tracks={group.tracks}
                currentTrackId={currentTrackId}
                isPlaying={isPlaying}
                bookmarks={bookmarks}
                onPlayAll={() => store().playAll(group.tracks)}
                onPlayTrack={(track) => store().playTrack(track, group.tracks)}
              />
            );
          })
        )}
      </div>
    </div>
  );
}
