import { memo, useState, type KeyboardEvent } from 'react';
import { FileName } from '../../components/DeviceText';
import { isMenuKey } from '../../components/useMenuKeys';
import type { FileEntry } from './fileEntries';
import { FileIcon } from './FileIcon';
import { formatModified, formatSize } from './formats';
import { SpriteIcon } from './IconSprite';
import { TEXTS } from './texts';

export interface RowHandlers {
  /** A click on the row; `clickCount` is the event's count within a run of clicks. */
  clickEntry: (entry: FileEntry, clickCount: number) => void;
  doubleClickEntry: (entry: FileEntry) => void;
  toggleSelected: (path: string) => void;
  openMenu: (event: React.MouseEvent, entry: FileEntry | null) => void;
  /** The menu opened by keyboard on a row, placed below it. */
  openMenuBelow: (row: HTMLElement, entry: FileEntry) => void;
  /** Enter on a row: a folder opens, a file downloads (its click and its double click). */
  openByKey: (entry: FileEntry) => void;
  /** The row that Tab reaches in the list: the one focused last. */
  focusEntry: (path: string) => void;
  /** Moves focus from the row at `index` by a row key; the list draws the row first when it is out of sight. */
  moveFocus: (index: number, move: RowMove) => void;
  download: (entry: FileEntry) => void;
  startRename: (entry: FileEntry) => void;
  openShare: (entry: FileEntry) => void;
  typeRename: (name: string) => void;
  finishRename: () => void;
  cancelRename: () => void;
}

interface FileRowProps {
  entry: FileEntry;
  /** The row's place in the whole listing. */
  index: number;
  selected: boolean;
  cut: boolean;
  /** The typed name while this row is being renamed, else null. */
  renameText: string | null;
  /** Whether Tab stops at this row (one row of the list at a time). */
  tabbable: boolean;
  handlers: RowHandlers;
}

// Clicks on the row's own controls must not open the row.
const keepInside = (event: React.SyntheticEvent) => event.stopPropagation();

function RenameField({ text, handlers }: { text: string; handlers: RowHandlers }) {
  return (
    <input
      className="filestation__rename-input"
      autoFocus
      value={text}
      onChange={(event) => handlers.typeRename(event.target.value)}
      onKeyDown={(event) => {
        if (event.key === 'Enter') handlers.finishRename();
        else if (event.key === 'Escape') handlers.cancelRename();
      }}
      onBlur={handlers.finishRename}
      onClick={keepInside}
      onDoubleClick={keepInside}
    />
  );
}

// The row buttons show only while the pointer is over the row or focus is inside
// it, so they are made only then: a listing of 200 rows would otherwise build 600
// hidden buttons.
function RowActions({ entry, handlers }: { entry: FileEntry; handlers: RowHandlers }) {
  const action = (run: (entry: FileEntry) => void) => (event: React.MouseEvent) => {
    event.stopPropagation();
    run(entry);
  };
  return (
    <>
      {!entry.isdir && (
        <button
          type="button"
          className="icon-button btn-action-icon btn-action-download"
          title={TEXTS.download}
          onClick={action(handlers.download)}
          onDoubleClick={keepInside}
        >
          <SpriteIcon icon="download" size={14} />
        </button>
      )}
      <button
        type="button"
        className="icon-button btn-action-icon btn-action-rename"
        title={TEXTS.rename}
        onClick={action(handlers.startRename)}
        onDoubleClick={keepInside}
      >
        <SpriteIcon icon="rename" size={14} />
      </button>
      <button
        type="button"
        className="icon-button btn-action-icon btn-action-share"
        title={TEXTS.shareButton}
        onClick={action(handlers.openShare)}
        onDoubleClick={keepInside}
      >
        <SpriteIcon icon="share" size={14} />
      </button>
    </>
  );
}

/** The keys that move focus between rows: the arrows one row, Home and End to the first and last. */
export type RowMove = 'ArrowDown' | 'ArrowUp' | 'Home' | 'End';
const ROW_MOVES = new Set<string>(['ArrowDown', 'ArrowUp', 'Home', 'End']);

export const FileRow = memo(function FileRow({ entry, index, selected, cut, renameText, tabbable, handlers }: FileRowProps) {
  const [hovered, setHovered] = useState(false);
  const [focused, setFocused] = useState(false);
  let className = 'filestation__item';
  if (selected) className += ' filestation__item--selected';
  if (cut) className += ' filestation__item--cut';
  // The row takes focus: Enter opens it, Space selects it, the arrows, Home and End
  // move between rows (those of the whole listing, drawn or not), the menu key and Shift+F10 open its menu (also from its buttons).
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const onRow = event.target === event.currentTarget;
    if (isMenuKey(event) && renameText === null) {
      event.preventDefault();
      handlers.openMenuBelow(event.currentTarget, entry);
    } else if (!onRow) {
      return;
    } else if (event.key === 'Enter') {
      event.preventDefault();
      handlers.openByKey(entry);
    } else if (event.key === ' ') {
      event.preventDefault();
      handlers.toggleSelected(entry.path);
    } else if (ROW_MOVES.has(event.key)) {
      event.preventDefault();
      handlers.moveFocus(index, event.key as RowMove);
    }
  };
  return (
    <div
      className={className}
      data-row={index}
      tabIndex={tabbable ? 0 : -1}
      onMouseEnter={() => setHovered(true)}
      onMouseLeave={() => setHovered(false)}
      onFocus={() => {
        setFocused(true);
        handlers.focusEntry(entry.path);
      }}
      onBlur={(event) => {
        if (!event.currentTarget.contains(event.relatedTarget)) setFocused(false);
      }}
      onKeyDown={onKeyDown}
      onClick={(event) => handlers.clickEntry(entry, event.detail)}
      onDoubleClick={() => handlers.doubleClickEntry(entry)}
      onContextMenu={(event) => handlers.openMenu(event, entry)}
    >
      <span className="filestation__col-check">
        <input
          type="checkbox"
          aria-label={entry.name}
          tabIndex={focused ? 0 : -1}
          checked={selected}
          onClick={keepInside}
          onChange={() => handlers.toggleSelected(entry.path)}
        />
      </span>
      <span className="filestation__col-icon">
        <FileIcon name={entry.name} isdir={entry.isdir} />
      </span>
      <span className="filestation__col-name">
        {renameText === null ? (
          <span className="filestation__item-name">
            <FileName name={entry.name} />
          </span>
        ) : (
          <RenameField text={renameText} handlers={handlers} />
        )}
      </span>
      <span className="filestation__col-size">{entry.isdir ? TEXTS.noValue : formatSize(entry.size)}</span>
      <span className="filestation__col-modified">{entry.mtime === null ? TEXTS.noValue : formatModified(entry.mtime)}</span>
      <span className="filestation__col-owner">{entry.owner ?? TEXTS.noValue}</span>
      <span className="filestation__col-actions">{(hovered || focused) && <RowActions entry={entry} handlers={handlers} />}</span>
    </div>
  );
});
