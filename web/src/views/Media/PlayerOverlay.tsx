import { useEffect, useRef } from 'react';
import { createPortal } from 'react-dom';
import mpegts from 'mpegts.js';
import { X } from 'lucide-react';
import { useDialogFocus } from '../../components/useDialogFocus';
import { formatMediaSize, type MediaItem } from './libraryLogic';
import { extensionOf } from './mediaNames';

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

// The video overlay: the native element, or mpegts.js feeding it for ts and flv.
export function PlayerOverlay({ item, url, mode, onFallBackToNative, onClose }: PlayerOverlayProps) {
  const video = useRef<HTMLVideoElement | null>(null);
  // Focus moves in and Tab stays inside while the player is open, Escape closes
  // it, and focus goes back to the card that opened it.
  const panel = useRef<HTMLDivElement>(null);
  useDialogFocus(panel, onClose);

  useEffect(() => {
    if (mode !== 'mpegts' || !video.current) return;
    if (!mpegts.isSupported()) {
      console.warn('[Media] mpegts.js not supported, falling back to native');
      onFallBackToNative();
      return;
    }
    const player = mpegts.createPlayer({ type: 'mpegts', url }, { enableWorker: false, enableStashBuffer: false });
    // Without a listener the player's emitter throws on a failed load.
    player.on(mpegts.Events.ERROR, (type: unknown, detail: unknown) => console.error('[Media] mpegts.js error:', type, detail));
    player.attachMediaElement(video.current);
    player.load();
    void Promise.resolve(player.play()).catch(() => {});
    console.log('[Media] mpegts.js player initialized');
    return () => tearDown(player);
  }, [mode, url, onFallBackToNative]);

  const badge = mode === 'mpegts' ? 'MPEGTS' : extensionOf(item.name).toUpperCase();
  // Drawn into the document's body, as the other dialogs are: the layout's frame clips
  // what it holds, which would keep the overlay under the title bar and mini player.
  return createPortal(
    <div className="media__player-overlay" data-testid="media-player" onClick={onClose}>
      <div ref={panel} className="media__player" role="dialog" aria-modal="true" aria-label={item.cleanName} onClick={(event) => event.stopPropagation()}>
        <div className="media__player-header">
          <span className="media__player-title">{item.cleanName}{item.year ? ` (${item.year})` : ''}</span>
          <div className="media__player-header-right">
            <span className="media__player-badge">{badge}</span>
            <button type="button" className="media__player-close" aria-label="Close player" onClick={onClose}><X size={16} /></button>
          </div>
        </div>
        {mode === 'native'
          ? <video key={url} ref={video} className="media__player-video" src={url} controls autoPlay />
          : <video key={`${url}#mpegts`} ref={video} className="media__player-video" controls />}
        <div className="media__player-info">
          {formatMediaSize(item.size)}{item.size > 0 ? ' · ' : ''}{item.name}
        </div>
      </div>
    </div>,
    document.body,
  );
}
