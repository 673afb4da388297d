// A track loaded in the mini player: the music library holds one song, the Music
// tab plays it, and the page then goes to the view under test without a reload.
import { expect } from '@playwright/test';

export const TRACK = {
  id: 'audio-/music/a.mp3',
  path: '/music/a.mp3',
  name: 'a.mp3',
  title: 'Paper Boats',
  artist: 'Ada Vale',
  album: 'Singles',
  ext: 'mp3',
  size: 10,
  mtime: 1,
  folder: '/music',
};

function storeLibraries({ nasId, track }) {
  localStorage.setItem(`tarvelos_media_library_${nasId}`, JSON.stringify({ folders: ['/video'], items: [], lastScan: 1 }));
  localStorage.setItem(`tarvelos_audio_library_${nasId}`, JSON.stringify({ tracks: [track], folders: ['/music'], lastScan: 1 }));
}

/**
 * Opens Media on `device`, plays the stored track and goes to `path` with the mini
 * player shown. The proxy answers `stream` (a route handler), else 404.
 */
export async function playTrackThenOpen({ page, app, bridge }, device, path, stream = (route) => route.fulfill({ status: 404, body: '' })) {
  bridge.answer('get_proxy_port', { ok: 43210 });
  // The music folder picker lists the shared folders as it opens.
  bridge.answer('file_list_shares', { ok: { success: true, data: { shares: [], total: 0 } } });
  await page.route('http://127.0.0.1:43210/**', stream);
  await page.addInitScript(storeLibraries, { nasId: device.id, track: TRACK });
  await app.open('/app/media');
  await app.setStore({ activeNas: device });
  await page.getByRole('tab', { name: 'Music' }).click();
  await page.locator('[data-testid="music-song"]').click();
  await expect(page.locator('[data-testid="mini-player"]')).toBeVisible();
  await page.evaluate((target) => {
    window.history.pushState({}, '', target);
    window.dispatchEvent(new PopStateEvent('popstate'));
  }, path);
}

/** A silent mono WAV of `seconds` (8 kHz, 8 bit): a stream that plays and seeks anywhere. */
export function silentWav(seconds) {
  const samples = seconds * 8000;
  const wav = Buffer.alloc(44 + samples, 0x80);
  wav.write('RIFF', 0);
  wav.writeUInt32LE(36 + samples, 4);
  wav.write('WAVEfmt ', 8);
  wav.writeUInt32LE(16, 16);
  wav.writeUInt16LE(1, 20); // PCM
  wav.writeUInt16LE(1, 22); // mono
  wav.writeUInt32LE(8000, 24);
  wav.writeUInt32LE(8000, 28);
  wav.writeUInt16LE(1, 32);
  wav.writeUInt16LE(8, 34);
  wav.write('data', 36);
  wav.writeUInt32LE(samples, 40);
  return wav;
}

/** A route handler that serves `body` as `type`, with byte ranges. */
export function servesMedia(body, type = 'audio/wav') {
  return (route) => {
    const range = /bytes=(\d+)-(\d*)/.exec(route.request().headers().range ?? '');
    if (!range) return route.fulfill({ status: 200, body, headers: { 'content-type': type, 'accept-ranges': 'bytes' } });
    const start = Number(range[1]);
    const end = range[2] ? Math.min(Number(range[2]), body.length - 1) : body.length - 1;
    return route.fulfill({
      status: 206,
      body: body.subarray(start, end + 1),
      headers: { 'content-type': type, 'accept-ranges': 'bytes', 'content-range': `bytes ${start}-${end}/${body.length}` },
    });
  };
}
