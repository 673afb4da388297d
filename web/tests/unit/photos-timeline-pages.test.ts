// The timeline built page by page against the same items grouped and laid out at once.
import { describe, expect, it } from 'vitest';
import { appendedFrom, appendTo } from '../../src/views/Photos/appendedList';
import { monthGroups, normalizePhotoItem, visibleItems, visibleItemsKeeper, type PhotoFilter, type PhotoItem } from '../../src/views/Photos/photoModel';
import { layoutTimeline, TimelineBuilder, type TimelineRow } from '../../src/views/Photos/timelineRows';

// Mid-month times keep each item in its month whatever the time zone.
const month = (m: number) => Date.UTC(2026, m, 15) / 1000;
let nextId = 1;
const items = (months: number[]): PhotoItem[] =>
  months.map((m) => {
    const id = nextId++;
    return normalizePhotoItem({ id, time: m < 0 ? 0 : month(m) - id, type: id % 4 === 0 ? 'video' : 'photo' });
  });

/** A step of the list: pages appended, or an edit that makes a new list. */
type Step = { append: number[] } | { remove: number[] } | { rate: number } | { width: number };

const cases: [string, Step[]][] = [
  // 7 items a month, pages of 5: every page ends inside a month
  ['pages that cut through a month', [11, 11, 10, 10, 9].map((m) => ({ append: [m, m, m, m, m] }))],
  ['items without a time at the end', [{ append: [11, 11, 11, 10, 10] }, { append: [10, -1, -1] }, { append: [-1, -1, -1, -1] }]],
  ['items without a time among dated ones', [{ append: [11, -1, 11, 10] }, { append: [10, 10, -1, 9] }, { append: [9, -1] }]],
  ['a month that reappears after others', [{ append: [11, 11, 10] }, { append: [10, 9, 9] }, { append: [11, 11, 8] }, { append: [8, 10] }]],
  ['deletions between pages', [{ append: [11, 11, 11, 10, 10] }, { remove: [0, 3] }, { append: [10, 10, 9] }, { remove: [4] }, { append: [9, 9] }]],
  ['a deletion that empties a month', [{ append: [11, 10, 10, 9] }, { remove: [0] }, { append: [9, 8] }]],
  ['a width change between pages', [{ append: [11, 11, 11, 11, 11] }, { width: 380 }, { append: [11, 10, 10, 10] }, { width: 1000 }, { append: [10] }]],
  // the same six columns, each tile a little wider
  ['a width change that keeps the columns', [{ append: [11, 11, 11, 11, 11, 11, 11, 10] }, { width: 770 }, { append: [10, 10] }]],
  ['an edit of one item between pages', [{ append: [11, 11, 10] }, { rate: 1 }, { append: [10, 9] }, { rate: 4 }]],
  ['an empty page', [{ append: [11, 11, 11] }, { append: [] }, { append: [11, 10] }]],
];

const rowsText = (rows: readonly TimelineRow[]) => rows.map((row) => `${row.key}@${row.top}`);

describe('a timeline built page by page', () => {
  it.each(cases)('%s: equals the one built at once after every step', (_name, steps) => {
    const builder = new TimelineBuilder();
    let list: PhotoItem[] = [];
    let width = 760;
    for (const step of steps) {
      if ('append' in step) list = appendTo(list, items(step.append));
      else if ('remove' in step) list = list.filter((_, index) => !step.remove.includes(index));
      else if ('rate' in step) list = list.map((item, index) => (index === step.rate ? { ...item, rating: 5 } : item));
      else width = step.width;
      const layout = builder.layout(list, width, 122);
      const whole = layoutTimeline(monthGroups(list), width, 122);
      expect(builder.groups).toEqual(monthGroups(list));
      expect(rowsText(layout.rows)).toEqual(rowsText(whole.rows));
      expect(layout).toEqual(whole);
    }
  });

  it('keeps the rows of the groups a page does not reach, and lays out again on a width change', () => {
    const builder = new TimelineBuilder();
    let list = appendTo([], items([11, 11, 11, 11, 11, 11, 11, 10, 10]));
    const before = [...builder.layout(list, 760, 122).rows];
    list = appendTo(list, items([10, 9]));
    const after = [...builder.layout(list, 760, 122).rows];
    // November's title and first row stay the objects they were; its title count and December's rows too.
    const kept = before.filter((row) => !row.key.includes('November'));
    expect(after.slice(0, kept.length)).toEqual(kept);
    kept.forEach((row, index) => expect(after[index]).toBe(row));
    expect(after.find((row) => row.key === before.at(-1)!.key)).not.toBe(before.at(-1));
    const wider = builder.layout(list, 1000, 122).rows;
    expect(wider[1]).not.toBe(after[1]);
    expect(wider).toEqual(layoutTimeline(monthGroups(list), 1000, 122).rows);
  });
});

describe('lists that grow by appends', () => {
  it('knows where a list goes on from an earlier one of its line, and nothing else', () => {
    const first = items([1, 1]);
    const second = appendTo(first, items([1]));
    const third = appendTo(second, items([2, 2]));
    expect(appendedFrom(third, first)).toBe(2);
    expect(appendedFrom(third, second)).toBe(3);
    expect(appendedFrom(second, second)).toBe(3);
    expect(appendedFrom(second, third)).toBe(-1);
    // An append to a list that is no longer its line's newest starts a line of its own.
    const branch = appendTo(second, items([3, 3]));
    expect(appendedFrom(branch, second)).toBe(3);
    expect(appendedFrom(branch, third)).toBe(-1);
    expect(appendedFrom(third, branch)).toBe(-1);
    expect(appendedFrom(appendTo(third, []), branch)).toBe(-1);
    // An edited list is no append.
    expect(appendedFrom(third.slice(1), first)).toBe(-1);
    expect(
      appendedFrom(
        third.map((item) => item),
        third,
      ),
    ).toBe(-1);
  });

  it.each(['all', 'photos', 'videos'] as PhotoFilter[])('the %s filter kept page by page equals filtering at once', (filter) => {
    const visible = visibleItemsKeeper();
    let list: PhotoItem[] = [];
    for (const page of [[11, 11, 11], [11, 10, 10, 10], [], [10, 9, 9, 9, 9]]) {
      list = appendTo(list, items(page));
      expect(visible(list, filter)).toEqual(visibleItems(list, filter));
    }
    list = list.filter((_, index) => index !== 1);
    expect(visible(list, filter)).toEqual(visibleItems(list, filter));
    expect(visible(list, 'photos')).toEqual(visibleItems(list, 'photos'));
    list = appendTo(list, items([9, 8, 8, 8]));
    expect(visible(list, 'photos')).toEqual(visibleItems(list, 'photos'));
  });
});
