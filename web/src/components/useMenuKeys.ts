import { type RefObject, useEffect, useRef } from 'react';

const ITEMS = '[role="menuitem"]:not([disabled])';

/**
 * Keyboard for a popup menu while it is open: focus moves to its first item,
 * the arrow keys, Home and End move between the items, Escape and Tab close it,
 * and focus goes back to what had it before (the element the menu was opened on).
 */
export function useMenuKeys(menu: RefObject<HTMLElement | null>, open: boolean, onClose: () => void): void {
  const close = useRef(onClose);
  close.current = onClose;

  useEffect(() => {
    const root = menu.current;
    if (!open || !root) return undefined;
    const before = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const items = () => [...root.querySelectorAll<HTMLElement>(ITEMS)];
    items()[0]?.focus();

    const onKeyDown = (event: KeyboardEvent) => {
      const list = items();
      const at = list.indexOf(document.activeElement as HTMLElement);
      let next = -1;
      if (event.key === 'ArrowDown') next = (at + 1) % list.length;
      else if (event.key === 'ArrowUp') next = at <= 0 ? list.length - 1 : at - 1;
      else if (event.key === 'Home') next = 0;
      else if (event.key === 'End') next = list.length - 1;
      else if (event.key === 'Escape' || event.key === 'Tab') {
        event.preventDefault();
        event.stopPropagation();
        close.current();
        return;
      } else return;
      event.preventDefault();
      list[next]?.focus();
    };
    document.addEventListener('keydown', onKeyDown, true);
    return () => {
      document.removeEventListener('keydown', onKeyDown, true);
      const active = document.activeElement;
      if (before?.isConnected && (!active || active === document.body || root.contains(active))) before.focus();
    };
  }, [menu, open]);
}
