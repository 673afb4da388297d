// File Station of the signed-in device. Every command but the download URL
// answers the device's envelope.
import type { CommandEntry, DsmReply, NoArgs } from './dsm';

/** One shared folder, folder or file as File Station lists it. */
export interface FileStationEntry {
  path: string;
  name?: string;
  isdir?: boolean;
  additional?: {
    size?: number;
    type?: string;
    owner?: { user?: string; group?: string };
    time?: { mtime?: number; crtime?: number; atime?: number; ctime?: number };
    perm?: unknown;
  };
}

export interface SharesData {
  shares: FileStationEntry[];
  total?: number;
  offset?: number;
}

export interface FilesData {
  files: FileStationEntry[];
  total?: number;
  offset?: number;
}

/** A started background task (delete, copy or move, compress). */
export interface TaskStart {
  taskid: string;
}

export interface ShareLink {
  url: string;
  id?: string;
  path?: string;
  name?: string;
}

export interface FileListRequest {
  folder_path: string;
  offset?: number;
  limit?: number;
  sort_by?: string;
  sort_direction?: string;
}

export interface CopyMoveRequest {
  paths: string[];
  dest_folder: string;
  overwrite?: boolean;
  remove_src: boolean;
}

export interface CompressRequest {
  paths: string[];
  dest_file_path: string;
}

export interface FileStationCommands {
  file_list_shares: CommandEntry<NoArgs, DsmReply<SharesData>>;
  file_list: CommandEntry<{ request: FileListRequest }, DsmReply<FilesData>>;
  file_create_folder: CommandEntry<{ request: { folder_path: string; name: string } }, DsmReply<{ folders?: FileStationEntry[] }>>;
  file_rename: CommandEntry<{ request: { path: string; name: string } }, DsmReply<FilesData>>;
  file_delete: CommandEntry<{ request: { paths: string[] } }, DsmReply<TaskStart>>;
  file_copy_move: CommandEntry<{ request: CopyMoveRequest }, DsmReply<TaskStart>>;
  file_compress: CommandEntry<{ request: CompressRequest }, DsmReply<TaskStart>>;
  /** The Download URL; it carries the session id, so it never leaves the app (downloads go through file_download). */
  file_download_url: CommandEntry<{ path: string }, string>;
  file_share_link: CommandEntry<{ path: string }, DsmReply<{ links?: ShareLink[] }>>;
  file_get_info: CommandEntry<{ paths: string[] }, DsmReply<FilesData>>;
}
