// The permissions pane of the selected user: shared folders, applications and
// volume quotas. Each opening of the pane is a request on the pane's line; a
// reply, or the read after a change, that belongs to an earlier opening is
// dropped, so it never writes over a later user's or pane's state.
import { create } from 'zustand';
import { call } from '../../commands';
import { replyState } from '../../lib/deviceState';
import { failureLine, failureWords, refusalWords } from '../../lib/failureWords';
import { errorText } from '../../lib/invoke';
import { RequestLine, type Ticket } from '../../lib/requestLine';
import type { PaneTab } from './PermissionsPane';
import { listAt, quotaMbFromField, succeeded, type Application, type FolderPermission, type Rule, type VolumeQuota } from './usersValues';
import { bugLog } from '../../lib/bugLog';

export interface QuotaEditor {
  volume: string;
  mb: string;
}

export interface PermissionsState {
  open: boolean;
  tab: PaneTab;
  loading: boolean;
  folders: FolderPermission[];
  applications: Application[];
  rules: Record<string, Rule[]>;
  volumeQuotas: VolumeQuota[];
  sharedFolders: { vol_path?: string }[];
  busyKey: string | null;
  editor: QuotaEditor | null;
  /** The last change that did not go through, by its row's key, and why: shown at that row. */
  refusedChange: { key: string; text: string } | null;
}

const EMPTY_PANE = { folders: [], applications: [], rules: {}, volumeQuotas: [], sharedFolders: [], editor: null };

const INITIAL: PermissionsState = { open: false, tab: 'perms', loading: false, busyKey: null, refusedChange: null, ...EMPTY_PANE };

export const usePermissionsStore = create<PermissionsState>()(() => INITIAL);
const { getState: get, setState: set } = usePermissionsStore;

const line = new RequestLine();
let opening: Ticket = line.begin();

const settle = <T>(pending: Promise<T>): Promise<T | undefined> => pending.catch(() => undefined);
const rulesOf = (reply: unknown) => ((reply as { data?: Record<string, Rule[]> }).data ?? {}) as Record<string, Rule[]>;

export function closePane(): void {
  line.drop();
  set({ open: false, editor: null });
}

export function leavePane(): void {
  line.drop();
  set(INITIAL);
}

export const setTab = (tab: PaneTab): void => set({ tab });
export const setEditor = (editor: QuotaEditor | null): void => set({ editor });
export const setEditorText = (mb: string): void => set((now) => (now.editor ? { editor: { ...now.editor, mb } } : now));

export async function openPane(name: string): Promise<void> {
  const ticket = line.begin();
  opening = ticket;
  set({ open: true, tab: 'perms', loading: true, refusedChange: null, ...EMPTY_PANE });
  try {
    const [permissions, apps, quotas, shares] = await Promise.all([
      settle(call('share_permissions_by_user', { name })),
      settle(call('app_priv_list', {})),
      settle(call('user_quota_dsm', { name })),
      settle(call('share_list', {})),
    ]);
    if (!ticket.current()) return;
    if (succeeded(permissions)) set({ folders: listAt(permissions, 'shares') });
    if (succeeded(shares)) set({ sharedFolders: listAt(shares, 'shares') });
    if (succeeded(apps)) {
      const list = listAt<Application>(apps, 'applications');
      set({ applications: list });
      if (list.length > 0) {
        const batch = await settle(call('app_priv_rules_batch', { appIds: list.map((app) => app.app_id) }));
        if (!ticket.current()) return;
        if (succeeded(batch)) set({ rules: rulesOf(batch) });
      }
    }
    if (succeeded(quotas)) set({ volumeQuotas: listAt(quotas, 'user_quota') });
  } catch (reason) {
    bugLog.warn('[Permissions] Load error:', errorText(reason));
  }
  if (ticket.current()) set({ loading: false });
}

// One change of the pane: the write, then the read that shows it, applied only
// while the same opening of the pane is shown. A write the device refused, or
// that got no answer, says why at its row. Resolves whether the write went through.
async function change<T>(key: string, write: () => Promise<unknown>, reread: () => Promise<T>, show: (reply: T) => void, tag: string) {
  const shown = opening;
  set({ busyKey: key, refusedChange: null });
  let done = false;
  try {
    const reply = await write();
    const state = replyState(reply);
    done = state.kind === 'answered' && succeeded(reply);
    if (!done && shown.current()) set({ refusedChange: { key, text: failureLine(refusalWords(state.kind === 'refused' ? state.code : undefined)) } });
    if (done && shown.current()) {
      const fresh = await reread();
      if (shown.current() && succeeded(fresh)) show(fresh);
    }
  } catch (reason) {
    bugLog.warn(tag, errorText(reason));
    if (shown.current()) set({ refusedChange: { key, text: failureLine(failureWords(errorText(reason))) } });
  } finally {
    set({ busyKey: null });
  }
  return { shown, done };
}

export function setFolder(name: string, folder: string, perm: string): void {
  void change(
    `share-${folder}`,
    () => call('share_permission_set', { shareName: folder, userName: name, perm }),
    () => settle(call('share_permissions_by_user', { name })),
    (reply) => set({ folders: listAt(reply, 'shares') }),
    '[SharePerm] Set error:',
  );
}

export function setApp(name: string, appId: string, action: string): void {
  const ids = get().applications.map((app) => app.app_id);
  void change(
    appId,
    () => call('app_priv_set_rule', { appId, userName: name, action }),
    () => settle(call('app_priv_rules_batch', { appIds: ids })),
    (reply) => set({ rules: rulesOf(reply) }),
    '[AppPriv] Set error:',
  );
}

export async function setQuota(name: string): Promise<void> {
  const editor = get().editor;
  if (!editor) return;
  const { volume, mb } = editor;
  const { shown, done } = await change(
    `quota-${volume}`,
    () => call('user_quota_set', { userName: name, volume, quotaMb: quotaMbFromField(mb) }),
    () => settle(call('user_quota_dsm', { name })),
    (reply) => set({ volumeQuotas: listAt(reply, 'user_quota') }),
    '[Quota] Set error:',
  );
  // A quota the device did not take keeps the editor open under its reason.
  if (done && shown.current()) set({ editor: null });
}
