import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import {
  CircleAlert,
  Clock,
  Crown,
  Database,
  FolderLock,
  KeyRound,
  LoaderCircle,
  Mail,
  PenLine,
  RefreshCw,
  Search,
  ShieldCheck,
  ShieldOff,
  User,
  UserMinus,
  UserPlus,
  Users,
  X,
} from 'lucide-react';
import { call } from '../../commands';
import { refusedListText } from '../../lib/deviceRefusal';
import { errorText } from '../../lib/invoke';
import { useConnectionStore } from '../../stores/connectionStore';
import { useConfirmDialog } from '../../components/useConfirmDialog';
import { useMenuKeys } from '../../components/useMenuKeys';
import { MemberCard, avatarStyle, type MenuPlace } from './MemberCard';
import { PermissionsPane, type PaneTab } from './PermissionsPane';
import { CreateUserDialog, EMPTY_CREATE, EditUserDialog, type CreateFields } from './UserDialogs';
import {
  PROTECTED,
  accountQuotaBar,
  accountQuotaText,
  accountQuotasFrom,
  administratorSet,
  createFailureMessage,
  editFailureMessage,
  editorMb,
  filterUsers,
  formatPasswordDate,
  getInitials,
  isDisabled,
  listAt,
  profileFrom,
  quotaMbFromField,
  quotaRows,
  succeeded,
  userCounters,
  type AccountQuota,
  type Application,
  type FolderPermission,
  type Profile,
  type Rule,
  type UserRecord,
  type VolumeQuota,
} from './usersValues';
import './UsersGroups.css';

const settle = <T,>(pending: Promise<T>): Promise<T | undefined> => pending.catch(() => undefined);

interface EditTarget {
  name: string;
  email: string;
  description: string;
  saving: boolean;
}

