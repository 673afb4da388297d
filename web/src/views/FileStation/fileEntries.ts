// One row of the file list as the view uses it, read from the device's File
// Station entries (shared folders and folder listings have the same shape).
import type { ReplyOf } from '../../commands';
import { toByteCount } from '../../lib/format';
import { asList, asObject, type JsonObject } from '../../lib/formatSystemInfo';

export interface FileEntry {
  path: string;
  name: string;
  isdir: boolean;
  /** Bytes; 0 when the device sent none. */
  size: number;
  /** Seconds since 1970, or null when absent. */
  mtime: number | null;
  crtime: number | null;
  owner: string | null;
  type: string | null;
}

function seconds(value: unknown): number | null {
  return typeof value === 'number' && Number.isFinite(value) ? value : null;
}

function text(value: unknown): string | null {
  return typeof value === 'string' && value !== '' ? value : null;
}

export function lastSegment(path: string): string {
  const pieces = path.split('/');
  return pieces[pieces.length - 1];
}

/** An entry without a path cannot be selected or acted on, so it is dropped. */
export function readEntry(raw: unknown): FileEntry | null {
  const object = asObject(raw);
  if (!object || typeof object.path !== 'string') return null;
  const additional = asObject(object.additional);
  const time = asObject(additional?.time);
  return {
    path: object.path,
    name: typeof object.name === 'string' ? object.name : lastSegment(object.path),
    isdir: object.isdir === true,
    size: toByteCount(additional?.size),
    mtime: seconds(time?.mtime),
    crtime: seconds(time?.crtime),
    owner: text(asObject(additional?.owner)?.user),
    type: text(additional?.type),
  };
}

export function readEntries(list: unknown): FileEntry[] {
  return asList(list).flatMap((raw) => {
    const entry = readEntry(raw);
    return entry ? [entry] : [];
  });
}

export type Listing = { ok: true; entries: FileEntry[]; total: number } | { ok: false; error: string };

function listing(data: JsonObject, list: unknown[]): Listing {
  const entries = readEntries(list);
  const total = typeof data.total === 'number' && Number.isFinite(data.total) ? data.total : entries.length;
  return { ok: true, entries, total };
}

/** The first sub-error's code of a refused reply, as text. */
function firstSubErrorCode(reply: JsonObject | null): string | null {
  const first = asObject(asList(asObject(reply?.error)?.errors)[0]);
  const code = first?.code;
  return typeof code === 'number' || (typeof code === 'string' && code !== '') ? String(code) : null;
}

// The readers below take any value: a well-formed reply is a `DsmReply` of the
// command's data, but each member is checked before it is used.

/** A `file_list_shares` reply. */
export function readSharesReply(reply: unknown, fallbackError: string): Listing {
  const object = asObject(reply);
  const data = asObject(object?.data);
  if (object?.success === true && data && Array.isArray(data.shares)) return listing(data, data.shares);
  return { ok: false, error: firstSubErrorCode(object) ?? fallbackError };
}

/** A `file_list` reply. */
export function readFilesReply(reply: unknown, error: string): Listing {
  const object = asObject(reply);
  const data = asObject(object?.data);
  if (object?.success === true && data && Array.isArray(data.files)) return listing(data, data.files);
  return { ok: false, error };
}

export type Refusal = { refused: false } | { refused: true; code: number | string | null };

/**
 * Whether the device refused an edit: `success` false, with the code of
 * `error` (or of its first sub-error).
 */
export function readRefusal(reply: unknown): Refusal {
  const object = asObject(reply);
  if (object?.success !== false) return { refused: false };
  const code = asObject(object?.error)?.code;
  if (typeof code === 'number' || (typeof code === 'string' && code !== '')) return { refused: true, code };
  const sub = firstSubErrorCode(object);
  return { refused: true, code: sub };
}

/** The first created link's URL of a `file_share_link` reply, or null. */
export function readShareUrl(reply: ReplyOf<'file_share_link'>): string | null {
  const object = asObject(reply);
  if (object?.success !== true) return null;
  const first = asObject(asList(asObject(object.data)?.links)[0]);
  return typeof first?.url === 'string' && first.url !== '' ? first.url : null;
}

/** The record of a `file_get_info` reply, or null when it has none. */
export function readInfo(reply: ReplyOf<'file_get_info'>): FileEntry | null {
  const object = asObject(reply);
  if (object?.success !== true) return null;
  return readEntry(asList(asObject(object.data)?.files)[0]);
}

/**
 * True when the URL carries a `_sid` query member: such a URL signs in
 * whoever opens it, so it must never be shown for sharing or sent to a
 * QR-code service.
 */
export function carriesSessionId(url: string): boolean {
  const query = url.split('#')[0].split('?').slice(1).join('?');
  return query.split('&').some((member) => {
    const key = member.split('=')[0];
    let decoded = key;
    try {
      decoded = decodeURIComponent(key);
    } catch {
      // An undecodable key is compared as written.
    }
    return decoded.toLowerCase() === '_sid';
  });
}
