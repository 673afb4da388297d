import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { DeviceStateNotice } from '../../components/DeviceStateNotice';
import { useWindowedRows } from '../../lib/useWindowedRows';
import { FileRow, type RowHandlers, type RowMove } from './FileRow';
import { IconSprite } from './IconSprite';
import { ROOT_PATH } from './paths';
import { TEXTS } from './texts';
import type { FileStationModel } from './useFileStation';

/** A row's height in pixels, as the style sheet gives it (.filestation__item). */
export const ROW_HEIGHT = 39;

/** Rows left below the drawn ones when the next page is asked for. */
const PAGE_AHEAD = 40;

export function FileList({ model }: { model: FileStationModel }) {
  const { entries, selection, clipboard, renaming, loading, loadingMore, path, listState, loadMore } = model;
  const { clickEntry, doubleClickEntry, toggleSelected, openMenu, openMenuBelow, download, startRename, openShare, typeRename, finishRename, cancelRename } =
    model;
  // One row at a time is in the Tab order: the one focused last, else the first.
  const [current, setCurrent] = useState<string | null>(null);
  // A folder opened by Enter hands focus to the first row of its listing.
  const refocus = useRef(false);
  const items = useRef<HTMLDivElement>(null);
  // Only the rows in sight are drawn; a row focused by key out of sight is drawn, then focused.
  const rows = useWindowedRows(items, entries.length, ROW_HEIGHT);
  const [focusTo, setFocusTo] = useState<number | null>(null);
  const entriesRef = useRef(entries);
  entriesRef.current = entries;
  const reveal = rows.reveal;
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
      moveFocus: (index: number, move: RowMove) => {
        const last = entriesRef.current.length - 1;
        const target = { ArrowDown: Math.min(last, index + 1), ArrowUp: Math.max(0, index - 1), Home: 0, End: last }[move];
        if (target === index) return;
        reveal(target);
        setFocusTo(target);
      },
      download: (entry) => void download(entry),
      startRename,
      openShare: (entry) => void openShare(entry),
      typeRename,
      finishRename: () => void finishRename(),
      cancelRename,
    }),
    [clickEntry, doubleClickEntry, toggleSelected, openMenu, openMenuBelow, download, startRename, openShare, typeRename, finishRename, cancelRename, reveal],
  );
  useLayoutEffect(() => {
    if (focusTo === null) return;
    const row = items.current?.querySelector<HTMLElement>(`[data-row="${focusTo}"]`);
    if (!row) return;
    setFocusTo(null);
    row.focus();
  }, [focusTo, rows.start, rows.end]);
  // The next page is asked for while the drawn rows near the end of those loaded.
  useEffect(() => {
    if (!loading && rows.end + PAGE_AHEAD >= entries.length) void loadMore();
  }, [loading, rows.end, entries.length, loadMore]);
  // A new folder starts at its top.
  useLayoutEffect(() => {
    if (items.current) items.current.scrollTop = 0;
  }, [path]);
  useLayoutEffect(() => {
    if (!refocus.current || loading) return;
    refocus.current = false;
    const list = items.current;
    if (list && !list.contains(document.activeElement)) list.querySelector<HTMLElement>('.filestation__item')?.focus();
  }, [entries, loading]);
  const shown = entries.slice(rows.start, rows.end);
  const tabbable = shown.some((entry) => entry.path === current) ? current : shown[0]?.path;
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
          <>
            <div className="filestation__spacer" style={{ height: rows.before }} />
            {shown.map((entry, offset) => (
              <FileRow
                key={entry.path}
                entry={entry}
                index={rows.start + offset}
                selected={selected.has(entry.path)}
                cut={cut.has(entry.path)}
                renameText={renaming?.path === entry.path ? renaming.name : null}
                tabbable={entry.path === tabbable}
                handlers={handlers}
              />
            ))}
            <div className="filestation__spacer" style={{ height: rows.after }} />
            {loadingMore && <div className="filestation__empty">{TEXTS.loading}</div>}
          </>
        )}
      </div>
    </div>
  );
}
