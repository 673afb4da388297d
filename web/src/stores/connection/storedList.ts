// The saved list in the encrypted store, and the one-time move of the plain
// list that earlier versions kept in local storage.
import { bugLog } from '../../lib/bugLog';
import { call } from '../../commands';
import type { KeyPlace } from '../../commands/store';
import type { NasConnection } from './types';
import { errorText } from '../../lib/invoke';

export const STORE_USER = 'local-desktop';
export const STORE_KEY = 'nas_connections';
/** The plain-text list of earlier versions, read once and removed after it is saved encrypted. */
export const LEGACY_STORAGE_KEY = `tarvelos_nas_${STORE_USER}`;

/** A stored entry never carries a session id, whatever an older version wrote. */
function withoutSid(entry: NasConnection): NasConnection {
  if (!entry || typeof entry !== 'object' || !('sid' in entry)) return entry;
  const { sid: _sid, ...rest } = entry as NasConnection & { sid?: unknown };
  return rest;
}

/** Reads a stored list: every entry starts offline and loses any session id. */
export function parseStoredList(text: string): NasConnection[] {
  const parsed: unknown = JSON.parse(text);
  if (!Array.isArray(parsed)) throw new Error('stored connections are not a list');
  return parsed.map((entry: NasConnection) => ({ ...withoutSid(entry), status: 'offline' }));
}

export function storedListText(connections: NasConnection[]): string {
  return JSON.stringify(connections.map(withoutSid));
}

/**
 * Set while the saved list could not be read: no save may then write over it,
 * until the user chooses to set the unreadable files aside (startNewList).
 */
let unreadableList = false;

/**
 * Writes the whole list. Resolves whether the native store took it; a failure
 * is only a warning, since the next change writes the whole list again.
 */
export async function saveConnections(connections: NasConnection[]): Promise<boolean> {
  if (unreadableList) return false;
  try {
    await call('secure_save', { userUid: STORE_USER, key: STORE_KEY, data: storedListText(connections) });
    return true;
  } catch (error) {
    bugLog.warn('Failed to save encrypted:', errorText(error));
    return false;
  }
}

/**
 * On the user's word: the native store renames what it could not read aside
 * (kept whole) and keeps this list as the new one. Rejects with the store's
 * text when even that fails; saves stay held back then.
 */
export async function startNewList(connections: NasConnection[]): Promise<void> {
  await call('secure_save', { userUid: STORE_USER, key: STORE_KEY, data: storedListText(connections), setAside: true });
  unreadableList = false;
}

function readLegacyList(): string | null {
  try {
    return globalThis.localStorage?.getItem(LEGACY_STORAGE_KEY) ?? null;
  } catch {
    return null;
  }
}

export interface StoredList {
  connections: NasConnection[];
  /** Where the key of the saved passwords lives; null when the store did not say. */
  keyPlace: KeyPlace | null;
}

/**
 * Reads the saved list: the encrypted one, else the plain list of an earlier
 * version, which goes once its encrypted copy is known to be written. Rejects
 * when the store cannot be read or the text is not a list; no save writes over
 * the list until startNewList.
 */
export async function loadStoredList(): Promise<StoredList> {
  let stored: string | null;
  let keyPlace: KeyPlace | null = null;
  try {
    const answer = await call('secure_load', { userUid: STORE_USER, key: STORE_KEY, withKeyPlace: true });
    if (answer !== null && typeof answer === 'object') {
      stored = answer.text;
      keyPlace = answer.keyPlace;
    } else {
      stored = answer;
    }
    if (typeof stored === 'string' && stored !== '') return { connections: parseStoredList(stored), keyPlace };
  } catch (error) {
    unreadableList = true;
    throw error;
  }
  const legacy = readLegacyList();
  if (legacy === null) return { connections: [], keyPlace };
  const connections = parseStoredList(legacy);
  if (await saveConnections(connections)) globalThis.localStorage.removeItem(LEGACY_STORAGE_KEY);
  return { connections, keyPlace };
}
