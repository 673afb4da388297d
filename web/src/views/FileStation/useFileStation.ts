// The File Station view's state and every action on it. Each device
// operation is one command through `call`; nothing survives the mount.
import { useCallback, useEffect, useRef, useState } from 'react';
import { useConfirmDialog } from '../../components/useConfirmDialog';
import { call, type DsmReply, type ReplyOf } from '../../commands';
import { errorText } from '../../lib/invoke';
import {
  carriesSessionId,
  readFilesReply,
  readInfo,
  readRefusal,
  readSharesReply,
  readShareUrl,
  type FileEntry,
  type Listing,
} from './fileEntries';
import { menuPosition, menuTargets, type MenuAction } from './contextMenuModel';
import { archivePath, ROOT_PATH } from './paths';
import { countedTexts, ERRORS, refusalText, TEXTS, type EditKind } from './texts';

export type ClipboardMode = 'copy' | 'cut';

export interface Clipboard {
  paths: string[];
  mode: ClipboardMode;
}

export interface MenuState {
  left: number;
  top: number;
  /** The right-clicked row, or null for the background. */
  entry: FileEntry | null;
}

export interface RenameState {
  path: string;
  name: string;
}

export interface NewFolderState {
  open: boolean;
  name: string;
}

export interface ShareState {
  url: string;
  name: string;
}

/** How long a started compression gets before the folder is listed again. */
export const COMPRESS_RELOAD_DELAY_MS = 1500;

const CLOSED_NEW_FOLDER: NewFolderState = { open: false, name: '' };

