import { createElement } from 'react';
import { renderToString } from 'react-dom/server';
import { describe, expect, it } from 'vitest';
import { startPathFor } from '../../src/lib/startLocation';
import { ThemeProvider, useTheme } from '../../src/theme';

describe('start location', () => {
  it.each([
    ['/', '/app'],
    ['/index.html', '/app'],
    ['/app', null],
    ['/app/files', null],
    ['/index.htm', null],
    ['/nowhere', null],
  ])('%s → %s', (pathname, expected) => {
    expect(startPathFor(pathname)).toBe(expected);
  });
});

describe('useTheme', () => {
  function ThemeName() {
    return createElement('span', null, useTheme().theme);
  }

  it('throws its own message outside the provider', () => {
    expect(() => renderToString(createElement(ThemeName))).toThrow('useTheme must be used inside ThemeProvider');
  });

  it('starts dark inside the provider when nothing can be read', () => {
    expect(renderToString(createElement(ThemeProvider, null, createElement(ThemeName)))).toBe('<span>dark</span>');
  });
});
