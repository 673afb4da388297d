import { type RefObject, useLayoutEffect, useRef } from 'react';

/**
 * Calls `moved` whenever the element's box on the screen may have changed: the
 * element or one of its containers changed size (a late reply filled a section
 * above it, a panel opened beside it), something scrolled, or the window's size
 * changed. Nothing runs while the layout stays put. Gives the function that stops.
 */
export function watchBox(element: HTMLElement, moved: () => void): () => void {
  // What moves an element in a page laid out in boxes changes the size of a box
  // it sits in: observing the element and each of its containers sees that.
  const sizes = new ResizeObserver(moved);
  for (let node: HTMLElement | null = element; node; node = node.parentElement) sizes.observe(node);
  // Scroll events do not bubble; on the document's capture phase they all pass.
  document.addEventListener('scroll', moved, { capture: true, passive: true });
  window.addEventListener('resize', moved);
  return () => {
    sizes.disconnect();
    document.removeEventListener('scroll', moved, { capture: true });
    window.removeEventListener('resize', moved);
  };
}

/**
 * Places an open menu (`place` sets its coordinates) before it is drawn, again on
 * every render, and, for a menu opened on an element (`from`), whenever that
 * element may have moved: the menu stays attached to it, and closes (`onLost`)
 * once the element has left the page. A menu opened at the pointer stays there.
 */
export function useMenuPlace(menu: RefObject<HTMLElement | null>, from: HTMLElement | undefined, place: (menu: HTMLElement) => void, onLost: () => void): void {
  const latest = useRef({ place, onLost });
  latest.current = { place, onLost };

  useLayoutEffect(() => {
    if (menu.current) latest.current.place(menu.current);
  });

  useLayoutEffect(() => {
    const element = menu.current;
    if (!element || !from) return undefined;
    return watchBox(from, () => {
      if (from.isConnected) latest.current.place(element);
      else latest.current.onLost();
    });
  }, [menu, from]);
}
