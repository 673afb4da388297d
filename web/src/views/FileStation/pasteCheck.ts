// What a paste came to. The device answers a copy or move with the start of a
// task only, so the folders it touched are listed afterwards: a pasted name that
// is not new in the destination did not arrive (a name that was there already is
// kept, as nothing is overwritten), and a cut entry still in its folder did not
// leave. A listing that could not be read, or holds only part of its folder,
// proves nothing either way.
import { lastSegment, type FileEntry, type Listing } from './fileEntries';
import { parentPath } from './paths';

export interface PasteOutcome {
  /** Pasted paths whose name is not new in the destination. */
  notArrived: string[];
  /** Cut paths still listed in their own folder. */
  notLeft: string[];
  /** Paths nothing could be told of: their folder's listing failed or was cut short. */
  unknown: string[];
}

/** The names of a listing that holds its whole folder, else null. */
export function namesOf(listing: Listing | null): Set<string> | null {
  if (!listing || !listing.ok || listing.total > listing.entries.length) return null;
  return new Set(listing.entries.map((entry: FileEntry) => entry.name));
}

/** The folders a paste of `paths` into `destination` touches: the destination, then each source folder once (a cut only). */
export function touchedFolders(paths: readonly string[], destination: string, cut: boolean): string[] {
  const folders = [destination];
  if (cut) for (const path of paths) if (!folders.includes(parentPath(path))) folders.push(parentPath(path));
  return folders;
}

/**
 * `before` are the destination's names before the paste (null when unknown),
 * `after` each touched folder's listing afterwards, by folder path.
 */
export function pasteOutcome(
  paths: readonly string[],
  destination: string,
  cut: boolean,
  before: Set<string> | null,
  after: ReadonlyMap<string, Listing | null>,
): PasteOutcome {
  const outcome: PasteOutcome = { notArrived: [], notLeft: [], unknown: [] };
  const landed = namesOf(after.get(destination) ?? null);
  for (const path of paths) {
    const name = lastSegment(path);
    const source = cut ? namesOf(after.get(parentPath(path)) ?? null) : new Set<string>();
    if (!landed || !before || !source) {
      outcome.unknown.push(path);
      continue;
    }
    if (!landed.has(name) || before.has(name)) outcome.notArrived.push(path);
    if (cut && source.has(name)) outcome.notLeft.push(path);
  }
  return outcome;
}

/** Whether the paste is known to be complete: every entry arrived and every cut one left. */
export function pasteComplete(outcome: PasteOutcome): boolean {
  return outcome.notArrived.length === 0 && outcome.notLeft.length === 0 && outcome.unknown.length === 0;
}

/** The cut paths a paste did not move, in their order: what the clipboard keeps. */
export function stillHeld(paths: readonly string[], outcome: PasteOutcome): string[] {
  const open = new Set([...outcome.notArrived, ...outcome.notLeft, ...outcome.unknown]);
  return paths.filter((path) => open.has(path));
}
