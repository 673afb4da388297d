import { describe, expect, it } from 'vitest';
import { isThemeShortcut } from '../../src/lib/shortcuts';
import { otherTheme, parseStoredTheme, readStoredTheme, storeTheme, THEME_STORAGE_KEY } from '../../src/theme/themeStorage';

describe('stored theme', () => {
  it.each([
    [null, 'dark'],
    [undefined, 'dark'],
    ['light', 'light'],
    ['dark', 'dark'],
    ['LIGHT', 'dark'],
    [' light', 'dark'],
    ['', 'dark'],
  ])('%j reads as %s', (stored, expected) => {
    expect(parseStoredTheme(stored)).toBe(expected);
  });

  it('survives storage that throws, in both directions', () => {
    const broken = {
      getItem: () => {
        throw new Error('denied');
      },
      setItem: () => {
        throw new Error('quota');
      },
    };
    expect(readStoredTheme(broken)).toBe('dark');
    expect(() => storeTheme(broken, 'light')).not.toThrow();
  });

  it('writes under its own key and toggles both ways', () => {
    const saved = new Map<string, string>();
    storeTheme({ setItem: (key, value) => void saved.set(key, value) }, 'light');
    expect([...saved]).toEqual([[THEME_STORAGE_KEY, 'light']]);
    expect(THEME_STORAGE_KEY).toBe('tarvelo-pro-theme');
    expect(otherTheme('dark')).toBe('light');
    expect(otherTheme('light')).toBe('dark');
  });
});

describe('theme shortcut', () => {
  const key = (code: string, modifiers: Partial<Record<'ctrlKey' | 'metaKey' | 'shiftKey' | 'altKey', boolean>>) => ({
    code,
    ctrlKey: false,
    metaKey: false,
    shiftKey: false,
    altKey: false,
    ...modifiers,
  });

  it.each([
    ['Ctrl+Shift+L', key('KeyL', { ctrlKey: true, shiftKey: true }), true],
    ['Meta+Shift+L', key('KeyL', { metaKey: true, shiftKey: true }), true],
    ['Ctrl+L', key('KeyL', { ctrlKey: true }), false],
    ['Shift+L', key('KeyL', { shiftKey: true }), false],
    ['Ctrl+Alt+Shift+L', key('KeyL', { ctrlKey: true, shiftKey: true, altKey: true }), false],
    ['Ctrl+Shift+K', key('KeyK', { ctrlKey: true, shiftKey: true }), false],
  ])('%s → %s', (_name, event, expected) => {
    expect(isThemeShortcut(event)).toBe(expected);
  });
});
