import { memo, useState } from 'react';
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
  download: (entry: FileEntry) => void;
  startRename: (entry: FileEntry) => void;
  openShare: (entry: FileEntry) => void;
  typeRename: (name: string) => void;
  finishRename: () => void;
  cancelRename: () => void;
}

interface FileRowProps {
  entry: FileEntry;
  selected: boolean;
  cut: boolean;
  /** The typed name while this row is being renamed, else null. */
  renameText: string | null;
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

// The row buttons show only while the pointer is over the row, so they are
// made only then: a listing of 200 rows would otherwise build 600 hidden buttons.
function RowActions({ entry, handlers }: { entry: FileEntry; handlers: RowHandlers }) {
  const action = (run: (entry: FileEntry) => void) => (event: React.MouseEvent) => {
    event.stopPropagation();
    run(entry);
  };
  return (
    <>
      {!entry.isdir && (
        <button type="button" className="icon-button btn-action-icon btn-action-download" title={TEXTS.download} onClick={action(handlers.download)} onDoubleClick={keepInside}>
          <SpriteIcon icon="download" size={14} />
        </button>
      )}
      <button type="button" className="icon-button btn-action-icon btn-action-rename" title={TEXTS.rename} onClick={action(handlers.startRename)} onDoubleClick={keepInside}>
        <SpriteIcon icon="rename" size={14} />
      </button>
      <button type="button" className="icon-button btn-action-icon btn-action-share" title={TEXTS.shareButton} onClick={action(handlers.openShare)} onDoubleClick={keepInside}>
        <SpriteIcon icon="share" size={14} />
      </button>
    </>
  );
}

export const FileRow = memo(function FileRow({ entry, selected, cut, renameText, handlers }: FileRowProps) {
  const [hovered, setHovered] = useState(false);
  let className = 'filestation__item';
  if (selected) className += ' filestation__item--selected';
  if (cut) className += ' filestation__item--cut';
  return (
    <div
      className={className}
      onMouseEnter={() => setHovered(true)}
      onMouseLeave={() => setHovered(false)}
      onClick={(event) => handlers.clickEntry(entry, event.detail)}
      onDoubleClick={() => handlers.doubleClickEntry(entry)}
      onContextMenu={(event) => handlers.openMenu(event, entry)}
    >
      <span className="filestation__col-check">
        <input type="checkbox" checked={selected} onClick={keepInside} onChange={() => handlers.toggleSelected(entry.path)} />
      </span>
      <span className="filestation__col-icon">
        <FileIcon name={entry.name} isdir={entry.isdir} />
      </span>
      <span className="filestation__col-name">
        {renameText === null ? <span className="filestation__item-name">{entry.name}</span> : <RenameField text={renameText} handlers={handlers} />}
      </span>
      <span className="filestation__col-size">{entry.isdir ? TEXTS.noValue : formatSize(entry.size)}</span>
      <span className="filestation__col-modified">{entry.mtime === null ? TEXTS.noValue : formatModified(entry.mtime)}</span>
      <span className="filestation__col-owner">{entry.owner ?? TEXTS.noValue}</span>
      <span className="filestation__col-actions">{hovered && <RowActions entry={entry} handlers={handlers} />}</span>
    </div>
  );
});
