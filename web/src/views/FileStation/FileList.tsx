import { useMemo } from 'react';
import { FileRow, type RowHandlers } from './FileRow';
import { IconSprite } from './IconSprite';
import { ROOT_PATH } from './paths';
import { TEXTS } from './texts';
import type { FileStationModel } from './useFileStation';

export function FileList({ model }: { model: FileStationModel }) {
  const { entries, selection, clipboard, renaming, loading, path } = model;
  const { clickEntry, doubleClickEntry, toggleSelected, openMenu, download, startRename, openShare, typeRename, finishRename, cancelRename } = model;
  const handlers: RowHandlers = useMemo(
    () => ({
      clickEntry,
      doubleClickEntry,
      toggleSelected,
      openMenu,
      download: (entry) => void download(entry),
      startRename,
      openShare: (entry) => void openShare(entry),
      typeRename,
      finishRename: () => void finishRename(),
      cancelRename,
    }),
    [clickEntry, doubleClickEntry, toggleSelected, openMenu, download, startRename, openShare, typeRename, finishRename, cancelRename],
  );
  const selected = useMemo(() => new Set(selection), [selection]);
  const cut = useMemo(() => new Set(clipboard?.mode === 'cut' ? clipboard.paths : []), [clipboard]);

  let empty: string | null = null;
  if (entries.length === 0) empty = loading ? TEXTS.loading : path === ROOT_PATH ? TEXTS.noShares : TEXTS.emptyFolder;

  return (
    <div className="filestation__list">
      <IconSprite />
      <div className="filestation__list-header">
        <span className="filestation__col-check" />
        <span className="filestation__col-icon" />
        <span className="filestation__col-name">{TEXTS.columnName}</span>
        <span className="filestation__col-size">{TEXTS.columnSize}</span>
        <span className="filestation__col-modified">{TEXTS.columnModified}</span>
        <span className="filestation__col-owner">{TEXTS.columnOwner}</span>
        <span className="filestation__col-actions" />
      </div>
      <div className="filestation__items">
        {empty !== null ? (
          <div className="filestation__empty">{empty}</div>
        ) : (
          entries.map((entry) => (
            <FileRow
              key={entry.path}
              entry={entry}
              selected={selected.has(entry.path)}
              cut={cut.has(entry.path)}
              renameText={renaming?.path === entry.path ? renaming.name : null}
              handlers={handlers}
            />
          ))
        )}
      </div>
    </div>
  );
}
