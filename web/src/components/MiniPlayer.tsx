import { useEffect, useRef } from 'react';
import { Bookmark, BookmarkCheck, Music, Pause, Play, Repeat, Repeat1, Shuffle, SkipBack, SkipForward, Volume2, VolumeX, X } from 'lucide-react';
import { call } from '../commands';
import { proxyStreamUrl } from '../lib/mediaProxy';
import { useAudioStore, type AudioTrack } from '../stores/audioStore';
import { formatTime } from '../lib/format';
import { bugLog } from '../lib/bugLog';
import { errorText } from '../lib/invoke';
import { sliderValueAfter, type SliderRange } from '../lib/sliderKeys';
import './MiniPlayer.css';

const UNMUTED_VOLUME = 0.7;
const POSITION_KEYS = { step: 5, page: 30 };
const VOLUME_RANGE: SliderRange = { min: 0, max: 1, step: 0.05, page: 0.2 };

/** The slider's new value for a key it takes (the default action then stops), else null. */
function keyedValue(event: React.KeyboardEvent, value: number, range: SliderRange): number | null {
  const next = sliderValueAfter(event.key, value, range);
  if (next !== null) event.preventDefault();
  return next;
}

async function sourceOf(track: AudioTrack): Promise<string> {
  try {
    const port = await call('get_proxy_port');
    if (typeof port === 'number' && port > 0) return proxyStreamUrl(port, track.path);
  } catch {
    // no proxy: the device's own download address
  }
  return call('media_get_stream_url', { path: track.path });
}

