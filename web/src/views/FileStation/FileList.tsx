import { useLayoutEffect, useMemo, useRef, useState } from 'react';
import { DeviceStateNotice } from '../../components/DeviceStateNotice';
import { FileRow, type RowHandlers } from './FileRow';
import { IconSprite } from './IconSprite';
import { ROOT_PATH } from './paths';
import { TEXTS } from './texts';
import type { FileStationModel } from './useFileStation';

export function FileList({ model }: { model: FileStationModel }) {
  const { entries, selection, clipboard, renaming, loading, path, listState } = model;
  const { clickEntry, doubleClickEntry, toggleSelected, openMenu, openMenuBelow, download, startRename, openShare, typeRename, finishRename, cancelRename } = model;
  // One row at a time is in the Tab order: the one focused last, else the first.
  const [current, setCurrent] = useState<string | null>(null);
  // A folder opened by Enter hands focus to the first row of its listing.
  const refocus = useRef(false);
  const items = useRef<HTMLDivElement>(null);
  const handlers: RowHandlers = useMemo(
    () => ({
      clickEntry,
      doubleClickEntry,
      toggleSelected,
      openMenu,
      openMenuBelow,
      openByKey: (entry) => {
        if (!entry.isdir) return void download(entry);
        refocus.current = true;
        clickEntry(entry, 1);
      },
      focusEntry: setCurrent,
      download: (entry) => void download(entry),
      startRename,
      openShare: (entry) => void openShare(entry),
      typeRename,
      finishRename: () => void finishRename(),
      cancelRename,
    }),
    [clickEntry, doubleClickEntry, toggleSelected, openMenu, openMenuBelow, download, startRename, openShare, typeRename, finishRename, cancelRename],
  );
  useLayoutEffect(() => {
    if (!refocus.current || loading) return;
    refocus.current = false;
    const list = items.current;
    if (list && !list.contains(document.activeElement)) list.querySelector<HTMLElement>('.filestation__item')?.focus();
  }, [entries, loading]);
  const tabbable = entries.some((entry) => entry.path === current) ? current : entries[0]?.path;
  const selected = useMemo(() => new Set(selection), [selection]);
  const cut = useMemo(() => new Set(clipboard?.mode === 'cut' ? clipboard.paths : []), [clipboard]);

  // "Empty" only for a listing that answered: a refused or failed one says what happened instead.
  const unread = !loading && listState.kind !== 'answered' && listState.kind !== 'loading' ? listState : null;
  let empty: string | null = null;
  if (entries.length === 0 && !unread) empty = loading ? TEXTS.loading : path === ROOT_PATH ? TEXTS.noShares : TEXTS.emptyFolder;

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
      <div ref={items} className="filestation__items">
        {unread && <DeviceStateNotice inline state={unread} what={path === ROOT_PATH ? 'the shared folders' : 'the folder'} onRetry={model.reload} />}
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
              tabbable={entry.path === tabbable}
              handlers={handlers}
            />
          ))
        )}
      </div>
    </div>
  );
}
