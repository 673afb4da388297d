// What the File Station hands out of the device: a download through the
// default browser, a share link, an entry's properties.
import { call } from '../../commands';
import { carriesSessionId, readInfo, readRefusal, readShareUrl, type FileEntry } from './fileEntries';
import { run, set, showError, stillOn } from './fileStationStore';
import { ERRORS, refusalText } from './texts';

export async function download(entry: FileEntry): Promise<void> {
  const visit = run.visit;
  try {
    const url = await call('file_download_url', { path: entry.path });
    // The default browser fetches the file; the window never opens a second page.
    if (typeof url === 'string') await call('plugin:opener|open_url', { url });
  } catch (reason) {
    showError(visit, reason);
  }
}

export async function openShare(entry: FileEntry): Promise<void> {
  const visit = run.visit;
  let reply;
  try {
    reply = await call('file_share_link', { path: entry.path });
  } catch (reason) {
    showError(visit, reason);
    return;
  }
  if (!stillOn(visit)) return;
  const url = readShareUrl(reply);
  if (url === null) {
    const refusal = readRefusal(reply);
    set({ error: refusalText('share', refusal.refused ? refusal.code : null) });
    return;
  }
  // The download link would do, but it signs in whoever opens it: never offered.
  if (carriesSessionId(url)) {
    set({ error: ERRORS.shareCarriesSession });
    return;
  }
  set({ share: { url, name: entry.name } });
}

export async function openProperties(entry: FileEntry): Promise<void> {
  const visit = run.visit;
  try {
    const info = readInfo(await call('file_get_info', { paths: [entry.path] }));
    if (info && stillOn(visit)) set({ properties: info });
  } catch (reason) {
    showError(visit, reason);
  }
}

export function closeShare(): void {
  set({ share: null });
}

export function closeProperties(): void {
  set({ properties: null });
}
