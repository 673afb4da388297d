import { useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent, type SyntheticEvent } from 'react';
import { createPortal } from 'react-dom';
import mpegts from 'mpegts.js';
import { X } from 'lucide-react';
import { useDialogFocus } from '../../components/useDialogFocus';
import { formatMediaSize, type MediaItem } from './libraryLogic';
import { extensionOf, videoTitle } from './mediaNames';
import { guardStartup } from './mpegtsStartup';
import { bugLog } from '../../lib/bugLog';

export type PlayerMode = 'mpegts' | 'native';

export interface PlayerOverlayProps {
  item: MediaItem;
  url: string;
  mode: PlayerMode;
  onFallBackToNative(): void;
  onClose(): void;
}

type MpegtsPlayer = ReturnType<typeof mpegts.createPlayer>;

function tearDown(player: MpegtsPlayer | null) {
  if (!player) return;
  try {
    player.pause();
    player.unload();
    player.detachMediaElement();
    player.destroy();
  } catch {
    // a player that failed half-way is gone either way
  }
}

const CANNOT_READ = 'This video could not be read from the device.';
const CANNOT_PLAY = 'This video cannot be played.';

const SEEK_STEP_S = 5;
const VOLUME_STEP = 0.1;
export const PLAYER_KEYS_HINT = 'Space or K play/pause · ← → seek · ↑ ↓ volume · M mute · F full screen';

/**
 * The player's keys, with focus anywhere in it but on a button: Space and K pause
 * and play, left and right seek, up and down change the volume, M mutes, F toggles
 * full screen. WebKitGTK draws the element's own controls only under the pointer.
 * Answers whether the key was one of them.
 */
function playerKey(element: HTMLVideoElement, key: string): boolean {
  const clamp = (value: number, max: number) => Math.min(max, Math.max(0, value));
  const length = Number.isFinite(element.duration) ? element.duration : Number.POSITIVE_INFINITY;
  switch (key.length === 1 ? key.toLowerCase() : key) {
    case ' ':
    case 'k':
      if (element.paused) void element.play().catch(() => {});
      else element.pause();
      return true;
    case 'ArrowLeft':
    case 'ArrowRight':
      element.currentTime = clamp(element.currentTime + (key === 'ArrowLeft' ? -SEEK_STEP_S : SEEK_STEP_S), length);
      return true;
    case 'ArrowUp':
    case 'ArrowDown':
      element.volume = Math.round(clamp(element.volume + (key === 'ArrowDown' ? -VOLUME_STEP : VOLUME_STEP), 1) * 100) / 100;
      if (key === 'ArrowUp') element.muted = false;
      return true;
    case 'm':
      element.muted = !element.muted;
      return true;
    case 'f':
      if (document.fullscreenElement) void document.exitFullscreen().catch(() => {});
      else void element.requestFullscreen().catch(() => {});
      return true;
    default:
      return false;
  }
}

function elementFailure(element: HTMLMediaElement): string {
  return element.error?.code === MediaError.MEDIA_ERR_NETWORK ? CANNOT_READ : CANNOT_PLAY;
}

