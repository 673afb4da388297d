// Every text the File Station view shows, in one place.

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
  deleteTitle: (count: number) => `Delete ${count} item${plural(count)}?`,
  items: (count: number) => `${count} items`,
  selected: (count: number) => `${count} selected`,
  clipboard: (count: number, mode: 'copy' | 'cut') => `📋 ${count} ${mode === 'cut' ? 'cut' : 'copied'}`,
  shareTitle: (name: string) => `Share: ${name}`,
};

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