export function useFileStation() {
  const [path, setPath] = useState(ROOT_PATH);
  const [entries, setEntries] = useState<FileEntry[]>([]);
  const [total, setTotal] = useState(0);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<string | null>(null);
  const [newFolder, setNewFolder] = useState<NewFolderState>(CLOSED_NEW_FOLDER);
  const [renaming, setRenamingState] = useState<RenameState | null>(null);
  const [selection, setSelection] = useState<string[]>([]);
  const [clipboard, setClipboard] = useState<Clipboard | null>(null);
  const [menu, setMenu] = useState<MenuState | null>(null);
  const [share, setShare] = useState<ShareState | null>(null);
  const [properties, setProperties] = useState<FileEntry | null>(null);
  const { showDialog, DialogComponent } = useConfirmDialog();

  // What the asynchronous actions read when their replies arrive: the state
  // of the latest render, and the path and rename as they are set.
  const latest = useRef({ newFolder, selection, clipboard });
  latest.current = { newFolder, selection, clipboard };
  const pathRef = useRef(ROOT_PATH);
  const renameRef = useRef<RenameState | null>(null);
  const renameInFlight = useRef<string | null>(null);
  const listingNumber = useRef(0);
  const mounted = useRef(false);
  const reloadTimers = useRef(new Set<number>());

  const setRenaming = useCallback((next: RenameState | null) => {
    renameRef.current = next;
    setRenamingState(next);
  }, []);

  const list = useCallback(async (target: string) => {
    // Only the latest listing may fill the rows: a reply for a folder the
    // user has already left is dropped.
    const number = ++listingNumber.current;
    setLoading(true);
    setError(null);
    const atRoot = target === ROOT_PATH;
    let result: Listing;
    try {
      result = atRoot
        ? readSharesReply(await call('file_list_shares'), ERRORS.listShares)
        : readFilesReply(await call('file_list', { request: { folder_path: target } }), ERRORS.listFiles);
    } catch (reason) {
      const text = errorText(reason);
      result = { ok: false, error: atRoot ? text || ERRORS.connection : text };
    }
    if (number !== listingNumber.current) return;
    setLoading(false);
    if (result.ok) {
      setEntries(result.entries);
      setTotal(result.total);
      return;
    }
    setError(result.error);
    if (!atRoot) {
      setEntries([]);
      setTotal(0);
    }
  }, []);

  const reload = useCallback(() => {
    if (mounted.current) void list(pathRef.current);
  }, [list]);

  useEffect(() => {
    mounted.current = true;
    const timers = reloadTimers.current;
    void list(ROOT_PATH);
    return () => {
      mounted.current = false;
      listingNumber.current++;
      for (const timer of timers) window.clearTimeout(timer);
      timers.clear();
    };
  }, [list]);

  const navigate = useCallback(
    (target: string) => {
      pathRef.current = target;
      setPath(target);
      setSelection([]);
      setRenaming(null);
      setNewFolder(CLOSED_NEW_FOLDER);
      setMenu(null);
      void list(target);
    },
    [list, setRenaming],
  );

  /**
   * Runs one edit. A rejection, and also a refusal by the device, puts its
   * text into the error bar and answers false, so that the caller leaves its
   * state as it was.
   */
  const runEdit = useCallback(async (kind: EditKind, edit: () => Promise<DsmReply<unknown>>) => {
    try {
      const refusal = readRefusal(await edit());
      if (refusal.refused) {
        setError(refusalText(kind, refusal.code));
        return false;
      }
      return mounted.current;
    } catch (reason) {
      setError(errorText(reason));
      return false;
    }
  }, []);

  const createFolder = useCallback(async () => {
    const folder = pathRef.current;
    const name = latest.current.newFolder.name.trim();
    if (name === '' || folder === ROOT_PATH) return;
    if (await runEdit('createFolder', () => call('file_create_folder', { request: { folder_path: folder, name } }))) {
      setNewFolder(CLOSED_NEW_FOLDER);
      reload();
    }
  }, [runEdit, reload]);

  const startRename = useCallback((entry: FileEntry) => setRenaming({ path: entry.path, name: entry.name }), [setRenaming]);
  const typeRename = useCallback(
    (name: string) => {
      if (renameRef.current) setRenaming({ ...renameRef.current, name });
    },
    [setRenaming],
  );
  const cancelRename = useCallback(() => setRenaming(null), [setRenaming]);

  const finishRename = useCallback(async () => {
    const rename = renameRef.current;
    if (!rename) return;
    const name = rename.name.trim();
    // Enter and the blur that may follow it finish the same rename once.
    if (name === '' || renameInFlight.current === rename.path) return;
    renameInFlight.current = rename.path;
    const done = await runEdit('rename', () => call('file_rename', { request: { path: rename.path, name } }));
    renameInFlight.current = null;
    if (!done) return;
    if (renameRef.current?.path === rename.path) setRenaming(null);
    reload();
  }, [runEdit, reload, setRenaming]);

  const toggleSelected = useCallback((entryPath: string) => {
    setSelection((current) => (current.includes(entryPath) ? current.filter((item) => item !== entryPath) : [...current, entryPath]));
  }, []);

  const deletePaths = useCallback(
    async (paths: string[]) => {
      if (paths.length === 0) return;
      const confirmed = await showDialog({
        title: countedTexts.deleteTitle(paths.length),
        message: TEXTS.deleteMessage,
        variant: 'danger',
        confirmText: TEXTS.delete,
      });
      if (!confirmed) return;
      if (await runEdit('delete', () => call('file_delete', { request: { paths } }))) {
        setSelection([]);
        reload();
      }
    },
    [showDialog, runEdit, reload],
  );

  const deleteSelected = useCallback(() => deletePaths(latest.current.selection), [deletePaths]);

  const paste = useCallback(async () => {
    const held = latest.current.clipboard;
    const folder = pathRef.current;
    if (!held || held.paths.length === 0 || folder === ROOT_PATH) return;
    const request = { paths: held.paths, dest_folder: folder, overwrite: false, remove_src: held.mode === 'cut' };
    if (!(await runEdit('paste', () => call('file_copy_move', { request })))) return;
    // A cut moves the files once; a copy stays for further pastes.
    if (held.mode === 'cut') setClipboard((current) => (current === held ? null : current));
    reload();
  }, [runEdit, reload]);

  const compress = useCallback(
    async (targets: string[]) => {
      const folder = pathRef.current;
      if (folder === ROOT_PATH || targets.length === 0) return;
      const request = { paths: targets, dest_file_path: archivePath(folder, targets) };
      if (!(await runEdit('compress', () => call('file_compress', { request })))) return;
      // The device compresses in the background; list again once it has had a moment.
      const timer = window.setTimeout(() => {
        reloadTimers.current.delete(timer);
        reload();
      }, COMPRESS_RELOAD_DELAY_MS);
      reloadTimers.current.add(timer);
    },
    [runEdit, reload],
  );

  const download = useCallback(async (entry: FileEntry) => {
    try {
      const url = await call('file_download_url', { path: entry.path });
      // The default browser fetches the file; the window never opens a second page.
      if (typeof url === 'string') await call('plugin:opener|open_url', { url });
    } catch (reason) {
      setError(errorText(reason));
    }
  }, []);

  const openShare = useCallback(async (entry: FileEntry) => {
    let reply: ReplyOf<'file_share_link'>;
    try {
      reply = await call('file_share_link', { path: entry.path });
    } catch (reason) {
      setError(errorText(reason));
      return;
    }
    const url = readShareUrl(reply);
    if (url === null) {
      const refusal = readRefusal(reply);
      setError(refusalText('share', refusal.refused ? refusal.code : null));
      return;
    }
    // The download link would do, but it signs in whoever opens it: never offered.
    if (carriesSessionId(url)) {
      setError(ERRORS.shareCarriesSession);
      return;
    }
    setShare({ url, name: entry.name });
  }, []);

  const openProperties = useCallback(async (entry: FileEntry) => {
    try {
      const info = readInfo(await call('file_get_info', { paths: [entry.path] }));
      if (info) setProperties(info);
    } catch (reason) {
      setError(errorText(reason));
    }
  }, []);

  const openMenu = useCallback((event: React.MouseEvent, entry: FileEntry | null) => {
    event.preventDefault();
    event.stopPropagation();
    if (entry && !latest.current.selection.includes(entry.path)) setSelection([entry.path]);
    setMenu({ ...menuPosition(event.clientX, event.clientY, window.innerWidth, window.innerHeight), entry });
  }, []);

  const closeMenu = useCallback(() => setMenu(null), []);

  const runMenuAction = useCallback(
    (action: MenuAction, opened: MenuState) => {
      setMenu(null);
      const { entry } = opened;
      const targets = menuTargets(entry, latest.current.selection);
      switch (action) {
        case 'download':
          if (entry) void download(entry);
          break;
        case 'createFolder':
          setNewFolder({ open: true, name: '' });
          break;
        case 'compress':
          void compress(targets);
          break;
        case 'copy':
        case 'cut':
          setClipboard({ paths: targets, mode: action });
          break;
        case 'paste':
          void paste();
          break;
        case 'delete':
          void deletePaths(targets);
          break;
        case 'rename':
          if (entry) startRename(entry);
          break;
        case 'shareLink':
        case 'qrShare':
          if (entry) void openShare(entry);
          break;
        case 'properties':
          if (entry) void openProperties(entry);
          break;
      }
    },
    [download, compress, paste, deletePaths, startRename, openShare, openProperties],
  );

  // The row that the pointer's current run of clicks started on. When a
  // first click opens a folder, the rows change under the pointer: the rest
  // of that double click must not open or download what is now beneath it.
  const clickStart = useRef<string | null>(null);

  const clickEntry = useCallback(
    (entry: FileEntry, clickCount: number) => {
      if (clickCount <= 1) clickStart.current = entry.path;
      else return;
      if (renameRef.current) return;
      if (entry.isdir) navigate(entry.path);
    },
    [navigate],
  );

  const doubleClickEntry = useCallback(
    (entry: FileEntry) => {
      if (clickStart.current === entry.path && !entry.isdir) void download(entry);
    },
    [download],
  );

  return {
    path,
    entries,
    total,
    loading,
    error,
    newFolder,
    renaming,
    selection,
    clipboard,
    menu,
    share,
    properties,
    DialogComponent,
    navigate,
    reload,
    clearError: () => setError(null),
    openNewFolder: () => setNewFolder({ open: true, name: '' }),
    typeNewFolder: (name: string) => setNewFolder({ open: true, name }),
    closeNewFolder: () => setNewFolder(CLOSED_NEW_FOLDER),
    createFolder,
    startRename,
    typeRename,
    cancelRename,
    finishRename,
    toggleSelected,
    deleteSelected,
    paste,
    download,
    openShare,
    closeShare: () => setShare(null),
    closeProperties: () => setProperties(null),
    openMenu,
    closeMenu,
    runMenuAction,
    clickEntry,
    doubleClickEntry,
  };
}

export type FileStationModel = ReturnType<typeof useFileStation>;
