// A track loaded in the mini player: the music library holds one song, the Music
// tab plays it, and the page then goes to the view under test without a reload.
import { expect } from '@playwright/test';

export const TRACK = { id: 'audio-/music/a.mp3', path: '/music/a.mp3', name: 'a.mp3', title: 'Paper Boats', artist: 'Ada Vale', album: 'Singles', ext: 'mp3', size: 10, mtime: 1, folder: '/music' };

function storeLibraries({ nasId, track }) {
  localStorage.setItem(`tarvelos_media_library_${nasId}`, JSON.stringify({ folders: ['/video'], items: [], lastScan: 1 }));
  localStorage.setItem(`tarvelos_audio_library_${nasId}`, JSON.stringify({ tracks: [track], folders: ['/music'], lastScan: 1 }));
}

/** Opens Media on `device`, plays the stored track and goes to `path` with the mini player shown. */
export async function playTrackThenOpen({ page, app, bridge }, device, path) {
  bridge.answer('get_proxy_port', { ok: 43210 });
  // The music folder picker lists the shared folders as it opens.
  bridge.answer('file_list_shares', { ok: { success: true, data: { shares: [], total: 0 } } });
  await page.route('http://127.0.0.1:43210/**', (route) => route.fulfill({ status: 404, body: '' }));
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