// The page's one audio element, kept in step with the audio store.
export function MiniPlayer() {
  const currentTrack = useAudioStore((s) => s.currentTrack);
  const isPlaying = useAudioStore((s) => s.isPlaying);
  const volume = useAudioStore((s) => s.volume);
  const currentTime = useAudioStore((s) => s.currentTime);
  const duration = useAudioStore((s) => s.duration);
  const shuffled = useAudioStore((s) => s.shuffled);
  const repeatMode = useAudioStore((s) => s.repeatMode);
  const queueLength = useAudioStore((s) => s.queue.length);
  const queueIndex = useAudioStore((s) => s.queueIndex);
  const hasBookmark = useAudioStore((s) => (s.currentTrack ? s.currentTrack.id in s.bookmarks : false));
  const audio = useRef<HTMLAudioElement | null>(null);
  const errorSkip = useRef<ReturnType<typeof setTimeout> | null>(null);
  const pendingBookmark = useRef(0);
  const wasPlaying = useRef(isPlaying);
  const trackId = currentTrack?.id ?? null;

  const cancelErrorSkip = () => {
    if (errorSkip.current !== null) clearTimeout(errorSkip.current);
    errorSkip.current = null;
  };

  // A new track: its source, the volume, the bookmark once the length is known, play.
  useEffect(() => {
    cancelErrorSkip();
    const element = audio.current;
    const track = useAudioStore.getState().currentTrack;
    if (!element || !track) return;
    let current = true;
    pendingBookmark.current = useAudioStore.getState().getBookmark(track.id) ?? 0;
    sourceOf(track)
      .then((url) => {
        if (!current) return;
        element.src = url;
        element.volume = useAudioStore.getState().volume;
        if (useAudioStore.getState().isPlaying) element.play().catch((error: unknown) => bugLog.error('Autoplay error:', errorText(error)));
      })
      .catch((error: unknown) => bugLog.error('Audio playback error for:', track.name, errorText(error)));
    return () => {
      current = false;
    };
  }, [trackId]);

  useEffect(() => {
    const element = audio.current;
    if (!element || !useAudioStore.getState().currentTrack || !element.src) return;
    if (isPlaying) element.play().catch(() => {});
    else element.pause();
  }, [isPlaying]);

  useEffect(() => {
    if (audio.current) audio.current.volume = volume;
  }, [volume]);

  useEffect(() => {
    const element = audio.current;
    if (element && Math.abs(element.currentTime - currentTime) > 1.5) element.currentTime = currentTime;
  }, [currentTime]);

  // An automatic bookmark when playback pauses away from both ends.
  useEffect(() => {
    const state = useAudioStore.getState();
    if (wasPlaying.current && !isPlaying && state.currentTrack && state.duration > 0 && state.currentTime > 5 && state.currentTime < state.duration - 5)
      state.saveBookmark(state.currentTrack.id, state.currentTime);
    wasPlaying.current = isPlaying;
  }, [isPlaying]);

  useEffect(() => cancelErrorSkip, []);

  if (!currentTrack) return null;

  const store = useAudioStore.getState;
  const onLoadedMetadata = () => {
    const element = audio.current;
    if (!element) return;
    store().setDuration(element.duration);
    if (pendingBookmark.current > 0) {
      element.currentTime = pendingBookmark.current;
      pendingBookmark.current = 0;
    }
  };
  const onEnded = () => {
    const track = store().currentTrack;
    if (!track) return;
    store().clearBookmark(track.id);
    store().nextTrack();
    const after = store();
    if (after.currentTrack?.id === track.id && after.isPlaying && audio.current) {
      audio.current.currentTime = 0;
      audio.current.play().catch(() => {});
    }
  };
  const onError = () => {
    if (!audio.current?.getAttribute('src')) return;
    bugLog.error('Audio playback error for:', store().currentTrack?.name);
    cancelErrorSkip();
    errorSkip.current = setTimeout(() => {
      errorSkip.current = null;
      store().nextTrack();
    }, 500);
  };
  const seekTo = (event: React.MouseEvent<HTMLDivElement>) => {
    if (!(duration > 0)) return;
    const box = event.currentTarget.getBoundingClientRect();
    const position = Math.min(1, Math.max(0, (event.clientX - box.left) / box.width)) * duration;
    store().seek(position);
  };
  const setVolumeAt = (event: React.MouseEvent<HTMLDivElement>) => {
    const box = event.currentTarget.getBoundingClientRect();
    store().setVolume((event.clientX - box.left) / box.width);
  };
  const toggleBookmark = () => {
    const track = store().currentTrack;
    if (!track) return;
    if (hasBookmark) store().clearBookmark(track.id);
    else store().saveBookmark(track.id, audio.current?.currentTime || store().currentTime);
  };
  // Close: playback stops and the bar goes until a track is played again.
  const close = () => {
    const element = audio.current;
    if (element) {
      element.pause();
      element.removeAttribute('src');
    }
    store().clearQueue();
  };
  const positionKeys = (event: React.KeyboardEvent) => {
    if (!(duration > 0)) return;
    const next = keyedValue(event, currentTime, { min: 0, max: duration, ...POSITION_KEYS });
    if (next === null) return;
    // Set on the element too: the store reaches it only for moves above 1.5 s, and
    // Home from a second in is less.
    if (audio.current) audio.current.currentTime = next;
    store().seek(next);
  };
  const volumeKeys = (event: React.KeyboardEvent) => {
    const next = keyedValue(event, volume, VOLUME_RANGE);
    if (next !== null) store().setVolume(Math.round(next * 100) / 100);
  };
  const fill = duration > 0 ? Math.min(100, (currentTime / duration) * 100) : 0;

  return (
    <div className={isPlaying ? 'mini-player mini-player--playing' : 'mini-player'} data-testid="mini-player">
      <audio
        ref={audio}
        preload="auto"
        onTimeUpdate={() => audio.current && store().setCurrentTime(audio.current.currentTime)}
        onLoadedMetadata={onLoadedMetadata}
        onEnded={onEnded}
        onError={onError}
      />
      <div className="mini-player__track">
        <div className="mini-player__cover">
          <Music size={18} />
          {isPlaying && <span className="mini-player__cover-pulse" />}
        </div>
        <div className="mini-player__info">
          <div className="mini-player__title" title={currentTrack.title}>
            {currentTrack.title}
          </div>
          <div className="mini-player__artist" title={currentTrack.artist}>
            {currentTrack.artist}
          </div>
        </div>
      </div>
      <div className="mini-player__controls">
        <div className="mini-player__buttons">
          <button
            type="button"
            className={shuffled ? 'mini-player__btn mini-player__btn--active' : 'mini-player__btn'}
            title={shuffled ? 'Shuffle: On' : 'Shuffle: Off'}
            onClick={() => store().toggleShuffle()}
          >
            <Shuffle size={14} />
          </button>
          <button type="button" className="mini-player__btn" title="Previous" onClick={() => store().prevTrack()}>
            <SkipBack size={14} />
          </button>
          <button type="button" className="mini-player__btn mini-player__btn--play" title={isPlaying ? 'Pause' : 'Play'} onClick={() => store().togglePlay()}>
            {isPlaying ? <Pause size={16} /> : <Play size={16} style={{ marginLeft: 2 }} />}
          </button>
          <button type="button" className="mini-player__btn" title="Next" onClick={() => store().nextTrack()}>
            <SkipForward size={14} />
          </button>
          <button
            type="button"
            className={repeatMode === 'off' ? 'mini-player__btn' : 'mini-player__btn mini-player__btn--active'}
            title={`Repeat: ${repeatMode}`}
            onClick={() => store().cycleRepeat()}
          >
            {repeatMode === 'one' ? <Repeat1 size={14} /> : <Repeat size={14} />}
          </button>
        </div>
        <div className="mini-player__progress">
          <span className="mini-player__time" data-testid="mini-player-position">
            {formatTime(currentTime)}
          </span>
          <div
            className="mini-player__progress-bar"
            onClick={seekTo}
            onKeyDown={positionKeys}
            role="slider"
            tabIndex={0}
            aria-label="Position"
            aria-valuemin={0}
            aria-valuemax={Math.round(duration || 0)}
            aria-valuenow={Math.round(currentTime)}
            aria-valuetext={`${formatTime(currentTime)} of ${formatTime(duration)}`}
          >
            <div className="mini-player__progress-fill" style={{ width: `${fill}%` }} />
          </div>
          <span className="mini-player__time">{formatTime(duration)}</span>
        </div>
      </div>
      <div className="mini-player__right">
        <button
          type="button"
          className={hasBookmark ? 'mini-player__bookmark-btn mini-player__bookmark-btn--active' : 'mini-player__bookmark-btn'}
          title={hasBookmark ? 'Remove bookmark' : 'Bookmark position'}
          onClick={toggleBookmark}
        >
          {hasBookmark ? <BookmarkCheck size={14} /> : <Bookmark size={14} />}
        </button>
        <div className="mini-player__volume">
          <button
            type="button"
            className="mini-player__btn"
            title={volume === 0 ? 'Unmute' : 'Mute'}
            onClick={() => store().setVolume(volume > 0 ? 0 : UNMUTED_VOLUME)}
          >
            {volume === 0 ? <VolumeX size={14} /> : <Volume2 size={14} />}
          </button>
          <div
            className="mini-player__volume-bar"
            onClick={setVolumeAt}
            onKeyDown={volumeKeys}
            role="slider"
            tabIndex={0}
            aria-label="Volume"
            aria-valuemin={0}
            aria-valuemax={100}
            aria-valuenow={Math.round(volume * 100)}
            aria-valuetext={`${Math.round(volume * 100)}%`}
          >
            <div className="mini-player__volume-fill" style={{ width: `${volume * 100}%` }} />
          </div>
        </div>
        <span className="mini-player__counter">
          {queueIndex + 1}/{queueLength}
        </span>
        <button type="button" className="mini-player__btn mini-player__close" title="Close player" aria-label="Close player" onClick={close}>
          <X size={14} />
        </button>
      </div>
    </div>
  );
}
