// @vitest-environment happy-dom
import { act, createElement } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, describe, expect, it } from 'vitest';
import type { MediaItem } from '../../src/views/Media/libraryLogic';
import { cardsToDraw, FIRST_CARDS, MediaRow, MORE_CARDS } from '../../src/views/Media/MediaRow';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const CARD = 152; // a card and the gap after it

const item = (index: number): MediaItem => ({
  id: `/v/${index}.mkv`,
  path: `/v/${index}.mkv`,
  name: `${index}.mkv`,
  cleanName: `Title ${index}`,
  size: 0,
  mtime: 0,
  folder: '/v',
  category: 'Uncategorized',
});

let root: Root | null = null;
afterEach(() => {
  if (root) act(() => root!.unmount());
  root = null;
});

function mount(count: number) {
  const host = document.createElement('div');
  document.body.append(host);
  root = createRoot(host);
  const items = Array.from({ length: count }, (_, index) => item(index));
  act(() => root!.render(createElement(MediaRow, { title: 'Movies', icon: null, items, onPlay: () => {} })));
  return host;
}

const cards = (host: HTMLElement) => host.querySelectorAll('[data-testid="media-card"]').length;

describe('a video row', () => {
  it.each([
    // total, drawn, pixels still ahead, row width → cards to draw
    [10_000, FIRST_CARDS, 2_400, 1_200, FIRST_CARDS],
    [10_000, FIRST_CARDS, 1_200, 1_200, FIRST_CARDS + MORE_CARDS],
    [10_000, FIRST_CARDS, 0, 1_200, FIRST_CARDS + MORE_CARDS],
    [30, FIRST_CARDS, 0, 1_200, 30],
    [30, 30, 0, 1_200, 30],
    [5, FIRST_CARDS, 0, 1_200, FIRST_CARDS],
  ])('of %i cards with %i drawn, %i px ahead of a %i px row, draws %i', (total, drawn, ahead, width, expected) => {
    expect(cardsToDraw(total, drawn, ahead, width)).toBe(expected);
  });

  it('draws its first screens of a long row, says the whole count, and draws more as it is scrolled toward its end', () => {
    const host = mount(10_000);
    expect(cards(host)).toBe(FIRST_CARDS);
    expect(host.querySelector('.media-row__count')?.textContent).toBe('10000');
    expect(host.querySelector('[aria-label="Scroll right"]')).not.toBeNull();

    // Lay the row out as a 1,200 px window would: each drawn card takes its width.
    const scroller = host.querySelector<HTMLElement>('.media-row__scroll')!;
    let left = 0;
    Object.defineProperties(scroller, {
      clientWidth: { get: () => 1_200 },
      scrollWidth: { get: () => scroller.children.length * CARD },
      scrollLeft: { get: () => left, set: (value: number) => (left = value) },
    });
    const scrollTo = (value: number) => act(() => void ((left = value), scroller.dispatchEvent(new Event('scroll'))));

    scrollTo(CARD * 2);
    expect(cards(host)).toBe(FIRST_CARDS);
    scrollTo(scroller.scrollWidth - 1_200);
    expect(cards(host)).toBe(FIRST_CARDS + MORE_CARDS);
    scrollTo(scroller.scrollWidth - 1_200);
    expect(cards(host)).toBe(FIRST_CARDS + 2 * MORE_CARDS);
  });

  it('draws more as focus comes near its last drawn card, so that Tab never runs out of cards', () => {
    const host = mount(10_000);
    const card = (index: number) => host.querySelectorAll<HTMLElement>('[data-testid="media-card"]')[index];
    act(() => card(5).focus());
    expect(cards(host)).toBe(FIRST_CARDS);
    act(() => card(FIRST_CARDS - 8).focus());
    expect(cards(host)).toBe(FIRST_CARDS + MORE_CARDS);
  });

  it('draws every card of a short row', () => {
    expect(cards(mount(7))).toBe(7);
  });
});
