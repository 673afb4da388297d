import { Moon, Sun } from 'lucide-react';
import { THEME_SHORTCUT_LABEL } from '../lib/shortcuts';
import { useTheme } from '../theme';
import { otherTheme } from '../theme/themeStorage';

export function ThemeSwitch() {
  const { theme, toggleTheme } = useTheme();
  const next = otherTheme(theme);
  return (
    <button
      type="button"
      className={`theme-switch theme-switch--${theme}`}
      title={`Switch to ${next} server console (${THEME_SHORTCUT_LABEL})`}
      aria-label={`Switch to ${next} theme`}
      onClick={toggleTheme}
    >
      <span className="theme-switch__track">
        <Sun size={11} className="theme-switch__icon theme-switch__icon--sun" />
        <Moon size={11} className="theme-switch__icon theme-switch__icon--moon" />
        <span className="theme-switch__thumb" />
      </span>
      <span className="theme-switch__label">{theme === 'dark' ? 'Dark' : 'Light'}</span>
    </button>
  );
}
