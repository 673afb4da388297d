// The timeline laid out as rows (a month's title, then rows of square tiles), so
// that only the rows near the visible part of the scroll area are rendered: a
// timeline of ten thousand items keeps a few hundred elements.

import { appendedFrom } from './appendedList';
import { formatMonthLabel, type MonthGroup, type PhotoItem } from './photoModel';

export const TILE_GAP = 4;
export const GROUP_TITLE_HEIGHT = 34; // the title and the space below it
export const GROUP_SPACING = 18;

export interface TitleRow {
  kind: 'title';
  key: string;
  top: number;
  height: number;
  label: string;
  count: number;
}

export interface TileRow {
  kind: 'tiles';
  key: string;
  top: number;
  height: number;
  items: PhotoItem[];
}

export type TimelineRow = TitleRow | TileRow;

export interface TimelineLayout {
  rows: TimelineRow[];
  height: number;
  columns: number;
  tile: number;
}

/** Columns as `repeat(auto-fill, minmax(min, 1fr))` makes them for a width. */
export function columnsFor(width: number, minTile: number, gap = TILE_GAP): number {
  return Math.max(1, Math.floor((Math.max(0, width) + gap) / (minTile + gap)));
}

function tileSize(width: number, columns: number): number {
  return Math.max(1, (width - TILE_GAP * (columns - 1)) / columns);
}

/** Adds the rows of `group`, the `index`th, from `top`; answers where the next group goes on. */
function layGroup(rows: TimelineRow[], group: MonthGroup, index: number, top: number, columns: number, tile: number): number {
  if (index > 0) top += GROUP_SPACING;
  rows.push({ kind: 'title', key: `t:${group.label}`, top, height: GROUP_TITLE_HEIGHT, label: group.label, count: group.items.length });
  top += GROUP_TITLE_HEIGHT;
  for (let start = 0; start < group.items.length; start += columns) {
    const items = group.items.slice(start, start + columns);
    rows.push({ kind: 'tiles', key: `r:${group.label}:${items[0].id}:${start}`, top, height: tile, items });
    top += tile + TILE_GAP;
  }
  return top - TILE_GAP;
}

export function layoutTimeline(groups: readonly MonthGroup[], width: number, minTile: number): TimelineLayout {
  const columns = columnsFor(width, minTile);
  const tile = tileSize(width, columns);
  const rows: TimelineRow[] = [];
  let top = 0;
  groups.forEach((group, index) => {
    top = layGroup(rows, group, index, top, columns, tile);
  });
  return { rows, height: Math.max(0, top), columns, tile };
}

/**
 * The month groups and the rows of a timeline whose items grow by pages. A list
 * that extends the one before (`appendTo`) adds its items to the groups they
 * belong to and lays out again only from the first group that gained any: the
 * last one and the new ones, as pages come in order of time. The rows before it
 * stand while the columns and the tile size stay; any other list (an edit, a
 * deletion, another source) groups and lays out everything once. The result
 * equals `layoutTimeline(monthGroups(items), width, minTile)`.
 */
export class TimelineBuilder {
  private items: readonly PhotoItem[] = [];
  private readonly groupList: MonthGroup[] = [];
  private readonly groupAt = new Map<string, number>();
  private readonly rows: TimelineRow[] = [];
  /** Per group laid out: the index of its title row and where the next group goes on. */
  private readonly firstRow: number[] = [];
  private readonly ends: number[] = [];
  private columns = 0;
  private tile = 0;

  get groups(): readonly MonthGroup[] {
    return this.groupList;
  }

  layout(items: readonly PhotoItem[], width: number, minTile: number): TimelineLayout {
    let from = appendedFrom(items, this.items);
    if (from < 0) {
      this.groupList.length = 0;
      this.groupAt.clear();
      this.firstRow.length = 0;
      from = 0;
    }
    const touched = this.group(items, from);
    this.items = items;
    const columns = columnsFor(width, minTile);
    const tile = tileSize(width, columns);
    let stands = Math.min(touched, this.firstRow.length);
    if (columns !== this.columns || tile !== this.tile) {
      this.columns = columns;
      this.tile = tile;
      stands = 0;
    }
    this.layFrom(stands);
    return { rows: this.rows, height: Math.max(0, this.ends.at(-1) ?? 0), columns, tile };
  }

  /** Adds `items` from `from` to their groups; answers the first group that changed. */
  private group(items: readonly PhotoItem[], from: number): number {
    let first = this.groupList.length;
    for (let i = from; i < items.length; i += 1) {
      const item = items[i];
      const label = formatMonthLabel(item.time);
      let index = this.groupAt.get(label);
      if (index === undefined) {
        index = this.groupList.length;
        this.groupAt.set(label, index);
        this.groupList.push({ label, items: [item] });
      } else {
        this.groupList[index].items.push(item);
      }
      first = Math.min(first, index);
    }
    return first;
  }

  /** Keeps the rows of the groups before `stands` and lays out the rest. */
  private layFrom(stands: number): void {
    if (stands < this.firstRow.length) this.rows.length = this.firstRow[stands];
    else if (stands === 0) this.rows.length = 0;
    this.firstRow.length = stands;
    this.ends.length = stands;
    let top = stands > 0 ? this.ends[stands - 1] : 0;
    for (let index = stands; index < this.groupList.length; index += 1) {
      this.firstRow.push(this.rows.length);
      top = layGroup(this.rows, this.groupList[index], index, top, this.columns, this.tile);
      this.ends.push(top);
    }
  }
}

/** The rows that meet [from - overscan, to + overscan], found by bisection. */
export function rowsInView(rows: TimelineRow[], from: number, to: number, overscan: number): TimelineRow[] {
  const low = from - overscan;
  const high = to + overscan;
  let first = 0;
  let last = rows.length;
  while (first < last) {
    const middle = (first + last) >> 1;
    if (rows[middle].top + rows[middle].height < low) first = middle + 1;
    else last = middle;
  }
  const shown: TimelineRow[] = [];
  for (let i = first; i < rows.length && rows[i].top <= high; i += 1) shown.push(rows[i]);
  return shown;
}

/**
 * The tile a key moves to from the tile `id`: left and right to the item before and
 * after it, up and down to the tile row above or below (the same column, or that
 * row's last tile), Home and End to the first and last item; null for other keys
 * and at either end.
 */
export function tileMove(rows: TimelineRow[], id: number, key: string): number | null {
  const tileRows = rows.filter((row): row is TileRow => row.kind === 'tiles');
  const flat = tileRows.flatMap((row) => row.items.map((item) => item.id));
  const index = flat.indexOf(id);
  if (index < 0) return null;
  const rowIndex = tileRows.findIndex((row) => row.items.some((item) => item.id === id));
  const column = tileRows[rowIndex].items.findIndex((item) => item.id === id);
  const inRow = (other: TileRow | undefined) => (other ? other.items[Math.min(column, other.items.length - 1)].id : null);
  switch (key) {
    case 'ArrowLeft':
      return index > 0 ? flat[index - 1] : null;
    case 'ArrowRight':
      return index < flat.length - 1 ? flat[index + 1] : null;
    case 'ArrowUp':
      return inRow(tileRows[rowIndex - 1]);
    case 'ArrowDown':
      return inRow(tileRows[rowIndex + 1]);
    case 'Home':
      return flat[0] === id ? null : flat[0];
    case 'End':
      return flat[flat.length - 1] === id ? null : flat[flat.length - 1];
    default:
      return null;
  }
}
