import { describe, expect, it } from 'vitest';
import type { Listing } from '../../src/views/FileStation/fileEntries';
import { pasteOutcome, stillHeld, touchedFolders } from '../../src/views/FileStation/pasteCheck';

const file = (path: string) => ({ path, name: path.split('/').pop()!, isdir: false, size: 0, mtime: null, crtime: null, owner: null, type: null });
const listed = (...paths: string[]): Listing => ({ ok: true, entries: paths.map(file), total: paths.length });

describe('what a paste came to', () => {
  const cut = ['/video/a.mkv', '/video/b.mkv'];
  it.each([
    ['both moved', listed('/music/a.mkv', '/music/b.mkv'), listed(), [], [], []],
    ['one moved', listed('/music/a.mkv'), listed('/video/b.mkv'), ['/video/b.mkv'], ['/video/b.mkv'], []],
    ['nothing moved', listed(), listed('/video/a.mkv', '/video/b.mkv'), cut, cut, []],
    // 200 rows of a folder of 500 prove nothing either way
    ['a destination cut short', { ok: true, entries: [], total: 500 } as Listing, listed(), [], [], cut],
    ['a source that could not be listed', listed('/music/a.mkv', '/music/b.mkv'), { ok: false, error: 'Not connected' } as Listing, [], [], cut],
  ] as const)('%s', (_, destination, source, notArrived, notLeft, unknown) => {
    const outcome = pasteOutcome(
      cut,
      '/music',
      true,
      new Set(),
      new Map([
        ['/music', destination],
        ['/video', source],
      ]),
    );
    expect(outcome).toEqual({ notArrived, notLeft, unknown });
    expect(stillHeld(cut, outcome)).toEqual([...new Set([...notArrived, ...unknown])]);
  });

  it('a name the destination held before did not arrive: nothing is overwritten', () => {
    const outcome = pasteOutcome(['/video/a.mkv'], '/music', false, new Set(['a.mkv']), new Map([['/music', listed('/music/a.mkv')]]));
    expect(outcome.notArrived).toEqual(['/video/a.mkv']);
  });

  it('lists the destination, then each source folder of a cut once; a share comes from the shared folders', () => {
    expect(touchedFolders(['/video/a', '/video/b', '/photo'], '/music', true)).toEqual(['/music', '/video', '']);
    expect(touchedFolders(['/video/a'], '/music', false)).toEqual(['/music']);
  });
});
