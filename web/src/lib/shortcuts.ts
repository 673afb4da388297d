// On Linux the Ctrl key plays the part of the Command key; Meta is accepted too.
export interface ModifierKeyEvent {
  code: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
}

export function isPrimaryModifier(event: ModifierKeyEvent): boolean {
  return event.ctrlKey || event.metaKey;
}

/** Ctrl+Shift+L on the physical L key, whatever the keyboard layout. */
export function isThemeShortcut(event: ModifierKeyEvent): boolean {
  return event.code === 'KeyL' && isPrimaryModifier(event) && event.shiftKey && !event.altKey;
}

export const THEME_SHORTCUT_LABEL = 'Ctrl+Shift+L';
