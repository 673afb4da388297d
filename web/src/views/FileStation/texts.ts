// Every text the File Station view shows, in one place.
import { showBidiControls } from '../../lib/deviceText';

export const TEXTS = {
  sharedFolders: 'Shared Folders',
  goUp: 'Go up',
  root: 'Root',
  newFolder: 'New Folder',
  newFolderTitle: 'New folder',
  paste: 'Paste',
  deleteSelected: 'Delete selected',
  refresh: 'Refresh',
  folderNamePlaceholder: 'Folder name...',
  create: 'Create',
  cancel: 'Cancel',
  columnName: 'Name',
  columnSize: 'Size',
  columnModified: 'Modified',
  columnOwner: 'Owner',
  download: 'Download',
  rename: 'Rename',
  shareButton: 'Share / QR',
  loading: 'Loading...',
  emptyFolder: 'Empty folder',
  noShares: 'No shared folders',
  noActions: 'No actions available',
  createFolder: 'Create Folder',
  copy: 'Copy',
  cut: 'Cut',
  delete: 'Delete',
  shareLink: 'Share Link',
  qrShare: 'QR Code Share',
  properties: 'Properties',
  scanToDownload: 'Scan to download',
  qrAlt: 'QR Code',
  copyLink: 'Copy',
  deleteMessage: 'This action cannot be undone. The selected items will be permanently removed from your NAS.',
  path: 'Path',
  type: 'Type',
  created: 'Created',
  folderType: 'Folder',
  fileType: 'File',
  noValue: '—',
} as const;

export const ERRORS = {
  listShares: 'Failed to list shares',
  listFiles: 'Failed to list files',
  connection: 'Connection error',
  shareFailed: 'Could not create a share link',
  // The only link at hand would hand the session to whoever receives it.
  shareCarriesSession: 'Could not create a share link: the device answered a link that carries the session id',
} as const;

const plural = (count: number) => (count > 1 ? 's' : '');

export const countedTexts = {
  compressMany: (count: number) => `Compress ${count} items`,
  compressOne: (archive: string) => `Compress to ${archive}.zip`,
  copyMany: (count: number) => `Copy ${count} items`,
  cutMany: (count: number) => `Cut ${count} items`,
  deleteMany: (count: number) => `Delete ${count} items`,
  pasteMenu: (count: number) => `Paste (${count} item${plural(count)})`,
  pasteButton: (count: number) => `Paste (${count})`,
  deleteButton: (count: number) => `Delete (${count})`,
  /** One entry is named (its direction controls written out); several are counted. */
  deleteTitle: (names: string[]) => (names.length === 1 ? `Delete ${showBidiControls(names[0])}?` : `Delete ${names.length} item${plural(names.length)}?`),
  items: (count: number) => `${count} items`,
  selected: (count: number) => `${count} selected`,
  clipboard: (count: number, mode: 'copy' | 'cut') => `📋 ${count} ${mode === 'cut' ? 'cut' : 'copied'}`,
  shareTitle: (name: string) => `Share: ${name}`,
};

const names = (paths: readonly string[]) => paths.map((path) => path.split('/').pop() || path).join(', ');
const folderName = (path: string) => path.split('/').pop() || 'Shared Folders';

/** What a paste that the device started did not do, by what the touched folders list afterwards. */
export function pasteIncompleteText(outcome: { notArrived: string[]; notLeft: string[]; unknown: string[] }, destination: string, cut: boolean): string {
  const parts: string[] = [];
  if (outcome.notArrived.length > 0) parts.push(`${names(outcome.notArrived)} did not arrive in ${folderName(destination)}`);
  if (outcome.notLeft.length > 0) {
    const sources = [...new Set(outcome.notLeft.map((path) => folderName(path.slice(0, path.lastIndexOf('/')))))];
    parts.push(`${names(outcome.notLeft)} did not leave ${sources.join(', ')}`);
  }
  if (outcome.unknown.length > 0) parts.push(`${names(outcome.unknown)} could not be checked: a folder could not be listed in full`);
  const refused = outcome.notArrived.length + outcome.notLeft.length > 0 ? ' The device refused or is still at work.' : '';
  return `Paste not complete: ${parts.join('; ')}.${refused}${cut ? ' The cut stays for another paste.' : ''}`;
}

/** The edits whose refusal by the device is reported with the device's code. */
export type EditKind = 'createFolder' | 'rename' | 'delete' | 'paste' | 'compress' | 'share';

const EDIT_NAMES: Record<EditKind, string> = {
  createFolder: 'Create folder failed',
  rename: 'Rename failed',
  delete: 'Delete failed',
  paste: 'Paste failed',
  compress: 'Compress failed',
  share: ERRORS.shareFailed,
};

/** "{edit} failed (error {code})", or without the code when the device sent none. */
export function refusalText(kind: EditKind, code: number | string | null): string {
  return code === null ? EDIT_NAMES[kind] : `${EDIT_NAMES[kind]} (error ${code})`;
}
