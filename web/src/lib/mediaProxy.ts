// The loopback media proxy as the page reaches it: the window hands the page the
// proxy's token (and the movie service's picture address) beside the bridge; URLs
// always name 127.0.0.1, never "localhost".

interface MediaInternals {
  mediaProxyToken?: unknown;
  movieImageBase?: unknown;
}

const DEFAULT_IMAGE_BASE = 'https://image.tmdb.org/t/p';

function internals(): MediaInternals {
  return ((globalThis as { window?: { __TARVELO_INTERNALS__?: MediaInternals } }).window?.__TARVELO_INTERNALS__ ?? {}) as MediaInternals;
}

export function proxyToken(): string {
  const token = internals().mediaProxyToken;
  return typeof token === 'string' ? token : '';
}

/** The movie service's picture address ("{base}/w300/{poster}"). */
export function movieImageBase(): string {
  const base = internals().movieImageBase;
  return typeof base === 'string' && /^https?:\/\/[A-Za-z0-9.:[\]-]+(\/[A-Za-z0-9._/-]*)?$/.test(base) ? base.replace(/\/$/, '') : DEFAULT_IMAGE_BASE;
}

export function proxyStreamUrl(port: number, path: string): string {
  return `http://127.0.0.1:${port}/stream?path=${encodeURIComponent(path)}&token=${encodeURIComponent(proxyToken())}`;
}
