// The loop every library scan shares: one listing command per chosen folder, with
// progress text, a stop once the scan is no longer wanted, a folder whose listing
// fails keeping its entries from the library before the scan, and a folder whose walk
// the core stopped at a bound keeping what it found.

import type { ArgsOf, CommandName } from '../../commands';
import { failureState, refusal, replyState, type UnansweredState } from '../../lib/deviceState';
import { asObject } from '../../lib/formatSystemInfo';
import { errorText } from '../../lib/invoke';
import { keptFrom, type ScanStop } from './libraryLogic';
import { lastSegment } from './mediaNames';
import type { LogPart } from '../../lib/bugLog';

/**
 * `call` of the command map, or a stand-in for it. A scan checks every member
 * of a reply before it uses it, so it takes each reply as any value.
 */
export type CallCommand = <Name extends CommandName>(name: Name, args: ArgsOf<Name>) => Promise<unknown>;

/** What the view gives a scan. */
export interface ScanSteps<Item> {
  call: CallCommand;
  progress(text: string): void;
  /** The entries found so far, told after each folder (those kept from the library included). */
  found?(count: number): void;
  /** False once the scan no longer belongs to the loaded device: it stops there. */
  stillWanted(): boolean;
  log(...parts: LogPart[]): void;
  /** The library before this scan: a folder whose listing fails keeps its entries from it. */
  previous?: readonly Item[];
}

/** What one kind of library lists a folder with and makes of the records. */
export interface FolderListing<Item> {
  command: 'audio_scan_folder' | 'media_scan_folder';
  /** The reply's member that holds the folder's records. */
  member: string;
  entryOf(record: Record<string, unknown>, folder: string): Item;
  /** An entry kept from the library before the scan, as the library holds it now. */
  kept?(entry: Item): Item;
}

export interface FolderScan<Item> {
  items: Item[];
  unread: string[];
  /** The folders whose walk stopped at a bound, with the core's text: their entries are the ones found before it. */
  stopped: ScanStop[];
  /** The positions in `items` of the entries kept from `previous`. */
  kept: Set<number>;
  /** Why the first folder that could not be listed was not (refused with its code, failed, the session ended), else null. */
  failure: UnansweredState | null;
}

/** Text members of a record, or '' where there is none. */
export const text = (value: unknown) => (typeof value === 'string' ? value : '');
/** Number members of a record, or 0 where there is none. */
export const number = (value: unknown) => (typeof value === 'number' && Number.isFinite(value) ? value : 0);

/** Lists every folder in turn, or gives null when the scan was dropped on the way. */
export async function scanFolders<Item extends { path: string }>(
  folders: readonly string[],
  steps: ScanSteps<Item>,
  listing: FolderListing<Item>,
): Promise<FolderScan<Item> | null> {
  const items: Item[] = [];
  const unread: string[] = [];
  const stopped: ScanStop[] = [];
  const kept = new Set<number>();
  let failure: UnansweredState | null = null;
  for (const [index, folder] of folders.entries()) {
    steps.progress(`Scanning ${lastSegment(folder)} (${index + 1}/${folders.length})...`);
    let listed = false;
    try {
      const reply = asObject(await steps.call(listing.command, { folderPath: folder }));
      if (!steps.stillWanted()) return null;
      const records = reply?.[listing.member];
      if (reply?.success === true && Array.isArray(records)) {
        // One at a time: spreading a large folder's records into push() overflows the call stack.
        for (const record of records as Record<string, unknown>[]) items.push(listing.entryOf(record, folder));
        listed = true;
        if (typeof reply.stopped === 'string' && reply.stopped !== '') stopped.push({ folder, text: reply.stopped });
      } else {
        const state = replyState(reply);
        failure ??= state.kind === 'answered' ? refusal(undefined) : state;
      }
    } catch (error) {
      if (!steps.stillWanted()) return null;
      steps.log(`Scan error for ${folder}:`, errorText(error));
      failure ??= failureState(errorText(error));
    }
    if (!listed) {
      unread.push(folder);
      for (const entry of keptFrom(steps.previous ?? [], folder, new Set(items.map((item) => item.path)))) {
        kept.add(items.length);
        items.push(listing.kept ? listing.kept(entry) : entry);
      }
    }
    steps.found?.(items.length);
  }
  return { items, unread, stopped, kept, failure };
}
