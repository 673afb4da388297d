import { describe, expect, it } from 'vitest';
import { accessLabel, FOOTER_SECURITY_TEXT, sessionSecurity } from '../../src/lib/sessionSecurity';

describe('session security words', () => {
  it.each([
    [{ protocol: 'https', certificate_sha256: 'AA:11' }, 'pinned', 'HTTPS · certificate pinned'],
    [{ protocol: 'https' }, 'unverified', 'HTTPS · certificate not verified'],
    [{ protocol: 'https', certificate_sha256: '' }, 'unverified', 'HTTPS · certificate not verified'],
    [{ protocol: 'http', certificate_sha256: 'AA:11' }, 'plain', 'Plain HTTP · not encrypted'],
  ])('%o is %s', (entry, kind, words) => {
    expect(sessionSecurity(entry)).toBe(kind);
    expect(FOOTER_SECURITY_TEXT[sessionSecurity(entry)]).toBe(words);
  });

  it.each([
    [[], 'HTTPS · PINNED ON FIRST USE'],
    [[{ protocol: 'https', certificate_sha256: 'A' }], 'HTTPS · PINNED CERTIFICATES'],
    [[{ protocol: 'https', certificate_sha256: 'A' }, { protocol: 'https' }], 'HTTPS · NOT ALL VERIFIED'],
    [[{ protocol: 'https' }, { protocol: 'http' }], 'PLAIN HTTP IN USE'],
  ])('the start screen for %o: %s', (connections, label) => {
    expect(accessLabel(connections)).toBe(label);
  });
});
