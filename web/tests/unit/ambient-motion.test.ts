import { describe, expect, it } from 'vitest';
import {
  AMBIENT_IDLE_MS,
  AMBIENT_STEP_MS,
  coverScale,
  DRIFT_PX,
  easeInOut,
  LIGHT_SCALE_X,
  LIGHT_SCALE_Y,
  motionAllowed,
  showAmbientMoment,
  startAmbientMotion,
  swing,
  WIDE_STEP_MS,
  WINDOW_STATE_EVENT,
} from '../../src/lib/ambientMotion';

/** A window with a hand-driven clock, timers, media query, document and elements. */
function fakeWindow() {
  let now = 0;
  const timers = new Map<number, { at: number; run: () => void }>();
  let nextTimer = 1;
  const listeners = new Map<string, Set<(event: Event) => void>>();
  const documentListeners = new Map<string, Set<() => void>>();
  const mediaListeners = new Set<() => void>();
  type FakeStyle = Record<string, string> & { setProperty(name: string, value: string): void };
  const elements = new Map<string, { style: FakeStyle }>();
  const elementFor = (selector: string) => {
    if (!elements.has(selector)) {
      const values: Record<string, string> = { transform: '', opacity: '' };
      const style: FakeStyle = Object.assign(values, {
        setProperty: (name: string, value: string) => {
          values[name] = value;
        },
      });
      elements.set(selector, { style });
    }
    return elements.get(selector)!;
  };
  const media = {
    matches: false,
    addEventListener: (_: string, listener: () => void) => mediaListeners.add(listener),
    removeEventListener: (_: string, listener: () => void) => mediaListeners.delete(listener),
  };
  const doc = {
    visibilityState: 'visible',
    documentElement: { dataset: {} as Record<string, string> },
    querySelectorAll: (selector: string) => [elementFor(selector)],
    addEventListener: (type: string, listener: () => void) => {
      if (!documentListeners.has(type)) documentListeners.set(type, new Set());
      documentListeners.get(type)!.add(listener);
    },
    removeEventListener: (type: string, listener: () => void) => documentListeners.get(type)?.delete(listener),
  };
  const win = {
    document: doc,
    innerWidth: 1280,
    innerHeight: 800,
    performance: { now: () => now },
    matchMedia: () => media,
    setTimeout: (run: () => void, delay: number) => {
      timers.set(nextTimer, { at: now + delay, run });
      return nextTimer++;
    },
    clearTimeout: (id: number) => timers.delete(id),
    addEventListener: (type: string, listener: (event: Event) => void) => {
      if (!listeners.has(type)) listeners.set(type, new Set());
      listeners.get(type)!.add(listener);
    },
    removeEventListener: (type: string, listener: (event: Event) => void) => listeners.get(type)?.delete(listener),
  };
  return {
    win: win as unknown as Window,
    /** Lets `ms` pass, running the timers that fall due. */
    advance(ms: number) {
      const end = now + ms;
      for (;;) {
        const due = [...timers.entries()].filter(([, timer]) => timer.at <= end).sort((a, b) => a[1].at - b[1].at)[0];
        if (!due) break;
        timers.delete(due[0]);
        now = due[1].at;
        due[1].run();
      }
      now = end;
    },
    pendingTimers: () => timers.size,
    /** Input of a kind the page receives (pointermove, keydown ...). */
    input: (type: string) => listeners.get(type)?.forEach((listener) => listener({ type } as Event)),
    resize(width: number, height: number) {
      win.innerWidth = width;
      win.innerHeight = height;
      listeners.get('resize')?.forEach((listener) => listener({ type: 'resize' } as Event));
    },
    windowState: (detail: unknown) => listeners.get(WINDOW_STATE_EVENT)?.forEach((listener) => listener({ detail } as unknown as Event)),
    setHidden(hidden: boolean) {
      doc.visibilityState = hidden ? 'hidden' : 'visible';
      documentListeners.get('visibilitychange')?.forEach((listener) => listener());
    },
    setReducedMotion(reduced: boolean) {
      media.matches = reduced;
      mediaListeners.forEach((listener) => listener());
    },
    motion: () => doc.documentElement.dataset.motion,
    style: (selector: string) => elementFor(selector).style,
    listenerCount: () => [...listeners.values(), ...documentListeners.values()].reduce((sum, set) => sum + set.size, 0) + mediaListeners.size,
  };
}

