import { useEffect, useState, type ComponentType } from 'react';
import { bugLog } from '../lib/bugLog';

/**
 * A part of the shell that the first screen never shows (a dialog, the player):
 * its code is its own script, asked for the first time the part is shown (or
 * earlier through `preload`) and kept for the page's life. Until it has come the
 * part shows nothing; the caller renders it only while it is wanted, with the
 * state it keeps itself, so that nothing is lost meanwhile.
 */
export interface LazyPart<Props extends object> {
  Part: ComponentType<Props>;
  /** Asks for the code now; a failed load is asked for again the next time. */
  preload(): Promise<ComponentType<Props>>;
}

export function lazyPart<Props extends object>(name: string, load: () => Promise<ComponentType<Props>>): LazyPart<Props> {
  let loaded: ComponentType<Props> | null = null;
  let pending: Promise<ComponentType<Props>> | null = null;

  const preload = () => {
    pending ??= load().then(
      (component) => (loaded = component),
      (reason: unknown) => {
        pending = null;
        throw reason;
      },
    );
    return pending;
  };

  function Part(props: Props) {
    const [Loaded, setLoaded] = useState<ComponentType<Props> | null>(() => loaded);

    useEffect(() => {
      if (Loaded) return undefined;
      let live = true;
      preload().then(
        (component) => live && setLoaded(() => component),
        // The reason names the script's address, which the console never gets.
        () => bugLog.error(`The ${name} could not be loaded`),
      );
      return () => {
        live = false;
      };
    }, [Loaded]);

    return Loaded ? <Loaded {...props} /> : null;
  }
  Part.displayName = `Lazy(${name})`;

  return { Part, preload };
}

/**
 * Asks for the parts' code once the page has drawn its first frame, so that the
 * first time one is wanted it is there already. A load that fails here is asked
 * for again when the part is shown, which says so.
 */
export function preloadAfterFirstFrame(parts: { preload(): Promise<unknown> }[]): void {
  requestAnimationFrame(() =>
    setTimeout(() => {
      for (const part of parts) part.preload().catch(() => undefined);
    }, 0),
  );
}
