import { useMemo } from 'react';
import { Clock, Database, FolderLock, KeyRound, LoaderCircle, Mail, PenLine, ShieldCheck, ShieldOff, User, UserMinus, X } from 'lucide-react';
import { avatarStyle } from './MemberCard';
import { PermissionsPane } from './PermissionsPane';
import { openPane, setApp, setEditor, setEditorText, setFolder, setQuota, setTab, usePermissionsStore } from './permissionsStore';
import { closePanel, useProfileStore } from './profileStore';
import { deleteUser, startEdit, toggleEnabled, type Confirm } from './userEdits';
import { fullView, useUsersStore } from './usersStore';
import { PROTECTED, accountQuotaBar, accountQuotaText, editorMb, formatPasswordDate, getInitials, isDisabled, quotaRows } from './usersValues';

function Permissions({ userName, isAdministrator }: { userName: string; isAdministrator: boolean }) {
  const pane = usePermissionsStore();
  const rows = useMemo(() => quotaRows(pane.volumeQuotas, pane.sharedFolders), [pane.volumeQuotas, pane.sharedFolders]);
  if (!pane.open) return null;
  return (
    <PermissionsPane
      tab={pane.tab}
      loading={pane.loading}
      folders={pane.folders}
      applications={pane.applications}
      rules={pane.rules}
      quotaRows={rows}
      userName={userName}
      isAdministrator={isAdministrator}
      busyKey={pane.busyKey}
      editor={pane.editor}
      refused={pane.refusedChange}
      onTab={setTab}
      onFolder={(folder, perm) => setFolder(userName, folder, perm)}
      onApp={(appId, action) => setApp(userName, appId, action)}
      onEditQuota={(row) => setEditor(pane.editor?.volume === row.volume ? null : { volume: row.volume, mb: editorMb(row.limit) })}
      onEditorText={setEditorText}
      onSetQuota={() => void setQuota(userName)}
    />
  );
}

/** The selected user's panel: profile, groups, quotas and, for an administrator, the actions. */
export function ProfilePanel({ confirm }: { confirm: Confirm }) {
  const { selected, profile, profileLoading, accountQuotas } = useProfileStore();
  const users = useUsersStore((state) => state.users);
  const administrators = useUsersStore((state) => state.administrators);
  const adminMode = useUsersStore((state) => state.adminMode);
  const ownName = useUsersStore((state) => state.ownName);
  if (selected === null) return null;
  const selectedUser = users.find((u) => u.name === selected);
  const profileName = profile?.name ?? selected;
  const isAdministrator = administrators.has(profileName);
  const full = fullView(selected, { adminMode, ownName });
  const profileDisabled = isDisabled(profile ?? undefined) || isDisabled(selectedUser);

  return (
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
            <div className="ug__profile-name" title={profile.name}>
              {profile.name}
            </div>
            {profile.description && (
              <div className="ug__profile-desc" title={profile.description}>
                {profile.description}
              </div>
            )}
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
                  <User size={12} /> <span className="ug__profile-label">Username</span>{' '}
                  <span className="ug__profile-value" title={profile.name}>
                    {profile.name}
                  </span>
                </div>
                {profile.email && (
                  <div className="ug__profile-row">
                    <Mail size={12} /> <span className="ug__profile-label">Email</span>{' '}
                    <span className="ug__profile-value" title={profile.email}>
                      {profile.email}
                    </span>
                  </div>
                )}
                {profile.uid !== undefined && (
                  <div className="ug__profile-row">
                    <KeyRound size={12} /> <span className="ug__profile-label">UID</span> {profile.uid}
                  </div>
                )}
                {profile.password_last_change !== undefined && (
                  <div className="ug__profile-row">
                    <Clock size={12} /> <span className="ug__profile-label">Password Changed</span> {formatPasswordDate(profile.password_last_change)}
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
                  <button type="button" className="ug__profile-action-btn ug__profile-action-btn--perm" onClick={() => void openPane(profile.name)}>
                    <FolderLock size={12} /> View Permissions
                  </button>
                  <Permissions userName={profile.name} isAdministrator={isAdministrator} />
                  <div className="ug__profile-actions">
                    <button type="button" className="ug__profile-action-btn" onClick={() => startEdit(profile.name)}>
                      <PenLine size={11} /> Edit
                    </button>
                    {!PROTECTED.has(profile.name) && (
                      <>
                        <button type="button" className="ug__profile-action-btn" onClick={() => void toggleEnabled(confirm, profile.name)}>
                          {isDisabled(selectedUser) ? <ShieldCheck size={11} /> : <ShieldOff size={11} />}
                          {isDisabled(selectedUser) ? 'Enable' : 'Disable'}
                        </button>
                        <button
                          type="button"
                          className="ug__profile-action-btn ug__profile-action-btn--danger"
                          onClick={() => void deleteUser(confirm, profile.name)}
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
  );
}
