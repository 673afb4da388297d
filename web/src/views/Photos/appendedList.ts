// Lists that grow by appends, and what a later list adds to an earlier one, so
// that what is derived from a list (the visible items, the month groups, the
// timeline's rows) is extended by the new part instead of being made again.
//
// A list made by `appendTo` belongs to its base's line of appends while the base
// is that line's newest list; appending to an older list of a line starts a new
// line. So two lists of one line are always one the other's beginning, and the
// line holds no list alive: it knows only how long its newest list is.

interface Line {
  newest: number;
}

const lines = new WeakMap<readonly unknown[], Line>();

/** `base` followed by `more`, known as an append to `base`. */
export function appendTo<T>(base: readonly T[], more: readonly T[]): T[] {
  const next = base.concat(more);
  let line = lines.get(base);
  if (!line || line.newest !== base.length) {
    // A list of no line, or an older list of one: a line of its own begins with it.
    line = { newest: base.length };
    lines.set(base, line);
  }
  line.newest = next.length;
  lines.set(next, line);
  return next;
}

/**
 * Where `next` goes on from `earlier` when it is `earlier` with items appended
 * (`earlier.length`, also when nothing was added), else -1.
 */
export function appendedFrom<T>(next: readonly T[], earlier: readonly T[]): number {
  if (next === earlier) return earlier.length;
  const line = lines.get(next);
  return line !== undefined && line === lines.get(earlier) && earlier.length <= next.length ? earlier.length : -1;
}
