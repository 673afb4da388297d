import { describe, expect, it } from 'vitest';
import {
  carriesSessionId,
  checkPhotoResult,
  formatPhotoSize,
  monthGroups,
  normalizePhotoAlbum,
  normalizePhotoItem,
  replyList,
  shareLinkFrom,
  thumbnailKey,
  totalFromCount,
  visibleItems,
  type PhotoItem,
} from '../../src/views/Photos/photoModel';

describe('reading items', () => {
  it('fills what a listing element carries, in the shape devices answer', () => {
    const item = normalizePhotoItem({
      id: 29807,
      filename: 'P8.jpg',
      filesize: 3331582,
      time: 1666427282,
      type: 'photo',
      folder_id: 22804,
      additional: {
        resolution: { width: 4064, height: 2032 },
        orientation: 1,
        thumbnail: { m: 'ready', xl: 'notready', preview: 'broken', sm: 'ready', cache_key: '29807_1666619080', unit_id: 29807 },
      },
    });
    expect(item).toMatchObject({
      id: 29807,
      filename: 'P8.jpg',
      filesize: 3331582,
      time: 1666427282,
      type: 'photo',
      folderId: 22804,
      width: 4064,
      height: 2032,
      orientation: 1,
      rating: 0,
      thumbSm: '29807_1666619080',
      thumbM: '29807_1666619080',
      thumbXl: undefined,
    });
  });

  it('takes defaults for what is absent', () => {
    expect(normalizePhotoItem({})).toMatchObject({ id: 0, filename: 'Untitled', filesize: 0, time: 0, type: 'photo', rating: 0 });
    expect(normalizePhotoItem(null).thumbM).toBeUndefined();
  });

  it.each([
    [{ rating: 3 }, 3],
    [{ additional: { rating: 2 } }, 2],
    [{ rating: 0, additional: { rating: 4 } }, 0],
    [{ rating: null, additional: { rating: 4 } }, 4],
  ])('rating of %j is %s', (element, rating) => {
    expect(normalizePhotoItem(element).rating).toBe(rating);
  });

  it.each([
    [{ m: 'ready', cache_key: 'k1' }, 'k1'],
    [{ m: 'notready', cache_key: 'k1' }, undefined],
    [{ m: 'broken', cache_key: 'k1' }, undefined],
    [{ m: 'ready' }, undefined],
    [{ m: 'own-key-7' }, 'own-key-7'],
    [{ m: '' }, undefined],
    [undefined, undefined],
  ])('thumbnail %j gives the key %s for "m"', (thumbnail, key) => {
    expect(thumbnailKey(thumbnail, 'm')).toBe(key);
  });

  it('reads only an array as the reply list', () => {
    expect(replyList({ data: { list: [1, 2] } })).toEqual([1, 2]);
    expect(replyList({ data: { list: {} } })).toEqual([]);
    expect(replyList(null)).toEqual([]);
  });
});

describe('reading albums', () => {
  it.each([
    [
      { id: 4, name: 'A', item_count: 3 },
      { id: 4, name: 'A', itemCount: 3, coverItemId: undefined, coverCacheKey: undefined },
    ],
    [{}, { id: 0, name: 'Untitled album', itemCount: 0 }],
    [
      {
        id: 1,
        additional: { cover_item: { id: 9, additional: { thumbnail: { sm: 'ready', cache_key: 'c9' } } }, thumbnail: { m: 'ready', cache_key: 'own' } },
      },
      { coverItemId: 9, coverCacheKey: 'c9' },
    ],
    [
      { id: 1, additional: { thumbnail: { m: 'ready', cache_key: '684382_1', unit_id: 684382 } } },
      { coverItemId: 684382, coverCacheKey: '684382_1' },
    ],
  ])('%j', (element, expected) => {
    expect(normalizePhotoAlbum(element)).toMatchObject(expected);
  });
});

describe('refusal texts', () => {
  it('passes a success', () => {
    expect(() => checkPhotoResult({ success: true }, 'Loading photos')).not.toThrow();
  });
  it.each([
    [
      { success: false, error: { code: 102 } },
      'Loading photos failed (Synology error 102). Make sure Synology Photos is installed and this NAS account can access it.',
    ],
    [{ success: false }, 'Loading photos failed. Make sure Synology Photos is installed and running on the NAS.'],
    ['not an envelope', 'Loading photos failed. Make sure Synology Photos is installed and running on the NAS.'],
  ])('%j', (reply, text) => {
    expect(() => checkPhotoResult(reply, 'Loading photos')).toThrow(text);
  });
});

describe('sizes', () => {
  it.each([
    [0, '—'],
    [undefined, '—'],
    [1023, '1023 B'],
    [1024, '1.0 KB'],
    [1536 * 1024, '1.5 MB'],
    [3 * 1024 ** 3, '3.0 GB'],
  ])('%s → %s', (bytes, text) => expect(formatPhotoSize(bytes)).toBe(text));
});

