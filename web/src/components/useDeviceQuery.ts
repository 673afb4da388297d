import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { failureState, LOADING, replyState, type DeviceState } from '../lib/deviceState';
import { onPageShownChange, pageShown } from '../lib/pageShown';
import { RequestLine } from '../lib/requestLine';

export interface DeviceQueryOptions<T> {
  /**
   * Asks again every `pollMs` while the view is mounted. A poll sends one
   * request at a time: the native side queues calls behind its session lock,
   * which another command may hold for minutes, so a tick that finds a request
   * still waiting is skipped. While nobody can see the page (the window is
   * minimised or hidden) the poll rests; once it is shown again it asks at once
   * and goes on from there.
   */
  pollMs?: number;
  /** Runs as each request starts (to clear what an earlier answer left). */
  onAsk?(): void;
  /** Runs with each answer that is applied (a chart's sample, a log line). */
  onAnswer?(value: T): void;
  /** Runs with the text of each rejection that is applied. */
  onFailure?(text: string): void;
  /**
   * What an answer came to: by default a reply with `success` false is a
   * refusal. An ask that joins several replies says which of them stands.
   */
  classify?(value: T): DeviceState<T>;
}

export interface DeviceQuery<T> {
  /** The latest applied answer for this key; undefined before the first. */
  data: T | undefined;
  /** The text of the latest applied rejection; the next answer clears it, the data stays. */
  error: string | null;
  /** A request is still waiting. */
  loading: boolean;
  /**
   * What the latest applied outcome came to: loading before the first, then
   * answered, refused (the device's code) or failed (the rejection's text).
   * A view shows its figures only when answered.
   */
  state: DeviceState<T>;
  /**
   * Asks afresh: only an answer to a request made from now on is applied. A
   * poll makes that request once the waiting one is back (its answer dropped);
   * otherwise it starts at once. Resolves once that request is back.
   */
  reload(): Promise<void>;
  /** Asks now unless a request is still waiting (its answer is fresh enough). */
  refresh(): void;
}

interface Controls {
  reload(): Promise<void>;
  refresh(): void;
}

const IDLE: Controls = { reload: () => Promise.resolve(), refresh: () => {} };

interface Shown<T> {
  key: string | null;
  data: T | undefined;
  error: string | null;
  loading: boolean;
}

/**
 * One piece of device state held by a view: asked when the view mounts and
 * whenever `key` changes (a null key asks nothing), with its loading flag, its
 * answer and its error. An answer to a request that a newer one replaced, to an
 * earlier key or after the view left is dropped; a poll stops when the view
 * leaves. `ask` may change from render to render: each request uses the latest.
 */
export function useDeviceQuery<T>(key: string | null, ask: () => Promise<T>, options: DeviceQueryOptions<T> = {}): DeviceQuery<T> {
  const { pollMs } = options;
  const latest = useRef({ ask, options });
  useLayoutEffect(() => {
    latest.current = { ask, options };
  });
  const [shown, setShown] = useState<Shown<T>>({ key, data: undefined, error: null, loading: key !== null });
  const controls = useRef<Controls>(IDLE);

  useEffect(() => {
    if (key === null) return;
    const line = new RequestLine();
    let live = true;
    // The callers of a reload that waits for the request in flight.
    let again: (() => void)[] | null = null;
    const settled = () => {
      if (!live) return;
      setShown((now) => ({ ...now, loading: line.waiting || again !== null }));
      if (again && !line.waiting) {
        const waiting = again;
        again = null;
        void start().then(() => waiting.forEach((done) => done()));
      }
    };
    const start = async () => {
      setShown((now) => (now.loading ? now : { ...now, loading: true }));
      latest.current.options.onAsk?.();
      await line.run(() => latest.current.ask(), {
        answer(value) {
          setShown((now) => ({ ...now, data: value, error: null }));
          latest.current.options.onAnswer?.(value);
        },
        failure(text) {
          setShown((now) => ({ ...now, error: text }));
          latest.current.options.onFailure?.(text);
        },
        settled,
      });
    };
    setShown({ key, data: undefined, error: null, loading: true });
    void start();
    let timer: ReturnType<typeof setInterval> | undefined;
    const poll = (shown: boolean) => {
      if (timer !== undefined) clearInterval(timer);
      timer = undefined;
      if (pollMs === undefined || !shown) return;
      timer = setInterval(() => line.waiting || void start(), pollMs);
    };
    poll(pageShown());
    const stopWatching =
      pollMs === undefined
        ? undefined
        : onPageShownChange((shown) => {
            poll(shown);
            if (shown && !line.waiting) void start();
          });
    controls.current = {
      reload() {
        if (pollMs === undefined || !line.waiting) return start();
        line.drop();
        const waiting = (again ??= []);
        return new Promise<void>((done) => waiting.push(done));
      },
      refresh() {
        if (!line.waiting) void start();
      },
    };
    return () => {
      live = false;
      line.drop();
      stopWatching?.();
      if (timer !== undefined) clearInterval(timer);
      again?.forEach((done) => done());
      controls.current = IDLE;
    };
  }, [key, pollMs]);

  const reload = useCallback(() => controls.current.reload(), []);
  const refresh = useCallback(() => controls.current.refresh(), []);
  if (shown.key !== key) return { data: undefined, error: null, loading: key !== null, state: LOADING, reload, refresh };
  const state = queryState(shown.data, shown.error, options.classify ?? replyState);
  return { data: shown.data, error: shown.error, loading: shown.loading, state, reload, refresh };
}

/** A query's state from its latest answer and rejection: the later of the two stands. */
function queryState<T>(data: T | undefined, error: string | null, classify: (value: T) => DeviceState<T>): DeviceState<T> {
  if (error !== null) return failureState(error);
  if (data === undefined) return LOADING;
  return classify(data);
}
