import { ArrowDown, ArrowUp, Bell, SlidersHorizontal } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { formatMonitorRate } from '../lib/format';
import { asObject, networkRate } from '../lib/formatSystemInfo';
import { useConnectionStore } from '../stores/connectionStore';
import { BrandLogo } from './BrandLogo';
import { PreferencesPopover } from './PreferencesPopover';
import { ThemeSwitch } from './ThemeSwitch';
import { WindowButtons } from './WindowButtons';

// The native side starts a window drag on a press whose target itself carries
// this attribute, so it goes on the bar and the brand, not on their buttons.
const DRAG_REGION = { 'data-tarvelo-drag-region': '' };

export function Titlebar() {
  const hasActiveNas = useConnectionStore((state) => state.activeNas !== null);
  // The device's rate as the view that polls it last read it; nothing while no view reads it.
  const utilization = useConnectionStore((state) => state.systemInfo?.utilization ?? null);
  const rate = asObject(utilization) === null ? null : networkRate(utilization);
  const [preferencesOpen, setPreferencesOpen] = useState(false);
  const buttonRef = useRef<HTMLButtonElement>(null);
  const popoverRef = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!preferencesOpen) return;
    const onPointerDown = (event: MouseEvent) => {
      const target = event.target as Node | null;
      if (target && (buttonRef.current?.contains(target) || popoverRef.current?.contains(target))) return;
      setPreferencesOpen(false);
    };
    document.addEventListener('mousedown', onPointerDown);
    return () => document.removeEventListener('mousedown', onPointerDown);
  }, [preferencesOpen]);

  return (
    <header className="titlebar" {...DRAG_REGION}>
      <span className="titlebar__line" aria-hidden="true" />
      <WindowButtons />
      <div className="titlebar__brand" {...DRAG_REGION}>
        <BrandLogo size={24} />
        <span className="titlebar__brand-name">Tarvelo</span>
        <span className="titlebar__brand-pill">PRO</span>
      </div>
      <div className="titlebar__spacer" {...DRAG_REGION} />
      {hasActiveNas && rate !== null && (
        <div className="titlebar__stats" title="The device's network rate">
          <span className="titlebar__stat titlebar__stat--up">
            <ArrowUp size={11} /> {formatMonitorRate(rate.tx)}
          </span>
          <span className="titlebar__stat titlebar__stat--down">
            <ArrowDown size={11} /> {formatMonitorRate(rate.rx)}
          </span>
        </div>
      )}
      <div className="titlebar__actions">
        <ThemeSwitch />
        <button type="button" className="icon-button titlebar__action" title="Notifications" aria-label="Notifications">
          <Bell size={15} />
        </button>
        <button
          ref={buttonRef}
          type="button"
          className={preferencesOpen ? 'icon-button titlebar__action active' : 'icon-button titlebar__action'}
          title="App Preferences"
          aria-label="App Preferences"
          aria-expanded={preferencesOpen}
          onClick={() => setPreferencesOpen((open) => !open)}
        >
          <SlidersHorizontal size={15} />
        </button>
      </div>
      {preferencesOpen && <PreferencesPopover ref={popoverRef} onClose={() => setPreferencesOpen(false)} />}
    </header>
  );
}
