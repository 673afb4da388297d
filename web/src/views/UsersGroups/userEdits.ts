// The changes to a user account (create, edit, enable or disable, delete) and
// the state of their dialogs. Each asks, writes, then reads the list again.
import { create } from 'zustand';
import type { DialogConfig } from '../../components/dialogConfig';
import { call } from '../../commands';
import { errorText } from '../../lib/invoke';
import { closePanel, reselect, useProfileStore } from './profileStore';
import { EMPTY_CREATE, type CreateFields } from './UserDialogs';
import { loadUsers, onScreen, setError, userNamed } from './usersStore';
import { createFailureMessage, editFailureMessage, isDisabled, succeeded } from './usersValues';

/** Asks the user; resolves true to go on. */
export type Confirm = (config: DialogConfig) => Promise<boolean>;

export interface EditTarget {
  name: string;
  email: string;
  description: string;
  saving: boolean;
}

export interface EditsState {
  createOpen: boolean;
  createFields: CreateFields;
  creating: boolean;
  editTarget: EditTarget | null;
}

const INITIAL: EditsState = { createOpen: false, createFields: EMPTY_CREATE, creating: false, editTarget: null };

export const useEditsStore = create<EditsState>()(() => INITIAL);
const { getState: get, setState: set } = useEditsStore;

export const leaveEdits = (): void => set(INITIAL);
export const openCreate = (): void => set({ createOpen: true });
export const closeCreate = (): void => set({ createOpen: false });
export const setCreateFields = (createFields: CreateFields): void => set({ createFields });
export const closeEdit = (): void => set({ editTarget: null });
export const setEditFields = (email: string, description: string): void =>
  set((now) => (now.editTarget ? { editTarget: { ...now.editTarget, email, description } } : now));

const failed = (confirm: Confirm, title: string, message: string) => confirm({ title, message, variant: 'danger', showCancel: false, confirmText: 'OK' });

export async function toggleEnabled(confirm: Confirm, name: string): Promise<void> {
  const user = userNamed(name);
  if (!user) return;
  const enabling = isDisabled(user);
  const verb = enabling ? 'Enable' : 'Disable';
  const confirmed = await confirm({
    title: `${verb} "${name}"?`,
    message: enabling ? 'This user will be able to access the NAS again.' : 'This user will no longer be able to log in.',
    variant: enabling ? 'info' : 'warning',
    confirmText: verb,
  });
  if (!confirmed) return;
  try {
    await call('user_set_enabled', { name, enabled: enabling });
  } catch (reason) {
    setError(errorText(reason));
    return;
  }
  await loadUsers();
  if (onScreen()) reselect(name);
}

export async function deleteUser(confirm: Confirm, name: string): Promise<void> {
  const confirmed = await confirm({
    title: `Delete "${name}"?`,
    message: 'This will permanently remove this user account. This cannot be undone.',
    variant: 'danger',
    confirmText: 'Delete User',
  });
  if (!confirmed) return;
  try {
    await call('user_delete', { name });
  } catch (reason) {
    setError(errorText(reason));
    return;
  }
  await loadUsers();
  if (onScreen() && useProfileStore.getState().selected === name) closePanel();
}

export function startEdit(name: string): void {
  const user = userNamed(name) ?? { name };
  set({ editTarget: { name: user.name, email: user.email ?? '', description: user.description ?? '', saving: false } });
}

export async function saveEdit(confirm: Confirm): Promise<void> {
  const target = get().editTarget;
  if (!target) return;
  const { name, email, description } = target;
  set({ editTarget: { ...target, saving: true } });
  try {
    const reply = await call('user_edit', { name, email: email || null, description: description || null });
    if (succeeded(reply)) {
      set({ editTarget: null });
      await loadUsers();
      if (onScreen()) reselect(name);
      return;
    }
    await failed(confirm, 'Update Failed', editFailureMessage(reply));
  } catch (reason) {
    await failed(confirm, 'Error', errorText(reason));
  }
  set((now) => (now.editTarget ? { editTarget: { ...now.editTarget, saving: false } } : now));
}

export async function createUser(confirm: Confirm): Promise<void> {
  const fields = get().createFields;
  set({ creating: true });
  try {
    const reply = await call('user_create', {
      name: fields.name.trim(),
      password: fields.password,
      email: fields.email.trim(),
      description: fields.description.trim(),
    });
    if (succeeded(reply)) {
      set({ createOpen: false, createFields: EMPTY_CREATE });
      await loadUsers();
    } else {
      await failed(confirm, 'Failed to Create User', createFailureMessage(reply));
    }
  } catch (reason) {
    await failed(confirm, 'Error', errorText(reason));
  } finally {
    set({ creating: false });
  }
}