const at = (id: number, time: number, type = 'photo'): PhotoItem => normalizePhotoItem({ id, time, type });

describe('month groups and filters', () => {
  // Mid-month times keep each item in its month whatever the time zone.
  const dec = Date.UTC(2026, 11, 15) / 1000;
  const nov = Date.UTC(2026, 10, 15) / 1000;
  const items = [at(1, dec), at(2, dec - 3600, 'video'), at(3, 0), at(4, nov), at(5, 0), at(6, nov - 60)];

  it('keeps the order of the first item of each group; undated items share one group', () => {
    const groups = monthGroups(items);
    expect(groups.map((group) => group.items.map((item) => item.id))).toEqual([
      [1, 2],
      [3, 5],
      [4, 6],
    ]);
    expect(groups[1].label).toBe('Date unavailable');
  });

  it.each([
    ['all', [1, 2, 3, 4, 5, 6]],
    ['photos', [1, 3, 4, 5, 6]],
    ['videos', [2]],
  ] as const)('filter %s', (filter, ids) => {
    expect(visibleItems(items, filter).map((item) => item.id)).toEqual(ids);
  });
});

describe('totals', () => {
  it.each([
    [{ success: true, data: { count: 412 } }, 72, 412],
    [{ success: true, data: {} }, 72, 72],
    // a refused count is not known: a page's length is no count of the space
    [{ success: false, error: { code: 105 } }, 12, null],
  ])('count reply %j', (reply, length, total) => expect(totalFromCount(reply, length)).toBe(total));
});

describe('share links', () => {
  const download = async () => 'https://nas.local:5001/webapi/entry.cgi?api=SYNO.Foto.Download&version=2&method=download&unit_id=%5B1%5D&_sid=SECRET';

  it.each([
    [{ success: true, data: { url: 'https://nas.local:5001/mo/sharing/abc', link: 'x' } }, 'https://nas.local:5001/mo/sharing/abc'],
    [{ success: true, data: { link: 'https://nas.local:5001/mo/sharing/abc' } }, 'https://nas.local:5001/mo/sharing/abc'],
    // The origin of the download URL only: its session id never reaches the link.
    [{ success: true, data: { passphrase: 'Pq7' } }, 'https://nas.local:5001/webapi/mo/sharing/Pq7'],
  ])('%j', async (reply, link) => {
    await expect(shareLinkFrom(reply, download)).resolves.toBe(link);
  });

  it.each([
    [{ success: true, data: {} }, 'the NAS gave no share link'],
    [{ success: false, error: { code: 620 } }, 'the NAS refused (Synology error 620)'],
    [{ success: true, data: { url: 'https://nas.local:5001/mo/sharing/a?_sid=SECRET' } }, 'the NAS gave a link that carries the session'],
  ])('fails for %j', async (reply, reason) => {
    await expect(shareLinkFrom(reply, download)).rejects.toThrow(reason);
  });

  it.each([
    ['https://h:1/webapi/entry.cgi?api=x&_sid=abc', true],
    ['https://h:1/x?sid=abc', true],
    ['https://h:1/mo/sharing/sidney', false],
  ])('%s carries a session id: %s', (link, carries) => expect(carriesSessionId(link)).toBe(carries));
});

import { columnsFor, layoutTimeline, rowsInView } from '../../src/views/Photos/timelineRows';

describe('timeline rows', () => {
  it.each([
    [122, 122, 1],
    [247, 122, 1],
    [248, 122, 2],
    [760, 122, 6],
    [0, 122, 1],
  ])('width %s with tiles of at least %s gives %s columns', (width, min, columns) => {
    expect(columnsFor(width, min)).toBe(columns);
  });

  it('lays out each group as a title and rows of tiles, and finds the rows in view', () => {
    const dec = Date.UTC(2026, 11, 15) / 1000;
    const items = Array.from({ length: 7 }, (_, i) => normalizePhotoItem({ id: i + 1, time: i < 5 ? dec : 0 }));
    const layout = layoutTimeline(monthGroups(items), 248, 122);
    expect(layout.columns).toBe(2);
    expect(layout.tile).toBe(122);
    expect(layout.rows.map((row) => (row.kind === 'title' ? `${row.count}` : row.items.map((item) => item.id).join(',')))).toEqual([
      '5',
      '1,2',
      '3,4',
      '5',
      '2',
      '6,7',
    ]);
    // title 34 + 3 rows of 122 with 2 gaps of 4, then 18 between groups
    expect(layout.rows[4].top).toBe(34 + 3 * 122 + 2 * 4 + 18);
    expect(layout.height).toBe(layout.rows[5].top + 122);
    const shown = rowsInView(layout.rows, 200, 300, 0).map((row) => row.key);
    expect(shown).toEqual([layout.rows[2].key, layout.rows[3].key]);
    expect(rowsInView(layout.rows, 0, 10_000, 0)).toHaveLength(6);
  });
});
