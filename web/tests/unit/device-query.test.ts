// @vitest-environment happy-dom
import { act, createElement } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useDeviceQuery, type DeviceQuery, type DeviceQueryOptions } from '../../src/components/useDeviceQuery';
import { RequestLine } from '../../src/lib/requestLine';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

/** Requests that answer only when the test says so, in any order. */
function deferredAsks<T>() {
  const waiting: { resolve(value: T): void; reject(reason: unknown): void }[] = [];
  const ask = vi.fn(() => new Promise<T>((resolve, reject) => waiting.push({ resolve, reject })));
  return { ask, waiting };
}

let root: Root | null = null;
let shown: DeviceQuery<string>;

function mount(key: string | null, ask: () => Promise<string>, options?: DeviceQueryOptions<string>) {
  function Probe(props: { queryKey: string | null }) {
    shown = useDeviceQuery(props.queryKey, ask, options);
    return null;
  }
  const element = document.createElement('div');
  root = createRoot(element);
  act(() => root!.render(createElement(Probe, { queryKey: key })));
  return (next: string | null) => act(() => root!.render(createElement(Probe, { queryKey: next })));
}

const settle = () => act(async () => {});

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  if (root) act(() => root!.unmount());
  root = null;
  vi.useRealTimers();
});

describe('useDeviceQuery', () => {
  it('drops an answer that a newer request replaced, even when it comes last, and loads until both are back', async () => {
    const { ask, waiting } = deferredAsks<string>();
    mount('k', ask);
    act(() => void shown.reload());
    expect(ask).toHaveBeenCalledTimes(2);
    waiting[1].resolve('newer');
    await settle();
    expect(shown).toMatchObject({ data: 'newer', loading: true });
    waiting[0].resolve('older');
    await settle();
    expect(shown).toMatchObject({ data: 'newer', error: null, loading: false });
  });

  it('drops the answers of an earlier key and starts the new one empty', async () => {
    const { ask, waiting } = deferredAsks<string>();
    const rerender = mount('a', ask);
    waiting[0].resolve('for a');
    await settle();
    rerender('b');
    expect(shown).toMatchObject({ data: undefined, loading: true });
    act(() => void shown.reload());
    rerender('c');
    waiting[2].resolve('for b');
    waiting[1].resolve('for b, first');
    await settle();
    expect(shown.data).toBeUndefined();
    waiting[3].resolve('for c');
    await settle();
    expect(shown).toMatchObject({ data: 'for c', loading: false });
  });

  it('keeps the last answer beside a rejection, and the next answer clears the error', async () => {
    const { ask, waiting } = deferredAsks<string>();
    mount('k', ask);
    waiting[0].resolve('figures');
    await settle();
    act(() => void shown.reload());
    waiting[1].reject(new Error('Not connected'));
    await settle();
    expect(shown).toMatchObject({ data: 'figures', error: 'Not connected', loading: false });
    act(() => void shown.reload());
    waiting[2].resolve('fresh');
    await settle();
    expect(shown).toMatchObject({ data: 'fresh', error: null });
  });

  it('states each outcome: loading, answered, refused with its code, failed with its text, the latest standing', async () => {
    const { ask, waiting } = deferredAsks<unknown>();
    let query!: DeviceQuery<unknown>;
    function Probe() {
      query = useDeviceQuery<unknown>('k', ask);
      return null;
    }
    root = createRoot(document.createElement('div'));
    act(() => root!.render(createElement(Probe)));
    expect(query.state).toEqual({ kind: 'loading' });
    waiting[0].resolve({ success: true, data: { n: 1 } });
    await settle();
    expect(query.state).toEqual({ kind: 'answered', data: { success: true, data: { n: 1 } } });
    act(() => void query.reload());
    waiting[1].resolve({ success: false, error: { code: 119 } });
    await settle();
    expect(query.state).toEqual({ kind: 'refused', code: 119, sessionEnded: true });
    act(() => void query.reload());
    waiting[2].reject("Network error: Couldn't connect to server");
    await settle();
    expect(query.state).toEqual({ kind: 'failed', text: "Network error: Couldn't connect to server", sessionEnded: false });
    act(() => void query.reload());
    waiting[3].resolve({ success: true, data: { n: 2 } });
    await settle();
    expect(query.state).toMatchObject({ kind: 'answered' });
  });

  it('polls one request at a time, reloads drop the waiting answer and ask once more after it, and unmounting stops it all', async () => {
    const { ask, waiting } = deferredAsks<string>();
    const onAnswer = vi.fn();
    mount('k', ask, { pollMs: 1_000, onAnswer });
    act(() => vi.advanceTimersByTime(5_000));
    act(() => shown.refresh());
    expect(ask).toHaveBeenCalledTimes(1);

    let reloaded = false;
    act(() => void shown.reload().then(() => (reloaded = true)));
    act(() => void shown.reload());
    expect(ask).toHaveBeenCalledTimes(1);
    waiting[0].resolve('stale');
    await settle();
    expect(ask).toHaveBeenCalledTimes(2);
    expect(shown).toMatchObject({ data: undefined, loading: true });
    expect(reloaded).toBe(false);
    waiting[1].resolve('fresh');
    await settle();
    expect(shown).toMatchObject({ data: 'fresh', loading: false });
    expect(reloaded).toBe(true);
    expect(onAnswer.mock.calls).toEqual([['fresh']]);

    act(() => vi.advanceTimersByTime(1_000));
    expect(ask).toHaveBeenCalledTimes(3);
    act(() => root!.unmount());
    root = null;
    waiting[2].resolve('after leaving');
    await settle();
    act(() => vi.advanceTimersByTime(60_000));
    expect(ask).toHaveBeenCalledTimes(3);
    expect(onAnswer).toHaveBeenCalledTimes(1);
  });

  it('asks nothing for a null key', () => {
    const ask = vi.fn(() => Promise.resolve('never'));
    mount(null, ask, { pollMs: 1_000 });
    act(() => vi.advanceTimersByTime(5_000));
    expect(ask).not.toHaveBeenCalled();
    expect(shown.loading).toBe(false);
  });
});

describe('RequestLine', () => {
  it('applies only the latest request, and nothing once dropped', async () => {
    const line = new RequestLine();
    const applied: string[] = [];
    const apply = { answer: (value: string) => applied.push(value), failure: (text: string) => applied.push(`failed: ${text}`) };
    let release!: (value: string) => void;
    const first = line.run(() => new Promise<string>((resolve) => (release = resolve)), apply);
    const second = line.run(() => Promise.reject(new Error('refused')), apply);
    expect(line.waiting).toBe(true);
    await second;
    release('late');
    expect(await first).toBe(false);
    expect(applied).toEqual(['failed: refused']);
    expect(line.waiting).toBe(false);

    const third = line.begin();
    line.drop();
    expect(third.current()).toBe(false);
    expect(line.begin().current()).toBe(true);
  });
});
