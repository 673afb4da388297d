// The saved list in the encrypted store, and the one-time move of the plain
// list that earlier versions kept in local storage.
import { call } from '../../commands';
import type { NasConnection } from './types';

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
 * Writes the whole list. Resolves whether the native store took it; a failure
 * is only a warning, since the next change writes the whole list again.
 */
export async function saveConnections(connections: NasConnection[]): Promise<boolean> {
  try {
    await call('secure_save', { userUid: STORE_USER, key: STORE_KEY, data: storedListText(connections) });
    return true;
  } catch (error) {
    console.warn('Failed to save encrypted:', error);
    return false;
  }
}

function readLegacyList(): string | null {
  try {
    return globalThis.localStorage?.getItem(LEGACY_STORAGE_KEY) ?? null;
  } catch {
    return null;
  }
}

/**
 * Reads the saved list: the encrypted one, else the plain list of an earlier
 * version, which goes once its encrypted copy is known to be written. Rejects
 * when the store cannot be read or the text is not a list.
 */
export async function loadStoredList(): Promise<NasConnection[]> {
  const stored = await call('secure_load', { userUid: STORE_USER, key: STORE_KEY });
  if (typeof stored === 'string' && stored !== '') return parseStoredList(stored);
  const legacy = readLegacyList();
  if (legacy === null) return [];
  const connections = parseStoredList(legacy);
  if (await saveConnections(connections)) globalThis.localStorage.removeItem(LEGACY_STORAGE_KEY);
  return connections;
}
