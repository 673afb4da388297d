// The Users & Groups view: the list of users in two groups of cards, the
// selected user's panel, a card's menu and the dialogs. Its device state lives
// in stores beside it, split by job: the lists (usersStore), the selected
// profile (profileStore), the permissions pane (permissionsStore) and the
// account changes with their dialogs (userEdits).
import { useCallback, useEffect, useMemo, useState } from 'react';
import { CircleAlert, Crown, LoaderCircle, RefreshCw, Search, User, UserPlus, Users } from 'lucide-react';
import { useConfirmDialog } from '../../components/useConfirmDialog';
import { useConnectionStore } from '../../stores/connectionStore';
import { MemberCard, type MenuPlace } from './MemberCard';
import { leavePane } from './permissionsStore';
import { ProfilePanel } from './ProfilePanel';
import { leaveProfile, selectUser, useProfileStore } from './profileStore';
import { CreateUserDialog, EditUserDialog } from './UserDialogs';
import { closeCreate, closeEdit, createUser, leaveEdits, openCreate, saveEdit, setCreateFields, setEditFields, useEditsStore, type Confirm } from './userEdits';
import { UserMenu, type UserMenuPlace } from './UserMenu';
import { enter, leave, load, setAccount, setError, setSearch, useUsersStore } from './usersStore';
import { filterUsers, isDisabled, userCounters, type UserRecord } from './usersValues';
import './UsersGroups.css';

// The cards get handlers that never change, so that a change of the panel or
// the pane does not draw every card again.
const onCardSelect = (name: string) => void selectUser(name);

function Dialogs({ confirm }: { confirm: Confirm }) {
  const { createOpen, createFields, creating, editTarget } = useEditsStore();
  return (
    <>
      {createOpen && (
        <CreateUserDialog
          fields={createFields}
          creating={creating}
          onChange={setCreateFields}
          onClose={closeCreate}
          onSubmit={() => void createUser(confirm)}
        />
      )}
      {editTarget && (
        <EditUserDialog
          name={editTarget.name}
          email={editTarget.email}
          description={editTarget.description}
          saving={editTarget.saving}
          onChange={setEditFields}
          onClose={closeEdit}
          onSave={() => void saveEdit(confirm)}
        />
      )}
    </>
  );
}

export default function UsersGroups() {
  const activeNas = useConnectionStore((state) => state.activeNas);
  const ownName = activeNas?.username ?? '';
  const adminMode = activeNas?.is_admin ?? false;
  const { showDialog, DialogComponent } = useConfirmDialog();
  const { users, userTotal, groupCount, usersRead, groupsRead, administrators, loading, error, search } = useUsersStore();
  const selected = useProfileStore((state) => state.selected);
  const [menu, setMenu] = useState<UserMenuPlace | null>(null);

  useEffect(() => {
    enter();
    return () => {
      leave();
      leaveProfile();
      leavePane();
      leaveEdits();
    };
  }, []);

  useEffect(() => {
    setAccount(ownName, adminMode);
    void load();
  }, [ownName, adminMode]);

  const closeMenu = useCallback(() => setMenu(null), []);
  const onCardMenu = useCallback((place: MenuPlace, userName: string) => setMenu({ ...place, userName }), []);

  const counters = useMemo(() => userCounters(users), [users]);
  const filtered = useMemo(() => filterUsers(users, search), [users, search]);
  const adminUsers = useMemo(() => filtered.filter((u) => administrators.has(u.name)), [filtered, administrators]);
  const plainUsers = useMemo(() => filtered.filter((u) => !administrators.has(u.name)), [filtered, administrators]);

  // A list that was not read has no count.
  const count = (read: boolean, value: number) => (read ? String(value) : '—');
  const chipTexts = [
    // The device's total: every user is read, page by page.
    `${count(usersRead, userTotal)} users`,
    `${count(usersRead, counters.active)} active`,
    ...(usersRead && counters.disabled > 0 ? [`${counters.disabled} disabled`] : []),
    `${count(groupsRead, groupCount)} groups`,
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
        {usersRead && counters.disabled > 0 && <span className="ug__stat-chip ug__stat-chip--red">{chipTexts[2]}</span>}
        <span className="ug__stat-chip ug__stat-chip--blue">{chipTexts.at(-1)}</span>
      </div>
      <div className="ug__tools">
        <label className="search-box ug__search">
          <Search size={12} />
          <input value={search} placeholder="Search users..." onChange={(event) => setSearch(event.target.value)} />
        </label>
        {adminMode && (
          <button type="button" className="ug__create-btn" onClick={openCreate}>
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
        <ProfilePanel confirm={showDialog} />
      </div>
      {menu && <UserMenu menu={menu} confirm={showDialog} onClose={closeMenu} />}
      <Dialogs confirm={showDialog} />
      {DialogComponent}
    </section>
  );
}
