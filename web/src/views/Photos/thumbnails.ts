// The page-wide thumbnail queue (at most 8 fetches at once, 3 tries each) and the
// page-wide thumbnail cache. Both outlive the view: a later visit finds the
// pictures it already fetched.

import type { PhotoSpace, ThumbSize } from './photoModel';

export const THUMBNAIL_CONCURRENCY = 8;
export const THUMBNAIL_TRIES = 3;
export const THUMBNAIL_RETRY_MS = 450;
export const THUMBNAIL_CACHE_LIMIT = 450;

/** Thrown to the caller of a job that was skipped because nobody wants it any more. */
export const SKIPPED = Symbol('thumbnail job skipped');

interface Pending {
  run: () => Promise<unknown>;
  wanted: () => boolean;
  resolve: (value: unknown) => void;
  reject: (reason: unknown) => void;
}

export interface ThumbnailQueue {
  /**
   * Runs `job` once fewer than the limit run. A job whose `wanted` answers false
   * when its turn comes is not started; its caller sees `SKIPPED`.
   */
  enqueue<T>(job: () => Promise<T>, wanted?: () => boolean): Promise<T>;
  running(): number;
  waiting(): number;
}

export function createThumbnailQueue(limit = THUMBNAIL_CONCURRENCY): ThumbnailQueue {
  const queue: Pending[] = [];
  let running = 0;
  const pump = () => {
    while (running < limit && queue.length > 0) {
      const next = queue.shift()!;
      if (!next.wanted()) {
        next.reject(SKIPPED);
        continue;
      }
      running += 1;
      let settled: Promise<unknown>;
      try {
        settled = next.run();
      } catch (reason) {
        settled = Promise.reject(reason);
      }
      settled.then(next.resolve, next.reject).finally(() => {
        running -= 1;
        pump();
      });
    }
  };
  return {
    enqueue<T>(job: () => Promise<T>, wanted: () => boolean = () => true) {
      return new Promise<T>((resolve, reject) => {
        queue.push({ run: job, wanted, resolve: resolve as (value: unknown) => void, reject });
        pump();
      });
    },
    running: () => running,
    waiting: () => queue.length,
  };
}

export interface ThumbnailRequest {
  id: number;
  cache_key: string;
  size: ThumbSize;
  shared: boolean;
}

export type Sleep = (ms: number) => Promise<void>;
export const sleep: Sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/**
 * Asks for one thumbnail up to 3 times, waiting 450 ms after the first failure
 * and 900 ms after the second; fails with the last failure. Stops early, with
 * `SKIPPED`, once nobody wants the picture.
 */
export async function fetchThumbnail(
  call: (request: ThumbnailRequest) => Promise<string>,
  request: ThumbnailRequest,
  wanted: () => boolean = () => true,
  wait: Sleep = sleep,
): Promise<string> {
  let failure: unknown;
  for (let attempt = 1; attempt <= THUMBNAIL_TRIES; attempt += 1) {
    try {
      return await call(request);
    } catch (reason) {
      failure = reason;
    }
    if (attempt < THUMBNAIL_TRIES) {
      await wait(THUMBNAIL_RETRY_MS * attempt);
      if (!wanted()) throw SKIPPED;
    }
  }
  throw failure;
}

/**
 * The key of one picture. The device comes first: two devices have items with
 * the same ids and cache keys, and must never show each other's pictures.
 */
export function thumbnailCacheKey(device: string, space: PhotoSpace, id: number, size: ThumbSize, cacheKey: string | undefined): string {
  return `${device}|${space}:${id}:${size}:${cacheKey ?? ''}`;
}

/** Data URLs by key; emptied whole before an insert once it holds more than 450. */
export class ThumbnailCache {
  private readonly entries = new Map<string, string>();
  constructor(private readonly limit = THUMBNAIL_CACHE_LIMIT) {}
  get(key: string): string | undefined {
    return this.entries.get(key);
  }
  put(key: string, dataUrl: string): void {
    if (this.entries.size > this.limit) this.entries.clear();
    this.entries.set(key, dataUrl);
  }
  get size(): number {
    return this.entries.size;
  }
}

export const thumbnailQueue = createThumbnailQueue();
export const thumbnailCache = new ThumbnailCache();
