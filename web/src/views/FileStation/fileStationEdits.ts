// The File Station's edits: create, rename, delete, paste and compress. Each
// is one command; a refusal or a rejection shows in the error bar and leaves
// the state as it was.
import { call, type DsmReply } from '../../commands';
import { lastSegment, readRefusal, type FileEntry, type Listing } from './fileEntries';
import { CLOSED_NEW_FOLDER, get, readListing, reload, reloadListing, run, set, showError, stillOn, type Confirm } from './fileStationStore';
import { namesOf, pasteComplete, pasteOutcome, stillHeld, touchedFolders } from './pasteCheck';
import { archivePath, ROOT_PATH } from './paths';
import { countedTexts, pasteIncompleteText, refusalText, TEXTS, type EditKind } from './texts';

/** How long a started compression gets before the folder is listed again. */
export const COMPRESS_RELOAD_DELAY_MS = 1500;

/**
 * Runs one edit. A rejection, and also a refusal by the device, puts its
 * text into the error bar and answers false, so that the caller leaves its
 * state as it was. A reply for an earlier visit answers false as well.
 */
async function runEdit(kind: EditKind, edit: () => Promise<DsmReply<unknown>>): Promise<boolean> {
  const visit = run.visit;
  try {
    const refusal = readRefusal(await edit());
    if (!stillOn(visit)) return false;
    if (refusal.refused) {
      set({ error: refusalText(kind, refusal.code) });
      return false;
    }
    return true;
  } catch (reason) {
    showError(visit, reason);
    return false;
  }
}

export async function createFolder(): Promise<void> {
  const folder = get().path;
  const name = get().newFolder.name.trim();
  if (name === '' || folder === ROOT_PATH) return;
  if (await runEdit('createFolder', () => call('file_create_folder', { request: { folder_path: folder, name } }))) {
    set({ newFolder: CLOSED_NEW_FOLDER });
    reload();
  }
}

export function startRename(entry: FileEntry): void {
  set({ renaming: { path: entry.path, name: entry.name } });
}

export function typeRename(name: string): void {
  const renaming = get().renaming;
  if (renaming) set({ renaming: { ...renaming, name } });
}

export function cancelRename(): void {
  set({ renaming: null });
}

export async function finishRename(): Promise<void> {
  const rename = get().renaming;
  if (!rename) return;
  const name = rename.name.trim();
  // Enter and the blur that may follow it finish the same rename once.
  if (name === '' || run.renameInFlight === rename.path) return;
  run.renameInFlight = rename.path;
  const done = await runEdit('rename', () => call('file_rename', { request: { path: rename.path, name } }));
  if (run.renameInFlight === rename.path) run.renameInFlight = null;
  if (!done) return;
  if (get().renaming?.path === rename.path) set({ renaming: null });
  reload();
}

export async function deletePaths(paths: string[], confirm: Confirm): Promise<void> {
  if (paths.length === 0) return;
  const confirmed = await confirm({
    title: countedTexts.deleteTitle(paths.map(lastSegment)),
    message: TEXTS.deleteMessage,
    variant: 'danger',
    confirmText: TEXTS.delete,
  });
  if (!confirmed) return;
  if (await runEdit('delete', () => call('file_delete', { request: { paths } }))) {
    set({ selection: [] });
    reload();
  }
}

export function openNewFolder(): void {
  set({ newFolder: { open: true, name: '' } });
}

export function typeNewFolder(name: string): void {
  set({ newFolder: { open: true, name } });
}

export function closeNewFolder(): void {
  set({ newFolder: CLOSED_NEW_FOLDER });
}

export function deleteSelected(confirm: Confirm): Promise<void> {
  return deletePaths(get().selection, confirm);
}

export async function paste(): Promise<void> {
  const held = get().clipboard;
  const folder = get().path;
  if (!held || held.paths.length === 0 || folder === ROOT_PATH) return;
  const cut = held.mode === 'cut';
  const request = { paths: held.paths, dest_folder: folder, overwrite: false, remove_src: cut };
  // What the destination held before: a name already there cannot arrive.
  const before = get().listState.kind === 'answered' ? namesOf({ ok: true, entries: get().entries, total: get().total }) : null;
  const visit = run.visit;
  if (!(await runEdit('paste', () => call('file_copy_move', { request })))) return;
  // The device only started the task: the folders it touched say what it did.
  const after = new Map<string, Listing | null>();
  for (const touched of touchedFolders(held.paths, folder, cut)) {
    // The folder shown is listed into the view as well; one the user has left is only read.
    after.set(touched, touched === get().path ? await reloadListing() : await readListing(touched));
  }
  if (!stillOn(visit)) return;
  const outcome = pasteOutcome(held.paths, folder, cut, before, after);
  if (!pasteComplete(outcome)) set({ error: pasteIncompleteText(outcome, folder, cut) });
  // A cut holds what has not moved yet; a copy stays for further pastes.
  if (cut && get().clipboard === held) {
    const left = stillHeld(held.paths, outcome);
    set({ clipboard: left.length > 0 ? { paths: left, mode: 'cut' } : null });
  }
}

export async function compress(targets: string[]): Promise<void> {
  const folder = get().path;
  if (folder === ROOT_PATH || targets.length === 0) return;
  const request = { paths: targets, dest_file_path: archivePath(folder, targets) };
  if (!(await runEdit('compress', () => call('file_compress', { request })))) return;
  // The device compresses in the background; list again once it has had a moment.
  const timer = window.setTimeout(() => {
    run.reloadTimers.delete(timer);
    reload();
  }, COMPRESS_RELOAD_DELAY_MS);
  run.reloadTimers.add(timer);
}
