import { useCallback, useEffect, useRef } from 'react';
import { errorText } from '../lib/invoke';

export interface PollHandlers<T> {
  answer(value: T): void;
  failure(text: string): void;
}

/**
 * Asks at once and then every `periodMs` while the calling view is mounted;
 * answers that arrive after it left are dropped. At most one call runs at a
 * time: the native side queues calls behind its session lock, which another
 * command may hold for minutes, and a tick that finds the previous call still
 * waiting is skipped rather than piling more calls into that queue.
 *
 * Returns `refresh`, which asks once more now unless a call is still waiting
 * (its answer is then the fresh one anyway).
 */
export function usePoll<T>(periodMs: number, ask: () => Promise<T>, handlers: PollHandlers<T>): () => void {
  const latest = useRef({ ask, handlers });
  latest.current = { ask, handlers };
  const runRef = useRef<() => void>(() => {});

  useEffect(() => {
    let mounted = true;
    let waiting = false;
    const run = () => {
      if (waiting) return;
      waiting = true;
      let pending: Promise<T>;
      try {
        pending = latest.current.ask();
      } catch (reason) {
        pending = Promise.reject(reason);
      }
      pending.then(
        (value) => {
          waiting = false;
          if (mounted) latest.current.handlers.answer(value);
        },
        (reason: unknown) => {
          waiting = false;
          if (mounted) latest.current.handlers.failure(errorText(reason));
        },
      );
    };
    runRef.current = run;
    run();
    const timer = setInterval(run, periodMs);
    return () => {
      mounted = false;
      clearInterval(timer);
      runRef.current = () => {};
    };
  }, [periodMs]);

  return useCallback(() => runRef.current(), []);
}
