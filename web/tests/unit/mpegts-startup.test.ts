import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { guardStartup, START_CHECK_MS } from '../../src/views/Media/mpegtsStartup';

// A video element as far as the start-up guard reads it: its position, ready state,
// buffered ranges and flags, and its events. Setting the position records a seek and
// fires `seeking`, as the element does.
class FakeElement extends EventTarget {
  readyState = 1;
  paused = false;
  ended = false;
  error: { code: number } | null = null;
  seeking = false;
  ranges: [number, number][] = [];
  seeks: number[] = [];
  private position = 0;

  get currentTime() {
    return this.position;
  }
  set currentTime(value: number) {
    this.position = value;
    this.seeks.push(value);
    this.seeking = true;
    this.dispatchEvent(new Event('seeking'));
  }
  get buffered() {
    const ranges = this.ranges;
    return { length: ranges.length, start: (i: number) => ranges[i][0], end: (i: number) => ranges[i][1] };
  }
  plays() {
    this.seeking = false;
    this.readyState = 4;
    this.dispatchEvent(new Event('playing'));
  }
}

// The guard on an element, then a listener added after it, as mpegts.js's are: what
// reaches that listener.
function guarded(element: FakeElement) {
  const onStuck = vi.fn();
  const release = guardStartup(element as unknown as HTMLMediaElement, onStuck);
  const passed: string[] = [];
  for (const type of ['progress', 'stalled', 'seeking']) element.addEventListener(type, () => passed.push(type));
  return { onStuck, release, passed };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('the start-up seek of a stream fed by mpegts.js', () => {
  it.each([
    ['no data yet', [], true],
    ['data from the very start', [[0, 12]], true],
    ['a gap WebKit plays across', [[0.023, 12]], true],
    ['a wider gap, which needs the seek', [[0.606, 12.6]], false],
  ] as const)('before playing, with %s, progress and stalls are held back: %s', (_, ranges, held) => {
    const element = new FakeElement();
    element.ranges = ranges.map(([from, to]) => [from, to]);
    const { passed } = guarded(element);
    element.dispatchEvent(new Event('progress'));
    element.dispatchEvent(new Event('stalled'));
    expect(passed).toEqual(held ? [] : ['progress', 'stalled']);
  });

  it('once playing, every event reaches mpegts.js', () => {
    const element = new FakeElement();
    element.ranges = [[0.023, 12]];
    const { passed } = guarded(element);
    element.plays();
    element.dispatchEvent(new Event('progress'));
    expect(passed).toEqual(['progress']);
  });
});

describe('a start-up that sticks', () => {
  it('a seek lost at the first frame is made once more, hidden from mpegts.js; still stuck, it is reported', () => {
    const element = new FakeElement();
    element.ranges = [[0.606, 12.6]];
    const { onStuck, passed } = guarded(element);
    element.dispatchEvent(new Event('progress'));
    element.currentTime = 0.606; // mpegts.js's seek, which WebKit loses
    expect(passed).toEqual(['progress', 'seeking']);

    vi.advanceTimersByTime(START_CHECK_MS);
    expect(element.seeks).toEqual([0.606, 0.606]);
    expect(passed).toEqual(['progress', 'seeking']);
    expect(onStuck).not.toHaveBeenCalled();

    vi.advanceTimersByTime(START_CHECK_MS);
    expect(onStuck).toHaveBeenCalledTimes(1);
    expect(vi.getTimerCount()).toBe(0);
  });

  it('a position before the buffered data moves to where the data starts', () => {
    const element = new FakeElement();
    element.ranges = [[0.023, 12]];
    guarded(element);
    element.dispatchEvent(new Event('progress'));
    vi.advanceTimersByTime(START_CHECK_MS);
    expect(element.seeks).toEqual([0.023]);
  });

  it('the second seek that plays ends the checks', () => {
    const element = new FakeElement();
    element.ranges = [[0.606, 12.6]];
    const { onStuck } = guarded(element);
    element.dispatchEvent(new Event('progress'));
    vi.advanceTimersByTime(START_CHECK_MS);
    element.plays();
    expect(vi.getTimerCount()).toBe(0);
    vi.advanceTimersByTime(10 * START_CHECK_MS);
    expect(onStuck).not.toHaveBeenCalled();
  });

  it.each([
    ['plays', (e: FakeElement) => e.plays()],
    [
      'is paused by the user',
      (e: FakeElement) => {
        e.paused = true;
      },
    ],
    [
      'failed with an error of its own',
      (e: FakeElement) => {
        e.error = { code: 4 };
      },
    ],
    [
      'has nothing buffered ahead of it',
      (e: FakeElement) => {
        e.ranges = [];
      },
    ],
  ])('an element that %s is left alone', (_, change) => {
    const element = new FakeElement();
    element.ranges = [[0.606, 12.6]];
    const { onStuck } = guarded(element);
    element.dispatchEvent(new Event('progress'));
    change(element);
    vi.advanceTimersByTime(10 * START_CHECK_MS);
    expect(element.seeks).toEqual([]);
    expect(onStuck).not.toHaveBeenCalled();
  });

  it('nothing is checked before data arrives, nor after the player is released', () => {
    const element = new FakeElement();
    element.ranges = [[0.606, 12.6]];
    const { onStuck, release } = guarded(element);
    expect(vi.getTimerCount()).toBe(0);
    element.dispatchEvent(new Event('progress'));
    expect(vi.getTimerCount()).toBe(1);
    release();
    expect(vi.getTimerCount()).toBe(0);
    vi.advanceTimersByTime(10 * START_CHECK_MS);
    expect(element.seeks).toEqual([]);
    expect(onStuck).not.toHaveBeenCalled();
  });
});