const VIEWPORT = { width: 1280, height: 800 };

describe('ambient motion conditions', () => {
  it.each([
    [true, true, false, true, true],
    [false, true, false, true, false],
    [true, false, false, true, false],
    [true, true, true, true, false],
    [true, true, false, false, false],
  ])('window active %s, document visible %s, reduced motion %s, in use %s → runs %s', (windowActive, documentVisible, reducedMotion, inUse, runs) => {
    expect(motionAllowed({ windowActive, documentVisible, reducedMotion, inUse })).toBe(runs);
  });
});

describe('ease-in-out and swing', () => {
  it('starts and ends still, is symmetric and rises steadily', () => {
    expect(easeInOut(0)).toBe(0);
    expect(easeInOut(1)).toBe(1);
    expect(easeInOut(0.5)).toBeCloseTo(0.5, 6);
    for (const x of [0.1, 0.25, 0.4]) expect(easeInOut(x) + easeInOut(1 - x)).toBeCloseTo(1, 6);
    expect(easeInOut(0.1)).toBeLessThan(0.1); // slow start
    const samples = Array.from({ length: 21 }, (_, i) => easeInOut(i / 20));
    expect(samples).toEqual([...samples].sort((a, b) => a - b));
  });

  it('swings out and back within one period, and repeats', () => {
    expect(swing(0, 1000)).toBe(0);
    expect(swing(500, 1000)).toBeCloseTo(1, 6);
    expect(swing(250, 1000)).toBeCloseTo(swing(750, 1000), 6);
    expect(swing(1250, 1000)).toBeCloseTo(swing(250, 1000), 6);
  });
});