// The video overlay: the native element, or mpegts.js feeding it for ts and flv.
export function PlayerOverlay({ item, url, mode, onFallBackToNative, onClose }: PlayerOverlayProps) {
  const video = useRef<HTMLVideoElement | null>(null);
  // Focus moves in and Tab stays inside while the player is open, Escape closes
  // it, and focus goes back to the card that opened it.
  const panel = useRef<HTMLDivElement>(null);
  useDialogFocus(panel, onClose);
  // The picture takes focus as the player opens, so that its keys work at once.
  useEffect(() => {
    video.current?.focus();
  }, []);
  // The stream whose start-up failed once and is being played again, on a fresh element.
  const [again, setAgain] = useState<string | null>(null);
  const attempt = again === url ? 1 : 0;
  const videoKey = mode === 'native' ? url : `${url}#mpegts#${attempt}`;
  // What went wrong with the element of `key`, shown over it in place of a black picture.
  const [failure, setFailure] = useState<{ key: string; text: string } | null>(null);
  const failed = failure?.key === videoKey ? failure.text : null;

  // A layout effect: the player is torn down while its element is still in the
  // document, before the overlay is removed.
  useLayoutEffect(() => {
    const element = video.current;
    if (mode !== 'mpegts' || !element) return;
    if (!mpegts.isSupported()) {
      bugLog.warn('[Media] mpegts.js not supported, falling back to native');
      onFallBackToNative();
      return;
    }
    const player = mpegts.createPlayer({ type: 'mpegts', url }, { enableWorker: false, enableStashBuffer: false });
    const key = `${url}#mpegts#${attempt}`;
    // Without a listener the player's emitter throws on a failed load.
    player.on(mpegts.Events.ERROR, (type: unknown, detail: unknown) => {
      bugLog.error('[Media] mpegts.js error:', String(type), String(detail));
      setFailure({ key, text: type === mpegts.ErrorTypes.NETWORK_ERROR ? CANNOT_READ : CANNOT_PLAY });
    });
    const release = guardStartup(element, () => setFailure({ key, text: CANNOT_PLAY }));
    // WebKitGTK's media source sometimes fails at the very start, before the pipeline
    // has linked its streams ("not-linked", the element's error 4, nothing buffered):
    // the first such failure before playback tears this player down at once and plays
    // the stream again on a fresh element; a second one is shown.
    let began = false;
    const start = () => {
      began = true;
    };
    const failedEarly = () => {
      if (began || attempt > 0) return;
      tearDown(player);
      setAgain(url);
    };
    element.addEventListener('playing', start);
    element.addEventListener('error', failedEarly);
    player.attachMediaElement(element);
    player.load();
    void Promise.resolve(player.play()).catch(() => {});
    bugLog.note('[Media] mpegts.js player initialized');
    return () => {
      element.removeEventListener('playing', start);
      element.removeEventListener('error', failedEarly);
      tearDown(player);
      release();
    };
  }, [mode, url, attempt, onFallBackToNative]);

  const onVideoError = (event: SyntheticEvent<HTMLVideoElement>) => setFailure({ key: videoKey, text: elementFailure(event.currentTarget) });

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const element = video.current;
    if (!element || event.ctrlKey || event.altKey || event.metaKey) return;
    if (event.target instanceof HTMLButtonElement) return;
    if (!playerKey(element, event.key)) return;
    // Taken before the element sees it: its own controls would do it a second time.
    event.preventDefault();
    event.stopPropagation();
  };
  // The element's own controls play and pause on Space's release: that is done already.
  const onKeyUp = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key !== ' ' || event.target instanceof HTMLButtonElement) return;
    event.preventDefault();
    event.stopPropagation();
  };

  const badge = mode === 'mpegts' ? 'MPEGTS' : extensionOf(item.name).toUpperCase();
  // Drawn into the document's body, as the other dialogs are: the layout's frame clips
  // what it holds, which would keep the overlay under the title bar and mini player.
  return createPortal(
    <div className="media__player-overlay" data-testid="media-player" onClick={onClose}>
      <div
        ref={panel}
        className="media__player"
        role="dialog"
        aria-modal="true"
        aria-label={videoTitle(item)}
        onClick={(event) => event.stopPropagation()}
        onKeyDownCapture={onKeyDown}
        onKeyUpCapture={onKeyUp}
      >
        <div className="media__player-header">
          <span className="media__player-title">
            {videoTitle(item)}
            {item.year ? ` (${item.year})` : ''}
          </span>
          <div className="media__player-header-right">
            <span className="media__player-badge">{badge}</span>
            <button type="button" className="media__player-close" aria-label="Close player" onClick={onClose}>
              <X size={16} />
            </button>
          </div>
        </div>
        <div className="media__player-screen">
          {mode === 'native' ? (
            <video
              key={videoKey}
              ref={video}
              className="media__player-video"
              src={url}
              controls
              autoPlay
              tabIndex={0}
              aria-keyshortcuts="Space K ArrowLeft ArrowRight ArrowUp ArrowDown M F"
              onError={onVideoError}
            />
          ) : (
            <video
              key={videoKey}
              ref={video}
              className="media__player-video"
              controls
              tabIndex={0}
              aria-keyshortcuts="Space K ArrowLeft ArrowRight ArrowUp ArrowDown M F"
              onError={onVideoError}
            />
          )}
          {failed && (
            <p className="media__player-failure" role="alert">
              {failed}
            </p>
          )}
        </div>
        <div className="media__player-foot">
          <div className="media__player-info">
            {formatMediaSize(item.size)}
            {item.size > 0 ? ' · ' : ''}
            {item.name}
          </div>
          <span className="media__player-keys">{PLAYER_KEYS_HINT}</span>
        </div>
      </div>
    </div>,
    document.body,
  );
}
