import { useEffect, useRef, useState, type ReactNode } from 'react';
import { ChevronLeft, ChevronRight, Film, Play, Star } from 'lucide-react';
import type { MediaItem } from './libraryLogic';
import { videoTitle } from './mediaNames';

function MediaCard({ item, onPlay, onFocus }: { item: MediaItem; onPlay(item: MediaItem): void; onFocus(): void }) {
  const picture = item.posterUrl ?? item.thumbnailUrl;
  const [failed, setFailed] = useState(false);
  const showPicture = !!picture && !failed;
  const title = videoTitle(item);
  return (
    <button type="button" className="media-card" data-testid="media-card" title={item.name} onClick={() => onPlay(item)} onFocus={onFocus}>
      <div className="media-card__poster">
        {showPicture && <img src={picture} alt={title} loading="lazy" onError={() => setFailed(true)} />}
        <div className={showPicture ? 'media-card__no-poster' : 'media-card__no-poster media-card__no-poster--visible'}>
          <Film size={28} />
          <span className="media-card__no-poster-name">{title}</span>
        </div>
        <div className="media-card__overlay">
          <Play className="media-card__play-icon" size={28} />
        </div>
        {item.rating !== undefined && item.rating > 0 && (
          <span className="media-card__rating">
            <Star size={9} /> {item.rating.toFixed(1)}
          </span>
        )}
      </div>
      <div className="media-card__info">
        <div className="media-card__name">{title}</div>
        {item.year && <div className="media-card__year">{item.year}</div>}
      </div>
    </button>
  );
}

/** How far the row can still move: toward its start and toward its end, in pixels. */
function roomOf(element: HTMLElement): { back: number; ahead: number } {
  const back = Math.max(0, element.scrollLeft);
  return { back, ahead: Math.max(0, element.scrollWidth - element.clientWidth - back) };
}

const EDGE = 1; // rounding of fractional scroll positions

/** Whether the row can still move in the wheel's direction; then the row takes the wheel, else the page scrolls. */
export function wheelMovesRow(room: { back: number; ahead: number }, delta: number): boolean {
  return delta > 0 ? room.ahead > EDGE : delta < 0 && room.back > EDGE;
}

/** Cards a row draws at first: well over two screens of the widest window. */
export const FIRST_CARDS = 24;
/** Cards added each time the row comes within a screen of its last drawn card. */
export const MORE_CARDS = 24;
/** A card this close to the last drawn one draws more as it takes focus, so that Tab never runs out of cards. */
const FOCUS_MARGIN = 8;

/**
 * How many of a row's `total` cards to draw, `drawn` being drawn now with `ahead` pixels
 * of them still to the right of the row's `width`: a row draws only what lies within a
 * screen or two of where it is scrolled, so a library of thousands of titles costs its
 * first screens, not every card, and the rest come as the row moves toward them.
 */
export function cardsToDraw(total: number, drawn: number, ahead: number, width: number): number {
  return drawn < total && ahead <= width ? Math.min(total, drawn + MORE_CARDS) : drawn;
}

// The row's cards scroll sideways: the arrow buttons move it by most of its width,
// and a vertical wheel over it moves it while it can still go that way (past either
// end the wheel scrolls the page as before). Cards beyond the next screen are drawn
// once the row comes near them.
function useSidewaysRow(count: number) {
  const scroller = useRef<HTMLDivElement>(null);
  const [room, setRoom] = useState({ back: 0, ahead: 0 });
  const [drawn, setDrawn] = useState(FIRST_CARDS);
  useEffect(() => {
    const element = scroller.current;
    if (!element) return undefined;
    const measure = () => {
      const next = roomOf(element);
      setRoom((before) => (before.back > EDGE === next.back > EDGE && before.ahead > EDGE === next.ahead > EDGE ? before : next));
      // A row not laid out (no width) draws no more than its first cards.
      if (element.clientWidth > 0) setDrawn((before) => cardsToDraw(count, before, next.ahead, element.clientWidth));
    };
    const onWheel = (event: WheelEvent) => {
      if (event.ctrlKey || Math.abs(event.deltaY) <= Math.abs(event.deltaX)) return;
      const delta = event.deltaMode === WheelEvent.DOM_DELTA_LINE ? event.deltaY * 16 : event.deltaY;
      if (!wheelMovesRow(roomOf(element), delta)) return;
      event.preventDefault();
      element.scrollBy({ left: delta });
    };
    measure();
    element.addEventListener('scroll', measure, { passive: true });
    element.addEventListener('wheel', onWheel, { passive: false });
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => {
      element.removeEventListener('scroll', measure);
      element.removeEventListener('wheel', onWheel);
      observer.disconnect();
    };
  }, [count, drawn]);
  const move = (direction: -1 | 1) => {
    const element = scroller.current;
    if (element) element.scrollBy({ left: direction * Math.max(152, element.clientWidth - 152), behavior: 'smooth' });
  };
  const shown = Math.min(count, drawn);
  const focused = (index: number) => setDrawn((before) => (index >= before - FOCUS_MARGIN ? Math.min(count, before + MORE_CARDS) : before));
  return { scroller, canBack: room.back > EDGE, canAhead: room.ahead > EDGE || shown < count, move, shown, focused };
}

export function MediaRow({ title, icon, items, onPlay }: { title: string; icon: ReactNode; items: MediaItem[]; onPlay(item: MediaItem): void }) {
  const { scroller, canBack, canAhead, move, shown, focused } = useSidewaysRow(items.length);
  return (
    <section className="media-row" data-testid="media-row" aria-label={title}>
      <div className="media-row__header">
        {icon}
        <h3 className="media-row__title">{title}</h3>
        <span className="media-row__count">{items.length}</span>
        {(canBack || canAhead) && (
          <span className="media-row__arrows">
            <button type="button" className="media-row__arrow" aria-label="Scroll left" title="Scroll left" disabled={!canBack} onClick={() => move(-1)}>
              <ChevronLeft size={16} />
            </button>
            <button type="button" className="media-row__arrow" aria-label="Scroll right" title="Scroll right" disabled={!canAhead} onClick={() => move(1)}>
              <ChevronRight size={16} />
            </button>
          </span>
        )}
      </div>
      <div ref={scroller} className="media-row__scroll">
        {items.slice(0, shown).map((item, index) => (
          <MediaCard key={item.id} item={item} onPlay={onPlay} onFocus={() => focused(index)} />
        ))}
      </div>
    </section>
  );
}
