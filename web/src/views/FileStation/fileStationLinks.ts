// What the File Station hands out of the device: a download into the download
// folder, a share link, an entry's properties.
import { call } from '../../commands';
import { carriesSessionId, readInfo, readRefusal, readShareUrl, type FileEntry } from './fileEntries';
import { run, set, showError, stillOn } from './fileStationStore';
import { ERRORS, refusalText } from './texts';
import { startDownload } from '../../stores/downloadsStore';

/** The app saves the file into the download folder; the downloads panel shows how it goes. */
export async function download(entry: FileEntry): Promise<void> {
  await startDownload(entry.name, (id) => call('file_download', { path: entry.path, id }));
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
