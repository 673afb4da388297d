import { type RefObject, useEffect, useRef } from 'react';

const FOCUSABLE = [
  'a[href]',
  'button:not([disabled])',
  'input:not([disabled]):not([type="hidden"])',
  'select:not([disabled])',
  'textarea:not([disabled])',
  'video[controls]',
  'audio[controls]',
  '[tabindex]:not([tabindex="-1"])',
].join(', ');

function focusables(container: HTMLElement): HTMLElement[] {
  return [...container.querySelectorAll<HTMLElement>(FOCUSABLE)].filter((element) => element.getClientRects().length > 0 && !element.closest('[inert]'));
}

/**
 * Notes what has focus now; the function it gives puts focus back there, if that is
 * still in the document and focus is still inside `root` (or was lost with it).
 */
export function rememberFocus(root: HTMLElement): () => void {
  const before = document.activeElement instanceof HTMLElement ? document.activeElement : null;
  return () => {
    const active = document.activeElement;
    if (before?.isConnected && (!active || active === document.body || root.contains(active))) before.focus();
  };
}

// Open dialogs, innermost last: only the innermost one answers keys.
const openDialogs: HTMLElement[] = [];

/**
 * Keeps keyboard focus in a dialog or popover while it is open: focus moves
 * into it when it opens (its first field or control, else the container), Tab
 * and Shift+Tab cycle inside it, Escape calls `onEscape` (when given), and
 * focus goes back to what had it before once the dialog closes.
 */
export function useDialogFocus(container: RefObject<HTMLElement | null>, onEscape?: () => void, open = true): void {
  const escape = useRef(onEscape);
  escape.current = onEscape;

  useEffect(() => {
    const root = container.current;
    if (!open || !root) return undefined;
    const giveBack = rememberFocus(root);
    if (!root.contains(document.activeElement)) {
      const first = focusables(root).find((element) => element.matches('input, select, textarea')) ?? focusables(root)[0];
      if (first) first.focus();
      else {
        if (!root.hasAttribute('tabindex')) root.setAttribute('tabindex', '-1');
        root.focus();
      }
    }

    openDialogs.push(root);
    const onKeyDown = (event: KeyboardEvent) => {
      if (openDialogs[openDialogs.length - 1] !== root) return;
      if (event.key === 'Escape' && escape.current) {
        event.preventDefault();
        event.stopPropagation();
        escape.current();
        return;
      }
      if (event.key !== 'Tab') return;
      const items = focusables(root);
      if (!items.length) {
        event.preventDefault();
        return;
      }
      const first = items[0];
      const last = items[items.length - 1];
      const active = document.activeElement;
      if (event.shiftKey && (active === first || !root.contains(active))) {
        event.preventDefault();
        last.focus();
      } else if (!event.shiftKey && (active === last || !root.contains(active))) {
        event.preventDefault();
        first.focus();
      }
    };
    document.addEventListener('keydown', onKeyDown, true);
    return () => {
      document.removeEventListener('keydown', onKeyDown, true);
      openDialogs.splice(openDialogs.indexOf(root), 1);
      giveBack();
    };
  }, [container, open]);
}
