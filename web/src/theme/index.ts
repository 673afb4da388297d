export { ThemeProvider } from './ThemeProvider';
export { useTheme, type ThemeContextValue } from './themeContext';
export { THEME_STORAGE_KEY, type Theme } from './themeStorage';
