import { describe, expect, it } from 'vitest';
import { SKIPPED, ThumbnailCache, createThumbnailQueue, fetchThumbnail, thumbnailCacheKey, type ThumbnailRequest } from '../../src/views/Photos/thumbnails';

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('thumbnail queue', () => {
  it('runs at most 8 at once and starts the next as one settles, failures included', async () => {
    const queue = createThumbnailQueue();
    const jobs = Array.from({ length: 12 }, () => deferred<string>());
    const outcomes = jobs.map((job, i) =>
      queue
        .enqueue(() => job.promise)
        .then(
          (value) => `ok ${value}`,
          (reason) => `failed ${String(reason)} ${i}`,
        ),
    );
    expect(queue.running()).toBe(8);
    expect(queue.waiting()).toBe(4);
    jobs[0].resolve('a');
    jobs[1].reject('b');
    await flush();
    expect(queue.running()).toBe(8);
    expect(queue.waiting()).toBe(2);
    jobs.slice(2).forEach((job, i) => job.resolve(String(i)));
    await flush();
    expect(queue.running()).toBe(0);
    expect((await Promise.all(outcomes)).slice(0, 2)).toEqual(['ok a', 'failed b 1']);
  });

  it('skips, without running, a queued job nobody wants any more', async () => {
    const queue = createThumbnailQueue(1);
    const first = deferred<string>();
    let ranSecond = false;
    let wanted = true;
    void queue.enqueue(() => first.promise);
    const second = queue.enqueue(
      async () => {
        ranSecond = true;
        return 'x';
      },
      () => wanted,
    );
    wanted = false; // the view was left while the job waited
    first.resolve('done');
    await expect(second).rejects.toBe(SKIPPED);
    expect(ranSecond).toBe(false);
    expect(queue.running()).toBe(0);
  });
});

describe('thumbnail fetch', () => {
  const request: ThumbnailRequest = { id: 5, cache_key: 'k', size: 'm', shared: false };

  it.each([
    [['ok'], 'ok', []],
    [['fail', 'ok'], 'ok', [450]],
    [['fail', 'fail', 'ok'], 'ok', [450, 900]],
  ])('answers %j → %s after waits %j', async (answers, result, waits) => {
    const seen: number[] = [];
    let tries = 0;
    const call = async () => {
      const answer = answers[tries++];
      if (answer === 'fail') throw `Thumbnail request failed: 500 Internal Server Error`;
      return answer;
    };
    await expect(
      fetchThumbnail(
        call,
        request,
        () => true,
        async (ms) => void seen.push(ms),
      ),
    ).resolves.toBe(result);
    expect(seen).toEqual(waits);
  });

  it('fails with the last failure after three tries', async () => {
    let tries = 0;
    const call = async () => {
      tries += 1;
      throw `failure ${tries}`;
    };
    await expect(
      fetchThumbnail(
        call,
        request,
        () => true,
        async () => {},
      ),
    ).rejects.toBe('failure 3');
    expect(tries).toBe(3);
  });

  it('stops retrying once the picture is no longer wanted', async () => {
    let tries = 0;
    let wanted = true;
    const call = async () => {
      tries += 1;
      wanted = false;
      throw 'down';
    };
    await expect(
      fetchThumbnail(
        call,
        request,
        () => wanted,
        async () => {},
      ),
    ).rejects.toBe(SKIPPED);
    expect(tries).toBe(1);
  });
});

describe('thumbnail cache', () => {
  it('keys by device, space, item, size and cache key', () => {
    const keys = new Set([
      thumbnailCacheKey('nas-a', 'personal', 7, 'm', 'k'),
      thumbnailCacheKey('nas-b', 'personal', 7, 'm', 'k'),
      thumbnailCacheKey('nas-a', 'shared', 7, 'm', 'k'),
      thumbnailCacheKey('nas-a', 'personal', 7, 'xl', 'k'),
      thumbnailCacheKey('nas-a', 'personal', 7, 'm', undefined),
    ]);
    expect(keys.size).toBe(5);
  });

  it('empties itself whole before the 452nd insert', () => {
    const cache = new ThumbnailCache();
    for (let i = 0; i < 451; i += 1) cache.put(`k${i}`, `v${i}`);
    expect(cache.size).toBe(451);
    expect(cache.get('k0')).toBe('v0');
    cache.put('k451', 'v451');
    expect(cache.size).toBe(1);
    expect(cache.get('k0')).toBeUndefined();
    expect(cache.get('k451')).toBe('v451');
  });
});
