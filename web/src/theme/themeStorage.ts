export type Theme = 'dark' | 'light';

export const THEME_STORAGE_KEY = 'tarvelo-pro-theme';

/** Only the exact text "light" selects light; anything else, or nothing, is dark. */
export function parseStoredTheme(stored: string | null | undefined): Theme {
  return stored === 'light' ? 'light' : 'dark';
}

export function otherTheme(theme: Theme): Theme {
  return theme === 'dark' ? 'light' : 'dark';
}

export function readStoredTheme(storage: Pick<Storage, 'getItem'> | undefined): Theme {
  try {
    return parseStoredTheme(storage?.getItem(THEME_STORAGE_KEY));
  } catch {
    // Storage can be switched off; the page still starts, in the dark theme.
    return 'dark';
  }
}

export function storeTheme(storage: Pick<Storage, 'setItem'> | undefined, theme: Theme): void {
  try {
    storage?.setItem(THEME_STORAGE_KEY, theme);
  } catch {
    // Not being able to remember the theme must not break switching it.
  }
}
