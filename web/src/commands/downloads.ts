// Downloads into the download folder of this computer. The core fetches the file
// itself, so the device's URL (it carries the session id) never leaves the app.
import type { CommandEntry, NoArgs } from './dsm';
import type { PhotoItemsRequest } from './photos';

/** Where a finished download lies. */
export interface SavedDownload {
  name: string;
  path: string;
}

/** A download that runs; `total` is null while the device has not said. */
export interface DownloadProgress {
  id: string;
  name: string;
  received: number;
  total: number | null;
}

export interface DownloadCommands {
  /** Answers once the file is saved; rejects with the reason it is not. */
  file_download: CommandEntry<{ path: string; id: string }, SavedDownload>;
  photo_download: CommandEntry<{ request: PhotoItemsRequest; id: string }, SavedDownload>;
  download_progress: CommandEntry<NoArgs, DownloadProgress[]>;
}
