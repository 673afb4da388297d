import { type MouseEvent as ReactMouseEvent, type PointerEvent as ReactPointerEvent, type RefObject, useEffect, useRef } from 'react';

function holds(box: DOMRect, event: PointerEvent): boolean {
  return event.clientX >= box.left && event.clientX < box.right && event.clientY >= box.top && event.clientY < box.bottom;
}

/**
 * Makes a press on a button of `root` count although the button moved between
 * the pointer going down and coming up: the dialog slid in under a pointer
 * that stood still, or a late reply filled the list above the button. The
 * browser then sends the click to what the two ends have in common, and
 * nothing happens. Here a release inside the box the button had when pressed
 * clicks it; a release elsewhere still cancels the press.
 */
export function useSteadyPress(root: RefObject<HTMLElement | null>): void {
  useEffect(() => {
    const element = root.current;
    if (!element) return undefined;
    let pressed: { button: HTMLButtonElement; box: DOMRect; pointerId: number } | null = null;

    const onDown = (event: PointerEvent) => {
      const button = event.button === 0 && event.target instanceof Element ? event.target.closest('button') : null;
      pressed = button && element.contains(button) ? { button, box: button.getBoundingClientRect(), pointerId: event.pointerId } : null;
    };
    const onUp = (event: PointerEvent) => {
      const press = pressed;
      pressed = null;
      if (!press || press.pointerId !== event.pointerId) return;
      const { button, box } = press;
      // Released on the button itself: the browser clicks it.
      if (event.target instanceof Node && button.contains(event.target)) return;
      if (button.isConnected && !button.disabled && holds(box, event)) button.click();
    };

    element.addEventListener('pointerdown', onDown);
    window.addEventListener('pointerup', onUp);
    return () => {
      element.removeEventListener('pointerdown', onDown);
      window.removeEventListener('pointerup', onUp);
    };
  }, [root]);
}

/**
 * The handlers of a dialog's overlay that close it on a click of the overlay
 * itself, only when the press began there too: a press inside the dialog that
 * ends outside it (the dialog moved, or the pointer did) closes nothing.
 */
export function useOverlayClose(onClose: () => void): {
  onPointerDown: (event: ReactPointerEvent<HTMLElement>) => void;
  onClick: (event: ReactMouseEvent<HTMLElement>) => void;
} {
  const pressedHere = useRef(false);
  return {
    onPointerDown: (event) => {
      pressedHere.current = event.target === event.currentTarget;
    },
    onClick: (event) => {
      if (event.target === event.currentTarget && pressedHere.current) onClose();
    },
  };
}