export default function UsersGroups() {
  const activeNas = useConnectionStore((state) => state.activeNas);
  const ownName = activeNas?.username ?? '';
  const adminMode = activeNas?.is_admin ?? false;
  const { showDialog, DialogComponent } = useConfirmDialog();

  const [users, setUsers] = useState<UserRecord[]>([]);
  const [groupCount, setGroupCount] = useState(0);
  const [administrators, setAdministrators] = useState<Set<string>>(() => new Set(['admin', 'root']));
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<string | null>(null);
  const [search, setSearch] = useState('');
  const [selected, setSelected] = useState<string | null>(null);
  const [profile, setProfile] = useState<Profile | null>(null);
  const [profileLoading, setProfileLoading] = useState(false);
  const [accountQuotas, setAccountQuotas] = useState<AccountQuota[]>([]);
  const [menu, setMenu] = useState<(MenuPlace & { userName: string }) | null>(null);
  const [createOpen, setCreateOpen] = useState(false);
  const [createFields, setCreateFields] = useState<CreateFields>(EMPTY_CREATE);
  const [creating, setCreating] = useState(false);
  const [editTarget, setEditTarget] = useState<EditTarget | null>(null);
  const [paneOpen, setPaneOpen] = useState(false);
  const [paneTab, setPaneTab] = useState<PaneTab>('perms');
  const [paneLoading, setPaneLoading] = useState(false);
  const [folders, setFolders] = useState<FolderPermission[]>([]);
  const [applications, setApplications] = useState<Application[]>([]);
  const [rules, setRules] = useState<Record<string, Rule[]>>({});
  const [volumeQuotas, setVolumeQuotas] = useState<VolumeQuota[]>([]);
  const [sharedFolders, setSharedFolders] = useState<{ vol_path?: string }[]>([]);
  const [busyKey, setBusyKey] = useState<string | null>(null);
  const [editor, setEditor] = useState<{ volume: string; mb: string } | null>(null);

  // Every selection and every opening of the pane gets a number; a reply that
  // belongs to an earlier one is dropped, so it never writes over a later user's
  // or pane's state.
  const mounted = useRef(true);
  const selection = useRef(0);
  const paneOpening = useRef(0);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const loadUsers = useCallback(async () => {
    try {
      const reply = await call('user_list', {});
      if (!mounted.current) return;
      setUsers(listAt<UserRecord>(reply, 'users'));
      const refused = refusedListText('its users', reply);
      if (refused) setError(refused);
    } catch (reason) {
      if (mounted.current) setError(errorText(reason));
    }
  }, []);

  const load = useCallback(async () => {
    setLoading(true);
    setError(null);
    const groups = (async () => {
      try {
        const reply = await call('group_list', {});
        if (mounted.current) setGroupCount(listAt(reply, 'groups').length);
      } catch (reason) {
        if (mounted.current) setError(errorText(reason));
      }
    })();
    const admins = (async () => {
      try {
        const reply = await call('group_member_list', { group: 'administrators' });
        if (mounted.current) setAdministrators(administratorSet(ownName, adminMode, reply));
      } catch (reason) {
        console.warn('[UsersGroups] Failed to fetch administrators group members:', reason);
        if (mounted.current) setAdministrators(administratorSet(ownName, adminMode));
      }
    })();
    await Promise.all([loadUsers(), groups, admins]);
    if (mounted.current) setLoading(false);
  }, [loadUsers, ownName, adminMode]);

  useEffect(() => {
    void load();
  }, [load]);

  useEffect(() => {
    if (!menu) return;
    const close = () => setMenu(null);
    window.addEventListener('click', close);
    return () => window.removeEventListener('click', close);
  }, [menu]);

  const menuRef = useRef<HTMLDivElement>(null);
  const closeMenu = useCallback(() => setMenu(null), []);
  useMenuKeys(menuRef, menu !== null, closeMenu);
  // The menu stays inside the window (its layout size: its entrance scales it for a
  // moment). Opened by keyboard it hangs below its card, or above it when the window
  // has no room below; opened at the pointer it moves up and left just enough.
  useLayoutEffect(() => {
    const element = menuRef.current;
    if (!menu || !element) return;
    const [width, height] = [element.offsetWidth, element.offsetHeight];
    if (menu.x + width > window.innerWidth) element.style.left = `${Math.max(0, window.innerWidth - width)}px`;
    if (menu.y + height <= window.innerHeight) return;
    const top = menu.from ? menu.from.getBoundingClientRect().top - height : window.innerHeight - height;
    element.style.top = `${Math.max(0, top)}px`;
  }, [menu]);

  const closePane = () => {
    paneOpening.current++;
    setPaneOpen(false);
    setEditor(null);
  };

  const fullView = (name: string) => adminMode || name === ownName;

  const selectUser = async (name: string, usersList: UserRecord[] = users) => {
    if (name !== selected) closePane();
    const token = ++selection.current;
    setSelected(name);
    setProfileLoading(true);
    setProfile(null);
    setAccountQuotas([]);
    const short = (): Profile => ({ name, description: usersList.find((u) => u.name === name)?.description, groups: [] });
    if (!fullView(name)) {
      setProfile(short());
      setProfileLoading(false);
      return;
    }
    const profileCall = call('user_get', { name });
    const quotaCall = settle(call('user_quota', { name }));
    let next: Profile;
    try {
      next = profileFrom(await profileCall, name);
    } catch {
      next = short();
    }
    const quotaReply = await quotaCall;
    if (!mounted.current || token !== selection.current) return;
    setProfile(next);
    setAccountQuotas(accountQuotasFrom(quotaReply));
    setProfileLoading(false);
  };

  const closePanel = () => {
    selection.current++;
    closePane();
    setSelected(null);
    setProfile(null);
    setAccountQuotas([]);
  };

  const openPane = async () => {
    if (!profile) return;
    const name = profile.name;
    const token = ++paneOpening.current;
    setPaneOpen(true);
    setPaneTab('perms');
    setPaneLoading(true);
    setFolders([]);
    setApplications([]);
    setRules({});
    setVolumeQuotas([]);
    setSharedFolders([]);
    setEditor(null);
    const current = () => mounted.current && token === paneOpening.current;
    try {
      const [permissions, apps, quotas, shares] = await Promise.all([
        settle(call('share_permissions_by_user', { name })),
        settle(call('app_priv_list', {})),
        settle(call('user_quota_dsm', { name })),
        settle(call('share_list', {})),
      ]);
      if (!current()) return;
      if (succeeded(permissions)) setFolders(listAt(permissions, 'shares'));
      if (succeeded(shares)) setSharedFolders(listAt(shares, 'shares'));
      if (succeeded(apps)) {
        const list = listAt<Application>(apps, 'applications');
        setApplications(list);
        if (list.length > 0) {
          const batch = await settle(call('app_priv_rules_batch', { appIds: list.map((app) => app.app_id) }));
          if (!current()) return;
          if (succeeded(batch)) setRules(((batch as { data?: Record<string, Rule[]> }).data ?? {}) as Record<string, Rule[]>);
        }
      }
      if (succeeded(quotas)) setVolumeQuotas(listAt(quotas, 'user_quota'));
    } catch (reason) {
      console.warn('[Permissions] Load error:', reason);
    }
    if (current()) setPaneLoading(false);
  };

  // One change of the pane: the write, then the read that shows it, applied only
  // while the same pane opening is shown.
  const change = async (key: string, write: () => Promise<unknown>, reread: () => Promise<void>, tag: string) => {
    if (!profile) return;
    const token = paneOpening.current;
    setBusyKey(key);
    try {
      const reply = await write();
      if (succeeded(reply) && token === paneOpening.current) await reread();
    } catch (reason) {
      console.warn(tag, reason);
    } finally {
      if (mounted.current) setBusyKey(null);
    }
    return token;
  };

  const setFolder = (folder: string, perm: string) => {
    if (!profile) return;
    const name = profile.name;
    const token = paneOpening.current;
    void change(
      `share-${folder}`,
      () => call('share_permission_set', { shareName: folder, userName: name, perm }),
      async () => {
        const reply = await settle(call('share_permissions_by_user', { name }));
        if (token === paneOpening.current && mounted.current && succeeded(reply)) setFolders(listAt(reply, 'shares'));
      },
      '[SharePerm] Set error:',
    );
  };

  const setApp = (appId: string, action: string) => {
    if (!profile) return;
    const name = profile.name;
    const token = paneOpening.current;
    const ids = applications.map((app) => app.app_id);
    void change(
      appId,
      () => call('app_priv_set_rule', { appId, userName: name, action }),
      async () => {
        const reply = await settle(call('app_priv_rules_batch', { appIds: ids }));
        if (token === paneOpening.current && mounted.current && succeeded(reply))
          setRules(((reply as { data?: Record<string, Rule[]> }).data ?? {}) as Record<string, Rule[]>);
      },
      '[AppPriv] Set error:',
    );
  };

  const setQuota = async () => {
    if (!profile || !editor) return;
    const name = profile.name;
    const { volume, mb } = editor;
    const token = paneOpening.current;
    await change(
      `quota-${volume}`,
      () => call('user_quota_set', { userName: name, volume, quotaMb: quotaMbFromField(mb) }),
      async () => {
        const reply = await settle(call('user_quota_dsm', { name }));
        if (token === paneOpening.current && mounted.current && succeeded(reply)) setVolumeQuotas(listAt(reply, 'user_quota'));
      },
      '[Quota] Set error:',
    );
    if (mounted.current && token === paneOpening.current) setEditor(null);
  };

  const toggleEnabled = async (name: string) => {
    const user = users.find((u) => u.name === name);
    if (!user) return;
    const enabling = isDisabled(user);
    const verb = enabling ? 'Enable' : 'Disable';
    const confirmed = await showDialog({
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
    if (mounted.current && selected === name) void selectUser(name);
  };

  const deleteUser = async (name: string) => {
    const confirmed = await showDialog({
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
    if (mounted.current && selected === name) closePanel();
  };

  const startEdit = (name: string) => {
    const user = users.find((u) => u.name === name) ?? { name };
    setEditTarget({ name: user.name, email: user.email ?? '', description: user.description ?? '', saving: false });
  };

  const saveEdit = async () => {
    if (!editTarget) return;
    const { name, email, description } = editTarget;
    setEditTarget({ ...editTarget, saving: true });
    try {
      const reply = await call('user_edit', { name, email: email || null, description: description || null });
      if (succeeded(reply)) {
        setEditTarget(null);
        await loadUsers();
        if (mounted.current && selected === name) void selectUser(name);
        return;
      }
      await showDialog({ title: 'Update Failed', message: editFailureMessage(reply), variant: 'danger', showCancel: false, confirmText: 'OK' });
    } catch (reason) {
      await showDialog({ title: 'Error', message: errorText(reason), variant: 'danger', showCancel: false, confirmText: 'OK' });
    }
    setEditTarget((target) => (target ? { ...target, saving: false } : target));
  };

  const createUser = async () => {
    setCreating(true);
    try {
      const reply = await call('user_create', {
        name: createFields.name.trim(),
        password: createFields.password,
        email: createFields.email.trim(),
        description: createFields.description.trim(),
      });
      if (succeeded(reply)) {
        setCreateOpen(false);
        setCreateFields(EMPTY_CREATE);
        await loadUsers();
      } else {
        await showDialog({
          title: 'Failed to Create User',
          message: createFailureMessage(reply),
          variant: 'danger',
          showCancel: false,
          confirmText: 'OK',
        });
      }
    } catch (reason) {
      await showDialog({ title: 'Error', message: errorText(reason), variant: 'danger', showCancel: false, confirmText: 'OK' });
    } finally {
      if (mounted.current) setCreating(false);
    }
  };

  const openMenu = (place: MenuPlace, userName: string) => setMenu({ ...place, userName });

  // The cards get handlers that never change and call the latest ones, so that a
  // change of the panel or the pane does not draw every card again.
  const latest = useRef({ selectUser, openMenu });
  latest.current = { selectUser, openMenu };
  const onCardSelect = useCallback((name: string) => void latest.current.selectUser(name), []);
  const onCardMenu = useCallback((place: MenuPlace, name: string) => latest.current.openMenu(place, name), []);

  const counters = useMemo(() => userCounters(users), [users]);
  const filtered = useMemo(() => filterUsers(users, search), [users, search]);
  const adminUsers = useMemo(() => filtered.filter((u) => administrators.has(u.name)), [filtered, administrators]);
  const plainUsers = useMemo(() => filtered.filter((u) => !administrators.has(u.name)), [filtered, administrators]);
  const rows = useMemo(() => quotaRows(volumeQuotas, sharedFolders), [volumeQuotas, sharedFolders]);
  const selectedUser = users.find((u) => u.name === selected);

  const chipTexts = [
    `${counters.total} users`,
    `${counters.active} active`,
    ...(counters.disabled > 0 ? [`${counters.disabled} disabled`] : []),
    `${groupCount} groups`,
  ];
  const header = (
    <header className="ug__header">
      <div className="ug__title">
        <Users size={16} />
        <h1>Users &amp; Groups</h1>
      </div>
      <div className="ug__chips" title={chipTexts.join(' · ')}>
        <span className="ug__stat-chip ug__stat-chip--blue">{chipTexts[0]}</span>
        <span className="ug__stat-chip ug__stat-chip--green">{chipTexts[1]}</span>
        {counters.disabled > 0 && <span className="ug__stat-chip ug__stat-chip--red">{chipTexts[2]}</span>}
        <span className="ug__stat-chip ug__stat-chip--blue">{chipTexts.at(-1)}</span>
      </div>
      <div className="ug__tools">
        <label className="search-box ug__search">
          <Search size={12} />
          <input value={search} placeholder="Search users..." onChange={(event) => setSearch(event.target.value)} />
        </label>
        {adminMode && (
          <button type="button" className="ug__create-btn" onClick={() => setCreateOpen(true)}>
            <UserPlus size={12} /> Create User
          </button>
        )}
        <button type="button" className="btn btn-ghost btn-icon" title="Refresh" onClick={() => void load()}>
          <RefreshCw size={15} />
        </button>
      </div>
    </header>
  );

  if (loading) {
    return (
      <section className="ug" data-view="Users & Groups">
        <div className="ug__loading">
          <LoaderCircle size={18} className="animate-spin" /> Loading Users &amp; Groups...
        </div>
        {DialogComponent}
      </section>
    );
  }

  const card = (user: UserRecord, variant: 'admin' | 'user') => (
    <MemberCard
      key={user.name}
      user={user}
      variant={variant}
      disabled={variant === 'user' && isDisabled(user)}
      isSelected={selected === user.name}
      onSelect={onCardSelect}
      onMenu={onCardMenu}
    />
  );

  const profileName = profile?.name ?? selected ?? '';
  const isAdministrator = administrators.has(profileName);
  const full = selected !== null && fullView(selected);
  const profileDisabled = isDisabled(profile ?? undefined) || isDisabled(selectedUser);

  return (
    <section className="ug" data-view="Users & Groups">
      {header}
      {error && (
        <div className="error-strip ug__error" role="alert">
          <CircleAlert size={14} /> <span>{error}</span>
          <button type="button" onClick={() => setError(null)}>
            ✕
          </button>
        </div>
      )}
      <div className="ug__body">
        <div className="ug__content">
          {adminUsers.length > 0 && (
            <div className="ug__admin-card">
              <div className="ug__section-title">
                <Crown size={14} className="ug__crown" /> Administrators <span className="ug__badge--gold">{adminUsers.length}</span>
              </div>
              <div className="ug__admin-grid">{adminUsers.map((u) => card(u, 'admin'))}</div>
            </div>
          )}
          {plainUsers.length > 0 && (
            <div className="ug__users">
              <div className="ug__section-title">
                <User size={14} /> Users <span className="ug__badge--green">{plainUsers.length}</span>
              </div>
              <div className="ug__users-grid">{plainUsers.map((u) => card(u, 'user'))}</div>
            </div>
          )}
        </div>
        {selected !== null && (
          <aside className="ug__panel" data-panel={selected}>
            <div className="ug__panel-header">
              <span>Personal</span>
              <button type="button" className="ug__modal-close" onClick={closePanel} aria-label="Close">
                <X size={14} />
              </button>
            </div>
            {profileLoading || !profile ? (
              <div className="ug__loading">
                <LoaderCircle size={16} className="animate-spin" /> Loading...
              </div>
            ) : (
              <div className="ug__panel-body">
                <div className="ug__profile-top">
                  <div className="ug__profile-avatar" style={avatarStyle(profile.name)}>
                    {getInitials(profile.name)}
                  </div>
                  <div className="ug__profile-name">{profile.name}</div>
                  {profile.description && <div className="ug__profile-desc">{profile.description}</div>}
                  <div className="ug__profile-chips">
                    {profileDisabled && <span className="ug__profile-status--disabled">Disabled</span>}
                    {isAdministrator && <span className="ug__profile-status--admin">Admin</span>}
                  </div>
                </div>
                {full && (
                  <>
                    <div className="ug__profile-section">
                      <div className="ug__profile-section-title">Account</div>
                      <div className="ug__profile-row">
                        <User size={12} /> <span className="ug__profile-label">Username</span> {profile.name}
                      </div>
                      {profile.email && (
                        <div className="ug__profile-row">
                          <Mail size={12} /> <span className="ug__profile-label">Email</span> {profile.email}
                        </div>
                      )}
                      {profile.uid !== undefined && (
                        <div className="ug__profile-row">
                          <KeyRound size={12} /> <span className="ug__profile-label">UID</span> {profile.uid}
                        </div>
                      )}
                      {profile.password_last_change !== undefined && (
                        <div className="ug__profile-row">
                          <Clock size={12} /> <span className="ug__profile-label">Password Changed</span>{' '}
                          {formatPasswordDate(profile.password_last_change)}
                        </div>
                      )}
                    </div>
                    {profile.groups.length > 0 && (
                      <div className="ug__profile-section">
                        <div className="ug__profile-section-title">Groups</div>
                        <div className="ug__profile-groups">
                          {profile.groups.map((group) => (
                            <span key={group} className="ug__group-chip">
                              {group}
                            </span>
                          ))}
                        </div>
                      </div>
                    )}
                    {accountQuotas.length > 0 && (
                      <div className="ug__profile-section">
                        <div className="ug__profile-section-title">
                          <Database size={11} /> Storage Quota
                        </div>
                        {accountQuotas.map((entry, i) => (
                          <div key={i} className="ug__account-quota">
                            <span>{entry.share ?? entry.volume ?? `Volume ${i + 1}`}</span>
                            <div className="ug__quota-bar-wrap">
                              <div className="ug__quota-bar" style={{ width: `${accountQuotaBar(entry)}%` }} />
                            </div>
                            <span className="ug__quota-text">{accountQuotaText(entry)}</span>
                          </div>
                        ))}
                      </div>
                    )}
                    {adminMode && (
                      <>
                        <button type="button" className="ug__profile-action-btn ug__profile-action-btn--perm" onClick={() => void openPane()}>
                          <FolderLock size={12} /> View Permissions
                        </button>
                        {paneOpen && (
                          <PermissionsPane
                            tab={paneTab}
                            loading={paneLoading}
                            folders={folders}
                            applications={applications}
                            rules={rules}
                            quotaRows={rows}
                            userName={profile.name}
                            isAdministrator={isAdministrator}
                            busyKey={busyKey}
                            editor={editor}
                            onTab={setPaneTab}
                            onFolder={setFolder}
                            onApp={setApp}
                            onEditQuota={(row) =>
                              setEditor(editor?.volume === row.volume ? null : { volume: row.volume, mb: editorMb(row.limit) })
                            }
                            onEditorText={(mb) => setEditor((current) => (current ? { ...current, mb } : current))}
                            onSetQuota={() => void setQuota()}
                          />
                        )}
                        <div className="ug__profile-actions">
                          <button type="button" className="ug__profile-action-btn" onClick={() => startEdit(profile.name)}>
                            <PenLine size={11} /> Edit
                          </button>
                          {!PROTECTED.has(profile.name) && (
                            <>
                              <button type="button" className="ug__profile-action-btn" onClick={() => void toggleEnabled(profile.name)}>
                                {isDisabled(selectedUser) ? <ShieldCheck size={11} /> : <ShieldOff size={11} />}
                                {isDisabled(selectedUser) ? 'Enable' : 'Disable'}
                              </button>
                              <button
                                type="button"
                                className="ug__profile-action-btn ug__profile-action-btn--danger"
                                onClick={() => void deleteUser(profile.name)}
                              >
                                <UserMinus size={11} /> Delete
                              </button>
                            </>
                          )}
                        </div>
                      </>
                    )}
                  </>
                )}
              </div>
            )}
          </aside>
        )}
      </div>
      {/* The menu lies over the footer and the mini player, so it is drawn into the document's body. */}
      {menu && createPortal(
        <div ref={menuRef} className="ug__ctx" style={{ left: menu.x, top: menu.y }} role="menu" onClick={(event) => event.stopPropagation()}>
          <button type="button" role="menuitem" onClick={() => (setMenu(null), void selectUser(menu.userName))}>
            <User size={12} /> View Profile
          </button>
          {adminMode && (
            <>
              <button type="button" role="menuitem" onClick={() => (setMenu(null), startEdit(menu.userName))}>
                <PenLine size={12} /> Edit User
              </button>
              {!PROTECTED.has(menu.userName) && (
                <>
                  <button type="button" role="menuitem" onClick={() => (setMenu(null), void toggleEnabled(menu.userName))}>
                    {isDisabled(users.find((u) => u.name === menu.userName)) ? <ShieldCheck size={12} /> : <ShieldOff size={12} />}
                    {isDisabled(users.find((u) => u.name === menu.userName)) ? 'Enable' : 'Disable'}
                  </button>
                  <div className="ug__ctx-divider" />
                  <button type="button" role="menuitem" className="ug__ctx--danger" onClick={() => (setMenu(null), void deleteUser(menu.userName))}>
                    <UserMinus size={12} /> Delete User
                  </button>
                </>
              )}
            </>
          )}
        </div>,
        document.body,
      )}
      {createOpen && (
        <CreateUserDialog
          fields={createFields}
          creating={creating}
          onChange={setCreateFields}
          onClose={() => setCreateOpen(false)}
          onSubmit={() => void createUser()}
        />
      )}
      {editTarget && (
        <EditUserDialog
          name={editTarget.name}
          email={editTarget.email}
          description={editTarget.description}
          saving={editTarget.saving}
          onChange={(email, description) => setEditTarget((t) => (t ? { ...t, email, description } : t))}
          onClose={() => setEditTarget(null)}
          onSave={() => void saveEdit()}
        />
      )}
      {DialogComponent}
    </section>
  );
}
