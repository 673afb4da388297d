import { Check, Play, Star } from 'lucide-react';
import { memo, useEffect, useLayoutEffect, useMemo, useRef, useState, type KeyboardEvent, type RefObject } from 'react';
import { isVideo, type PhotoItem } from './photoModel';
import { PhotoThumb } from './PhotoThumb';
import { rowsInView, tileMove, TimelineBuilder, type TileRow } from './timelineRows';
import { FileName } from '../../components/DeviceText';

const OVERSCAN = 600;

/** The smallest tile width, as the style sheet's breakpoints set it. */
function minTileFor(windowWidth: number): number {
  if (windowWidth <= 760) return 92;
  if (windowWidth <= 980) return 105;
  return 122;
}

interface TileProps {
  item: PhotoItem;
  selected: boolean;
  shared: boolean;
  size: number;
  tabbable: boolean;
  onActivate: (id: number) => void;
  onToggle: (id: number) => void;
}

// A tile opens its item; its check circle, drawn over the tile's corner, toggles
// the selection by pointer, and a right-click anywhere on the tile toggles it too.
// By keyboard the grid is one Tab stop (the keys are the timeline's, below).
const Tile = memo(function Tile({ item, selected, shared, size, tabbable, onActivate, onToggle }: TileProps) {
  return (
    <div
      className="photos__cell"
      style={{ width: size, height: size }}
      onContextMenu={(event) => {
        event.preventDefault();
        onToggle(item.id);
      }}
    >
      <button
        type="button"
        className={selected ? 'photos__tile selected' : 'photos__tile'}
        title={item.filename}
        data-id={item.id}
        tabIndex={tabbable ? 0 : -1}
        onClick={() => onActivate(item.id)}
      >
        <PhotoThumb id={item.id} cacheKey={item.thumbM ?? item.thumbSm} shared={shared} size="m" alt={item.filename} />
        {isVideo(item) && (
          <span className="photos__video-badge">
            <Play size={12} fill="currentColor" />
          </span>
        )}
        {item.rating > 0 && <Star size={14} fill="currentColor" className="photos__favorite-badge" />}
        <span className="photos__tile-name">
          <FileName name={item.filename} />
        </span>
      </button>
      <button
        type="button"
        className={selected ? 'photos__check selected' : 'photos__check'}
        role="checkbox"
        aria-checked={selected}
        aria-label={`Select ${item.filename}`}
        tabIndex={-1}
        onClick={() => onToggle(item.id)}
      >
        {selected && <Check size={14} />}
      </button>
    </div>
  );
});

interface TimelineProps {
  items: PhotoItem[];
  selection: Set<number>;
  shared: boolean;
  scrollRef: RefObject<HTMLDivElement | null>;
  onActivate: (id: number) => void;
  onOpen: (id: number) => void;
  onToggle: (id: number) => void;
}

