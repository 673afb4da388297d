import { Check, Play, Star } from 'lucide-react';
import { memo, useEffect, useMemo, useState, type RefObject } from 'react';
import { isVideo, monthGroups, type PhotoItem } from './photoModel';
import { PhotoThumb } from './PhotoThumb';
import { layoutTimeline, rowsInView } from './timelineRows';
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
  onActivate: (id: number) => void;
  onToggle: (id: number) => void;
}

// A tile opens its item; its check circle, a control of its own drawn over the
// tile's corner, toggles the selection (Space or Enter by keyboard, a click by
// pointer). A right-click anywhere on the tile toggles it too.
const Tile = memo(function Tile({ item, selected, shared, size, onActivate, onToggle }: TileProps) {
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
        onClick={() => onActivate(item.id)}
      >
        <PhotoThumb id={item.id} cacheKey={item.thumbM ?? item.thumbSm} shared={shared} size="m" alt={item.filename} />
        {isVideo(item) && (
          <span className="photos__video-badge">
            <Play size={12} fill="currentColor" />
          </span>
        )}
        {item.rating > 0 && <Star size={14} fill="currentColor" className="photos__favorite-badge" />}
        <span className="photos__tile-name"><FileName name={item.filename} /></span>
      </button>
      <button
        type="button"
        className={selected ? 'photos__check selected' : 'photos__check'}
        role="checkbox"
        aria-checked={selected}
        aria-label={`Select ${item.filename}`}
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
  onToggle: (id: number) => void;
}

/** The month groups, with only the rows near the visible part of the scroll area in the page. */
export function Timeline({ items, selection, shared, scrollRef, onActivate, onToggle }: TimelineProps) {
  const [box, setBox] = useState({ width: 0, top: 0, height: 800, windowWidth: window.innerWidth });
  const [host, setHost] = useState<HTMLDivElement | null>(null);

  useEffect(() => {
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

  const groups = useMemo(() => monthGroups(items), [items]);
  const layout = useMemo(() => layoutTimeline(groups, box.width, minTileFor(box.windowWidth)), [groups, box.width, box.windowWidth]);
  const shown = rowsInView(layout.rows, box.top, box.top + box.height, OVERSCAN);

  return (
    <div ref={setHost} className="photos__rows" style={{ height: layout.height }}>
      {shown.map((row) =>
        row.kind === 'title' ? (
          <h3 key={row.key} className="photos__group-title" style={{ top: row.top }}>
            <span>{row.label}</span>
            <span className="photos__group-count">{row.count}</span>
          </h3>
        ) : (
          <div key={row.key} className="photos__grid" style={{ top: row.top, height: row.height, gridTemplateColumns: `repeat(${layout.columns}, ${layout.tile}px)` }}>
            {row.items.map((item) => (
              <Tile key={item.id} item={item} selected={selection.has(item.id)} shared={shared} size={layout.tile} onActivate={onActivate} onToggle={onToggle} />
            ))}
          </div>
        ),
      )}
    </div>
  );
}

