// Which entries the context menu offers, and where it opens. Pure, so that
// the selection rules can be checked case by case.
import type { FileEntry } from './fileEntries';
import { archiveName } from './paths';
import { countedTexts, TEXTS } from './texts';

export type MenuAction = 'download' | 'createFolder' | 'compress' | 'copy' | 'cut' | 'paste' | 'delete' | 'rename' | 'shareLink' | 'qrShare' | 'properties';

export interface MenuItem {
  action: MenuAction;
  label: string;
  danger: boolean;
  /** A divider line stands before the item. */
  dividerBefore: boolean;
}

export interface MenuContext {
  /** The right-clicked row, or null for the view's background. */
  entry: FileEntry | null;
  selection: readonly string[];
  clipboardCount: number;
  insideFolder: boolean;
}

/** The paths a menu action works on: the selection, else the right-clicked row. */
export function menuTargets(entry: FileEntry | null, selection: readonly string[]): string[] {
  if (selection.length > 0) return [...selection];
  return entry ? [entry.path] : [];
}

// These entries open a group of their own.
const GROUP_STARTS = new Set<MenuAction>(['createFolder', 'copy', 'delete', 'shareLink', 'properties']);

export function menuItems({ entry, selection, clipboardCount, insideFolder }: MenuContext): MenuItem[] {
  const targets = menuTargets(entry, selection);
  const count = targets.length;
  const multi = count > 1;
  const single = entry !== null && !multi;
  const candidates: [MenuAction, boolean, string][] = [
    ['download', single && !entry.isdir, TEXTS.download],
    ['createFolder', insideFolder, TEXTS.createFolder],
    ['compress', count > 0 && insideFolder, multi ? countedTexts.compressMany(count) : countedTexts.compressOne(archiveName(targets))],
    ['copy', count > 0, multi ? countedTexts.copyMany(count) : TEXTS.copy],
    ['cut', count > 0, multi ? countedTexts.cutMany(count) : TEXTS.cut],
    ['paste', clipboardCount > 0 && insideFolder, countedTexts.pasteMenu(clipboardCount)],
    ['delete', count > 0, multi ? countedTexts.deleteMany(count) : TEXTS.delete],
    ['rename', single, TEXTS.rename],
    ['shareLink', single, TEXTS.shareLink],
    ['qrShare', single, TEXTS.qrShare],
    ['properties', single, TEXTS.properties],
  ];
  const items: MenuItem[] = [];
  for (const [action, shown, label] of candidates) {
    if (!shown) continue;
    items.push({ action, label, danger: action === 'delete', dividerBefore: items.length > 0 && GROUP_STARTS.has(action) });
  }
  return items;
}

const MENU_ROOM = { width: 240, height: 400 };

/** The menu's top-left corner: at the pointer, kept inside the window's room for it. */
export function menuPosition(pointerX: number, pointerY: number, windowWidth: number, windowHeight: number) {
  return {
    left: Math.min(pointerX, windowWidth - MENU_ROOM.width),
    top: Math.min(pointerY, windowHeight - MENU_ROOM.height),
  };
}
