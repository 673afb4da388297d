import { type RefObject, useEffect, useRef } from 'react';
import { rememberFocus } from './useDialogFocus';

/** Where a context menu opens: a pointer position, or below an element for a menu opened by keyboard. */
export type MenuPlace = { x: number; y: number; from?: HTMLElement };

/** The menu key, and Shift+F10, open an element's context menu. */
export const isMenuKey = (event: Pick<KeyboardEvent, 'key' | 'shiftKey' | 'ctrlKey' | 'altKey' | 'metaKey'>) =>
  event.key === 'ContextMenu' || (event.key === 'F10' && event.shiftKey && !event.ctrlKey && !event.altKey && !event.metaKey);

/** A place below the element, for a menu opened without a pointer. */
export function placeBelow(element: HTMLElement): MenuPlace {
  const box = element.getBoundingClientRect();
  return { x: Math.round(box.left), y: Math.round(box.bottom), from: element };
}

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
    const giveBack = rememberFocus(root);
    const items = () => [...root.querySelectorAll<HTMLElement>(ITEMS)];
    items()[0]?.focus();

    const onKeyDown = (event: KeyboardEvent) => {
      const list = items();
      const at = list.indexOf(document.activeElement as HTMLElement);
      let next: number;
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
      giveBack();
    };
  }, [menu, open]);
}