describe('ambient clock', () => {
  it('moves the window-wide layers only every wide step, the small parts every step', () => {
    const page = fakeWindow();
    const seen = (selector: string, from: number, to: number) => {
      const values = new Set<string>();
      for (let time = from; time < to; time += 100) {
        showAmbientMoment(page.win.document, time, VIEWPORT);
        values.add(page.style(selector).transform);
      }
      return values.size;
    };
    expect(seen('.app-layout__backdrop', 10_000, 10_000 + WIDE_STEP_MS)).toBe(1);
    expect(seen('.titlebar__line', 12_000, 12_000 + WIDE_STEP_MS)).toBe(WIDE_STEP_MS / AMBIENT_STEP_MS);
    showAmbientMoment(page.win.document, 5_000, VIEWPORT);
    expect(page.style('.nas-sidebar')['--ambient-ring-angle']).toBe('90deg'); // a quarter turn of four seconds
  });

  it('steps while the window is active and stops while it is not, hidden or under reduced motion', () => {
    const page = fakeWindow();
    const stop = startAmbientMotion(page.win);
    expect(page.motion()).toBe('running');
    const backdrop = () => page.style('.app-layout__backdrop').transform;
    const first = backdrop();
    page.advance(4 * WIDE_STEP_MS);
    expect(backdrop()).not.toBe(first);

    for (const [pause, resume] of [
      [() => page.windowState({ active: false }), () => page.windowState({ active: true })],
      [() => page.setHidden(true), () => page.setHidden(false)],
      // Lifting reduced motion is no use of the window: the motion resumes at the next input.
      [() => page.setReducedMotion(true), () => (page.setReducedMotion(false), page.input('pointermove'))],
    ]) {
      pause();
      expect(page.motion()).toBe('still');
      expect(page.pendingTimers()).toBe(0);
      const held = backdrop();
      page.advance(10 * WIDE_STEP_MS);
      expect(backdrop()).toBe(held);
      resume();
      expect(page.motion()).toBe('running');
      // The motion goes on where it stopped: the time away does not count.
      expect(backdrop()).toBe(held);
      page.advance(WIDE_STEP_MS);
      expect(backdrop()).not.toBe(held);
    }

    stop();
    expect(page.pendingTimers()).toBe(0);
    expect(page.listenerCount()).toBe(0);
  });

  it('takes an unreadable window message as active', () => {
    const page = fakeWindow();
    startAmbientMotion(page.win);
    page.windowState({ active: false });
    page.windowState(null);
    expect(page.motion()).toBe('running');
    page.windowState({ active: false });
    page.windowState({ other: 1 });
    expect(page.motion()).toBe('running');
  });

  it('rests once nobody has used the window for a while, and goes on where it stopped at the next input', () => {
    const page = fakeWindow();
    startAmbientMotion(page.win);
    const line = () => page.style('.titlebar__line').transform;
    page.advance(AMBIENT_IDLE_MS - AMBIENT_STEP_MS);
    page.input('keydown'); // use keeps it going
    page.advance(AMBIENT_IDLE_MS - AMBIENT_STEP_MS);
    expect(page.motion()).toBe('running');
    page.advance(2 * AMBIENT_STEP_MS);
    expect(page.motion()).toBe('still');
    expect(page.pendingTimers()).toBe(0);
    for (const [wake, type] of [
      [() => page.input('pointermove'), 'an input'],
      [() => page.windowState({ active: true }), 'focus'],
    ] as const) {
      const held = line();
      page.advance(60_000);
      expect(line(), type).toBe(held);
      wake();
      expect(page.motion(), type).toBe('running');
      expect(line(), type).toBe(held); // the time at rest does not count
      page.advance(AMBIENT_STEP_MS);
      expect(line(), type).not.toBe(held);
      page.advance(AMBIENT_IDLE_MS + AMBIENT_STEP_MS);
      expect(page.motion(), type).toBe('still');
    }
  });

  it('keeps the wide layers over the whole window at every moment and size, at most the window large', () => {
    const numbers = (text: string) => [...text.matchAll(/-?\d+(?:\.\d+)?/g)].map((match) => Number(match[0]));
    for (const viewport of [
      { width: 960, height: 640 },
      { width: 1280, height: 800 },
      { width: 2560, height: 1080 },
    ]) {
      const page = fakeWindow();
      for (let time = 0; time < 80_000; time += 1_000) {
        showAmbientMoment(page.win.document, time, viewport);
        // Backdrop: translate(x px, y px) scale(s) about the centre of a window-sized box.
        const [x, y, s] = numbers(page.style('.app-layout__backdrop').transform);
        expect(Math.abs(x)).toBeLessThanOrEqual(DRIFT_PX);
        expect(((s - 1) * viewport.width) / 2).toBeGreaterThanOrEqual(Math.abs(x) - 1e-6);
        expect(((s - 1) * viewport.height) / 2).toBeGreaterThanOrEqual(Math.abs(y) - 1e-6);
        // Light: translate(x %, y %) scale(sx, sy), the percentages of the window.
        const [lx, ly, sx, sy] = numbers(page.style('.app-layout__light').transform);
        expect([sx, sy]).toEqual([LIGHT_SCALE_X, LIGHT_SCALE_Y]);
        expect(((sx - 1) / 2) * 100).toBeGreaterThanOrEqual(Math.abs(lx) - 1e-6);
        expect(((sy - 1) / 2) * 100).toBeGreaterThanOrEqual(Math.abs(ly) - 1e-6);
      }
    }
    expect(coverScale({ width: 960, height: 640 }, DRIFT_PX)).toBeCloseTo(1.05, 6);
  });

  it('fits the wide layers to a new window size at once, also at rest', () => {
    const page = fakeWindow();
    startAmbientMotion(page.win);
    page.advance(AMBIENT_IDLE_MS + 2 * AMBIENT_STEP_MS);
    expect(page.motion()).toBe('still');
    page.resize(960, 640);
    expect(page.style('.app-layout__backdrop').transform).toContain('scale(1.0500)');
    expect(page.motion()).toBe('still');
  });
});
