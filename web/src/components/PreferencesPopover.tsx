import { ExternalLink, Info, Moon, Sun, X } from 'lucide-react';
import { forwardRef, useCallback, useRef } from 'react';
import { PRODUCT_SOURCE_URL, PRODUCT_WEBSITE_URL } from '../lib/links';
import { VERSION_LABEL } from '../lib/version';
import { openExternalUrl } from '../lib/windowControls';
import { useTheme } from '../theme';
import { useDialogFocus } from './useDialogFocus';

export interface PreferencesPopoverProps {
  onClose: () => void;
}

export const PreferencesPopover = forwardRef<HTMLDivElement, PreferencesPopoverProps>(function PreferencesPopover({ onClose }, ref) {
  const { theme } = useTheme();
  const own = useRef<HTMLDivElement | null>(null);
  useDialogFocus(own, onClose);
  const attach = useCallback(
    (element: HTMLDivElement | null) => {
      own.current = element;
      if (typeof ref === 'function') ref(element);
      else if (ref) ref.current = element;
    },
    [ref],
  );
  return (
    <div ref={attach} className="nas-account-popover" role="dialog" aria-label="App Preferences">
      <div className="nas-account-popover__header">
        <span className="nas-account-popover__title">App Preferences</span>
        <button type="button" className="nas-account-popover__close" title="Close" aria-label="Close preferences" onClick={onClose}>
          <X size={14} />
        </button>
      </div>
      <div className="nas-account-popover__rows">
        <div className="nas-account-popover__row">
          <span className="nas-account-popover__label">
            <Info size={13} /> Version
          </span>
          <span className="nas-account-popover__value nas-account-popover__value--accent">{VERSION_LABEL}</span>
        </div>
        <div className="nas-account-popover__row">
          <span className="nas-account-popover__label">Mode</span>
          <span className="nas-account-popover__value">Local desktop</span>
        </div>
        <div className="nas-account-popover__row">
          <span className="nas-account-popover__label">Platform</span>
          <span className="nas-account-popover__value">Desktop</span>
        </div>
        <div className="nas-account-popover__row">
          <span className="nas-account-popover__label">{theme === 'dark' ? <Moon size={13} /> : <Sun size={13} />} Theme</span>
          <span className="nas-account-popover__value">{theme === 'dark' ? 'Dark server' : 'Light server'}</span>
        </div>
      </div>
      <div className="nas-account-popover__links">
        <button type="button" className="nas-account-popover__link" onClick={() => openExternalUrl(PRODUCT_WEBSITE_URL)}>
          <ExternalLink size={13} /> Website
        </button>
        <button type="button" className="nas-account-popover__link" onClick={() => openExternalUrl(PRODUCT_SOURCE_URL)}>
          <ExternalLink size={13} /> Source code
        </button>
      </div>
    </div>
  );
});
