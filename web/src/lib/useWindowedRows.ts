// A long list of rows of one height draws only the rows in sight (and a few
// around them) inside its scrolling element; spacers above and below stand
// for the rest, so the scroll bar and the scroll position are those of the
// whole list while the page holds a few dozen rows however long the list is.
import { useCallback, useLayoutEffect, useState, type RefObject } from 'react';

export interface RowWindow {
  /** The first drawn row and one past the last. */
  start: number;
  end: number;
  /** The heights the spacers take above and below the drawn rows. */
  before: number;
  after: number;
  /** Scrolls the least that shows row `index` whole. */
  reveal(index: number): void;
}

/** Rows drawn beyond each edge of the view, so a short scroll shows no gap. */
const OVERSCAN = 8;

/** The window of `count` rows of `rowHeight` pixels in sight in `scroller`. */
export function windowOf(count: number, rowHeight: number, scrollTop: number, viewHeight: number): { start: number; end: number } {
  const first = Math.floor(scrollTop / rowHeight);
  const start = Math.max(0, Math.min(count, first - OVERSCAN));
  const end = Math.min(count, Math.ceil((scrollTop + viewHeight) / rowHeight) + OVERSCAN);
  return { start, end: Math.max(start, end) };
}

export function useWindowedRows(scroller: RefObject<HTMLElement | null>, count: number, rowHeight: number): RowWindow {
  const [view, setView] = useState({ top: 0, height: 0 });

  useLayoutEffect(() => {
    const element = scroller.current;
    if (!element) return undefined;
    const measure = () =>
      setView((old) => (old.top === element.scrollTop && old.height === element.clientHeight ? old : { top: element.scrollTop, height: element.clientHeight }));
    measure();
    element.addEventListener('scroll', measure, { passive: true });
    const resize = new ResizeObserver(measure);
    resize.observe(element);
    return () => {
      element.removeEventListener('scroll', measure);
      resize.disconnect();
    };
  }, [scroller]);

  const reveal = useCallback(
    (index: number) => {
      const element = scroller.current;
      if (!element) return;
      const top = index * rowHeight;
      if (top < element.scrollTop) element.scrollTop = top;
      else if (top + rowHeight > element.scrollTop + element.clientHeight) element.scrollTop = top + rowHeight - element.clientHeight;
      setView({ top: element.scrollTop, height: element.clientHeight });
    },
    [scroller, rowHeight],
  );

  // Before the first measure, draw as many rows as a tall window shows.
  const { start, end } = windowOf(count, rowHeight, view.top, view.height || 1200);
  return { start, end, before: start * rowHeight, after: (count - end) * rowHeight, reveal };
}
