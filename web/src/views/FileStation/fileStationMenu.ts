// The File Station's context menu and the clicks on its rows.
import { placeBelow, type MenuPlace } from '../../components/useMenuKeys';
import type { FileEntry } from './fileEntries';
import { compress, deletePaths, paste, startRename } from './fileStationEdits';
import { download, openProperties, openShare } from './fileStationLinks';
import { get, navigate, run, set, type Confirm, type MenuState } from './fileStationStore';
import { menuPosition, menuTargets, type MenuAction } from './contextMenuModel';

// A menu on a row whose path is not selected makes that path the whole selection.
function showMenu({ x, y, from }: MenuPlace, entry: FileEntry | null): void {
  if (entry && !get().selection.includes(entry.path)) set({ selection: [entry.path] });
  set({ menu: { ...menuPosition(x, y, window.innerWidth, window.innerHeight), from, entry } });
}

export function openMenu(event: React.MouseEvent, entry: FileEntry | null): void {
  event.preventDefault();
  event.stopPropagation();
  showMenu({ x: event.clientX, y: event.clientY }, entry);
}

/** The menu opened by keyboard on a row: at the row's left edge, below it. */
export function openMenuBelow(row: HTMLElement, entry: FileEntry): void {
  showMenu(placeBelow(row), entry);
}

export function runMenuAction(action: MenuAction, opened: MenuState, confirm: Confirm): void {
  set({ menu: null });
  const { entry } = opened;
  const targets = menuTargets(entry, get().selection);
  switch (action) {
    case 'download':
      if (entry) void download(entry);
      break;
    case 'createFolder':
      set({ newFolder: { open: true, name: '' } });
      break;
    case 'compress':
      void compress(targets);
      break;
    case 'copy':
    case 'cut':
      set({ clipboard: { paths: targets, mode: action } });
      break;
    case 'paste':
      void paste();
      break;
    case 'delete':
      void deletePaths(targets, confirm);
      break;
    case 'rename':
      if (entry) startRename(entry);
      break;
    case 'shareLink':
    case 'qrShare':
      if (entry) void openShare(entry);
      break;
    case 'properties':
      if (entry) void openProperties(entry);
      break;
  }
}

// When a first click opens a folder, the rows change under the pointer: the
// rest of that double click must not open or download what is now beneath it.
export function clickEntry(entry: FileEntry, clickCount: number): void {
  if (clickCount <= 1) run.clickStart = entry.path;
  else return;
  if (get().renaming) return;
  if (entry.isdir) navigate(entry.path);
}

export function doubleClickEntry(entry: FileEntry): void {
  if (run.clickStart === entry.path && !entry.isdir) void download(entry);
}

export function closeMenu(): void {
  set({ menu: null });
}
