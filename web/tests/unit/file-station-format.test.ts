import { describe, expect, it } from 'vitest';
import { extensionOf, fileKind, formatModified, formatSize } from '../../src/views/FileStation/formats';
import { archivePath, crumbsOf, parentPath } from '../../src/views/FileStation/paths';

describe('sizes', () => {
  it.each([
    [0, '0 B'],
    [1, '1 B'],
    [1023, '1023 B'],
    [1024, '1.0 KB'],
    [1536, '1.5 KB'],
    [5 * 1024 ** 2 + 1024 ** 2 / 4, '5.3 MB'],
    [1024 ** 3, '1.0 GB'],
    [2.5 * 1024 ** 4, '2.5 TB'],
    // Nothing above TB: a larger size stays in TB instead of printing "undefined".
    [3 * 1024 ** 5, '3072.0 TB'],
    // Odd inputs read as nothing rather than "NaN undefined".
    [-5, '0 B'],
    [Number.NaN, '0 B'],
  ])('%s bytes → %s', (bytes, text) => {
    expect(formatSize(bytes)).toBe(text);
  });
});

describe('file kinds', () => {
  it.each([
    ['Movies', true, 'folder'],
    ['photo.JPG', false, 'image'],
    ['icon.ico', false, 'image'],
    ['clip.mkv', false, 'video'],
    ['song.flac', false, 'audio'],
    ['a.tar.gz', false, 'archive'],
    ['bundle.7z', false, 'archive'],
    ['clip.ts', false, 'code'],
    ['main.CPP', false, 'code'],
    ['Makefile', false, 'file'],
    ['notes.txt', false, 'file'],
    ['trailing.', false, 'file'],
    // A name without a dot is its own extension, so a file called "zip" is an archive.
    ['zip', false, 'archive'],
    ['archive.zip', true, 'folder'],
  ])('%s (folder: %s) → %s', (name, isdir, kind) => {
    expect(fileKind(name, isdir)).toBe(kind);
  });

  it('takes the text after the last dot, lower-cased', () => {
    expect(extensionOf('A.Tar.GZ')).toBe('gz');
    expect(extensionOf('README')).toBe('readme');
    expect(extensionOf('.bashrc')).toBe('bashrc');
  });
});

describe('modified times', () => {
  const now = new Date(2026, 11, 15, 18, 30);
  const at = (...parts: [number, number, number, number, number]) => new Date(...parts).getTime() / 1000;

  it('shows a time of today as hour and minute, any other day as a date', () => {
    const today = formatModified(at(2026, 11, 15, 7, 5), now);
    expect(today).toBe(new Date(2026, 11, 15, 7, 5).toLocaleTimeString(undefined, { hour: '2-digit', minute: '2-digit' }));
    expect(today).toMatch(/07.05/);
    const yesterday = formatModified(at(2026, 11, 14, 23, 59), now);
    expect(yesterday).toBe(new Date(2026, 11, 14).toLocaleDateString(undefined, { year: 'numeric', month: 'short', day: 'numeric' }));
    // The same day of another year is not today.
    expect(formatModified(at(2025, 11, 15, 7, 5), now)).toContain('2025');
  });
});

describe('paths', () => {
  it.each([
    ['', ''],
    ['/video', ''],
    ['/video/Movies', '/video'],
    ['/video/Movies/2020', '/video/Movies'],
  ])('going up from %j leads to %j', (from, to) => {
    expect(parentPath(from)).toBe(to);
  });

  it('has one crumb per segment, each leading to its prefix', () => {
    expect(crumbsOf('')).toEqual([]);
    expect(crumbsOf('/video/Movies')).toEqual([
      { label: 'video', target: '/video' },
      { label: 'Movies', target: '/video/Movies' },
    ]);
    expect(crumbsOf('/a b/c&d')).toEqual([
      { label: 'a b', target: '/a b' },
      { label: 'c&d', target: '/a b/c&d' },
    ]);
  });

  it.each([
    ['/video', ['/video/a.mkv', '/video/b.mkv'], '/video/a.mkv.zip'],
    ['/video', ['/video/Movies'], '/video/Movies.zip'],
    ['/video', ['/video/'], '/video/archive.zip'],
  ])('compressing in %s %j creates %s', (folder, targets, archive) => {
    expect(archivePath(folder, targets)).toBe(archive);
  });
});