/** The month groups, with only the rows near the visible part of the scroll area in the page. */
export function Timeline({ items, selection, shared, scrollRef, onActivate, onOpen, onToggle }: TimelineProps) {
  // One tile at a time is in the Tab order: the one focused last while it is drawn,
  // else the first one drawn.
  const [current, setCurrent] = useState<number | null>(null);
  // A tile the keys moved to that is not drawn yet: focused once its row is.
  const pendingFocus = useRef<number | null>(null);
  const [box, setBox] = useState({ width: 0, top: 0, height: 800, windowWidth: window.innerWidth });
  const [host, setHost] = useState<HTMLDivElement | null>(null);

  // Measured before the browser draws: a first frame laid out for no width would
  // show tiles of a pixel and put the end of the timeline, which the next page's
  // observer watches, in sight.
  useLayoutEffect(() => {
    const scroller = scrollRef.current;
    if (!scroller || !host) return;
    let frame = 0;
    const measure = () => {
      frame = 0;
      const offset = host.getBoundingClientRect().top - scroller.getBoundingClientRect().top;
      setBox((before) => {
        const next = { width: host.clientWidth, top: -offset, height: scroller.clientHeight, windowWidth: window.innerWidth };
        return before.width === next.width && before.top === next.top && before.height === next.height && before.windowWidth === next.windowWidth
          ? before
          : next;
      });
    };
    const schedule = () => {
      if (!frame) frame = requestAnimationFrame(measure);
    };
    measure();
    scroller.addEventListener('scroll', schedule, { passive: true });
    const observer = new ResizeObserver(schedule);
    observer.observe(scroller);
    observer.observe(host);
    return () => {
      scroller.removeEventListener('scroll', schedule);
      observer.disconnect();
      if (frame) cancelAnimationFrame(frame);
    };
  }, [scrollRef, host]);

  // The groups and rows follow the items as pages come: a page lays out only the groups it reaches.
  const [builder] = useState(() => new TimelineBuilder());
  const layout = useMemo(() => builder.layout(items, box.width, minTileFor(box.windowWidth)), [builder, items, box.width, box.windowWidth]);
  const shown = rowsInView(layout.rows, box.top, box.top + box.height, OVERSCAN);
  const shownTiles = shown.filter((row): row is TileRow => row.kind === 'tiles');
  const tabbable = shownTiles.some((row) => row.items.some((item) => item.id === current)) ? current : (shownTiles[0]?.items[0]?.id ?? null);

  const focusTile = (id: number) => {
    const element = host?.querySelector<HTMLElement>(`.photos__tile[data-id="${id}"]`);
    if (element) {
      element.focus();
      return;
    }
    // Not drawn: bring its row into view, and focus it once it is drawn.
    const row = layout.rows.find((candidate) => candidate.kind === 'tiles' && candidate.items.some((item) => item.id === id));
    const scroller = scrollRef.current;
    if (!row || !scroller || !host) return;
    pendingFocus.current = id;
    scroller.scrollTop += host.getBoundingClientRect().top - scroller.getBoundingClientRect().top + row.top;
  };
  useEffect(() => {
    const id = pendingFocus.current;
    const element = id === null ? null : host?.querySelector<HTMLElement>(`.photos__tile[data-id="${id}"]`);
    if (!element) return;
    pendingFocus.current = null;
    element.focus();
  });

  // Enter opens the focused tile, Space toggles its selection, the arrows move
  // between tiles (up and down by row), Home and End to the first and last tile.
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (!(event.target instanceof HTMLElement) || !event.target.matches('.photos__tile')) return;
    const id = Number(event.target.dataset.id);
    if (event.key === 'Enter' || event.key === ' ') {
      event.preventDefault();
      if (event.key === 'Enter') onOpen(id);
      else onToggle(id);
      return;
    }
    const next = tileMove(layout.rows, id, event.key);
    if (next === null) return;
    event.preventDefault();
    focusTile(next);
  };

  return (
    <div
      ref={setHost}
      className="photos__rows"
      style={{ height: layout.height }}
      onKeyDown={onKeyDown}
      onFocus={(event) => {
        if (event.target instanceof HTMLElement && event.target.matches('.photos__tile')) setCurrent(Number(event.target.dataset.id));
      }}
    >
      {shown.map((row) =>
        row.kind === 'title' ? (
          <h3 key={row.key} className="photos__group-title" style={{ top: row.top }}>
            <span>{row.label}</span>
            <span className="photos__group-count">{row.count}</span>
          </h3>
        ) : (
          <div
            key={row.key}
            className="photos__grid"
            style={{ top: row.top, height: row.height, gridTemplateColumns: `repeat(${layout.columns}, ${layout.tile}px)` }}
          >
            {row.items.map((item) => (
              <Tile
                key={item.id}
                item={item}
                selected={selection.has(item.id)}
                shared={shared}
                size={layout.tile}
                tabbable={item.id === tabbable}
                onActivate={onActivate}
                onToggle={onToggle}
              />
            ))}
          </div>
        ),
      )}
    </div>
  );
}
