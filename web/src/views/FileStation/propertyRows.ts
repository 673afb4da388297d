// The rows of the properties dialog, in the order shown.
import type { FileEntry } from './fileEntries';
import { formatDateTime, formatSize } from './formats';
import { TEXTS } from './texts';

export function propertyRows(entry: FileEntry): [string, string][] {
  const rows: [string, string][] = [
    [TEXTS.columnName, entry.name],
    [TEXTS.path, entry.path],
    [TEXTS.type, entry.isdir ? TEXTS.folderType : (entry.type ?? TEXTS.fileType)],
    [TEXTS.columnSize, formatSize(entry.size)],
    [TEXTS.columnOwner, entry.owner ?? TEXTS.noValue],
  ];
  if (entry.mtime !== null) rows.push([TEXTS.columnModified, formatDateTime(entry.mtime)]);
  if (entry.crtime !== null) rows.push([TEXTS.created, formatDateTime(entry.crtime)]);
  return rows;
}
