import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { isLoopbackUrl } from '../browser/lib/network.mjs';
import { candidatePaths, fileInRoot, mimeType, resolveAsset } from '../browser/lib/staticServer.mjs';

// The test server must answer like the native asset table, or browser tests
// would pass against routing the app never gets.
describe('test page server lookup', () => {
  let root: string;

  beforeAll(() => {
    root = mkdtempSync(path.join(tmpdir(), 'page-server-'));
    mkdirSync(path.join(root, 'assets'));
    mkdirSync(path.join(root, 'docs'));
    writeFileSync(path.join(root, 'index.html'), 'page');
    writeFileSync(path.join(root, 'assets', 'index-abc.css'), 'css');
    writeFileSync(path.join(root, 'about.html'), 'about');
    writeFileSync(path.join(root, 'docs', 'index.html'), 'docs');
    writeFileSync(path.join(root, 'a b.txt'), 'spaced');
  });

  afterAll(() => rmSync(root, { recursive: true, force: true }));

  it('tries the path, .html, /index.html, then /index.html itself', () => {
    expect(candidatePaths('/app/files')).toEqual(['/app/files', '/app/files.html', '/app/files/index.html', '/index.html']);
    expect(candidatePaths('/')).toEqual(['/index.html', '/index.html.html', '/index.html/index.html', '/index.html']);
    expect(candidatePaths('')).toEqual(candidatePaths('/'));
    expect(candidatePaths('/a%20b.txt?x=1')[0]).toBe('/a b.txt');
    expect(candidatePaths('/bad%E0%A4%A')[0]).toBe('/bad%E0%A4%A');
  });

  it.each([
    ['/', 'index.html'],
    ['/app/files', 'index.html'],
    ['/assets/index-abc.css/', path.join('assets', 'index-abc.css')],
    ['/about', 'about.html'],
    ['/docs/', path.join('docs', 'index.html')],
    ['/a%20b.txt', 'a b.txt'],
    ['/../../etc/passwd', 'index.html'],
  ])('%s answers %s', async (request, file) => {
    expect(await resolveAsset(root, request)).toBe(path.join(root, file));
  });

  it('never maps outside the root', () => {
    expect(fileInRoot(root, '/../secret')).toBeNull();
    expect(fileInRoot(root, '/assets/x.js')).toBe(path.join(root, 'assets', 'x.js'));
  });

  it('types the page assets', () => {
    expect(mimeType('/assets/index-x.js')).toBe('text/javascript');
    expect(mimeType('/assets/index-x.css')).toBe('text/css');
    expect(mimeType('/favicon.svg')).toBe('image/svg+xml');
    expect(mimeType('/unknown.xyz')).toBe('text/html');
  });

  it.each([
    ['http://127.0.0.1:4000/x', true],
    ['http://127.5.6.7/x', true],
    ['http://localhost:1/x', true],
    ['http://[::1]:8080/', true],
    ['data:text/plain,hi', true],
    ['https://fonts.example.com/css', false],
    ['http://192.168.1.10:5000/webapi', false],
    ['http://127.0.0.1.example.com/', false],
  ])('%s is loopback: %s', (url, expected) => {
    expect(isLoopbackUrl(url)).toBe(expected);
  });
});
