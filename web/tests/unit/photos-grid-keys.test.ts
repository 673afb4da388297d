import { describe, expect, it } from 'vitest';
import type { PhotoItem } from '../../src/views/Photos/photoModel';
import { tileMove, type TimelineRow } from '../../src/views/Photos/timelineRows';

// Two month groups: December in rows of 3 with a short last row, November in one row.
const tiles = (ids: number[]): TimelineRow => ({ kind: 'tiles', key: `r${ids[0]}`, top: 0, height: 100, items: ids.map((id) => ({ id }) as PhotoItem) });
const title = (label: string): TimelineRow => ({ kind: 'title', key: label, top: 0, height: 34, label, count: 0 });
const ROWS = [title('December'), tiles([1, 2, 3]), tiles([4, 5]), title('November'), tiles([6, 7, 8])];

describe('the keys between tiles', () => {
  it.each<[string, number, number | null, string]>([
    ['ArrowRight', 3, 4, "right past a row's end goes on to the next row"],
    ['ArrowLeft', 6, 5, 'left crosses back over a group title'],
    ['ArrowDown', 3, 5, 'down into a shorter row lands on its last tile'],
    ['ArrowDown', 5, 7, 'down crosses into the next group, same column'],
    ['ArrowUp', 7, 5, 'up crosses back'],
    ['ArrowUp', 2, null, 'nothing above the first row'],
    ['ArrowDown', 8, null, 'nothing below the last row'],
    ['ArrowLeft', 1, null, 'nothing before the first tile'],
    ['ArrowRight', 8, null, 'nothing after the last tile'],
    ['Home', 7, 1, 'Home goes to the first tile'],
    ['End', 2, 8, 'End goes to the last tile'],
    ['End', 8, null, 'End on the last tile stays'],
    ['a', 2, null, 'other keys move nothing'],
  ])('%s from %i gives %s: %s', (key, from, to) => {
    expect(tileMove(ROWS, from, key)).toBe(to);
  });

  it('a tile the rows do not hold moves nowhere', () => {
    expect(tileMove(ROWS, 99, 'ArrowRight')).toBeNull();
  });
});
