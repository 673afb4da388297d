import { useCallback, useEffect, useMemo, useState, type ReactNode } from 'react';
import { isThemeShortcut } from '../lib/shortcuts';
import { ThemeContext } from './themeContext';
import { otherTheme, readStoredTheme, storeTheme, type Theme } from './themeStorage';

function safeLocalStorage(): Storage | undefined {
  try {
    return window.localStorage;
  } catch {
    return undefined;
  }
}

export function ThemeProvider({ children }: { children: ReactNode }) {
  const [theme, setTheme] = useState<Theme>(() => readStoredTheme(safeLocalStorage()));
  const toggleTheme = useCallback(() => setTheme(otherTheme), []);

  useEffect(() => {
    const root = document.documentElement;
    root.setAttribute('data-theme', theme);
    root.style.colorScheme = theme;
    storeTheme(safeLocalStorage(), theme);
  }, [theme]);

  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (!isThemeShortcut(event)) return;
      event.preventDefault();
      toggleTheme();
    };
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, [toggleTheme]);

  const value = useMemo(() => ({ theme, setTheme, toggleTheme }), [theme, toggleTheme]);
  return <ThemeContext.Provider value={value}>{children}</ThemeContext.Provider>;
}
