// @vitest-environment happy-dom
import { act, createElement } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useDeviceQuery } from '../../src/components/useDeviceQuery';
import { WINDOW_STATE_EVENT } from '../../src/lib/ambientMotion';
import { watchPageShown } from '../../src/lib/pageShown';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root | null = null;

function mountPoll(ask: () => Promise<string>) {
  function Probe() {
    useDeviceQuery('k', ask, { pollMs: 1_000 });
    return null;
  }
  root = createRoot(document.createElement('div'));
  act(() => root!.render(createElement(Probe)));
}

const windowState = (detail: object) => act(() => void window.dispatchEvent(new CustomEvent(WINDOW_STATE_EVENT, { detail })));

function documentVisibility(state: 'visible' | 'hidden') {
  Object.defineProperty(document, 'visibilityState', { value: state, configurable: true });
  act(() => void document.dispatchEvent(new Event('visibilitychange')));
}

const settle = () => act(async () => {});
const wait = async (ms: number) => {
  act(() => vi.advanceTimersByTime(ms));
  await settle();
};

beforeEach(() => {
  vi.useFakeTimers();
  watchPageShown();
});
afterEach(() => {
  if (root) act(() => root!.unmount());
  root = null;
  windowState({ active: true, shown: true });
  documentVisibility('visible');
  vi.useRealTimers();
});

describe('a poll while nobody can see the page', () => {
  // How the page comes to be unseen, and how it is shown again.
  const ways = [
    { name: 'the window minimised', hide: () => windowState({ active: false, shown: false }), show: () => windowState({ active: true, shown: true }) },
    { name: 'the document hidden', hide: () => documentVisibility('hidden'), show: () => documentVisibility('visible') },
  ];

  for (const way of ways) {
    it(`rests with ${way.name} and asks at once when shown again, then polls on`, async () => {
      const ask = vi.fn(() => Promise.resolve('info'));
      mountPoll(ask);
      await settle();
      await wait(1_000);
      expect(ask).toHaveBeenCalledTimes(2);

      way.hide();
      await wait(30_000);
      expect(ask).toHaveBeenCalledTimes(2);

      way.show();
      await settle();
      expect(ask).toHaveBeenCalledTimes(3);
      await wait(1_000);
      expect(ask).toHaveBeenCalledTimes(4);
    });
  }

  it('goes on while the window is shown but not focused', async () => {
    const ask = vi.fn(() => Promise.resolve('info'));
    mountPoll(ask);
    await settle();
    windowState({ active: false, shown: true });
    for (let tick = 0; tick < 3; tick++) await wait(1_000);
    expect(ask).toHaveBeenCalledTimes(4);
  });
});
