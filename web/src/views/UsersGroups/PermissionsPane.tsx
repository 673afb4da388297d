import { Fragment, useEffect, useRef, type ReactNode } from 'react';
import { AppWindow, Check, FolderLock, HardDrive, LoaderCircle, Lock, LockOpen, PenLine } from 'lucide-react';
import {
  appActionToSend,
  appState,
  folderPermToSend,
  folderState,
  formatQuotaSize,
  quotaBar,
  type Application,
  type FolderPermission,
  type QuotaRow,
  type Rule,
} from './usersValues';

export type PaneTab = 'perms' | 'apps' | 'quota';

interface PaneProps {
  tab: PaneTab;
  loading: boolean;
  folders: FolderPermission[];
  applications: Application[];
  rules: Record<string, Rule[]>;
  quotaRows: QuotaRow[];
  userName: string;
  isAdministrator: boolean;
  busyKey: string | null;
  editor: { volume: string; mb: string } | null;
  /** The change that did not go through, by its row's key, and why. */
  refused: { key: string; text: string } | null;
  onTab: (tab: PaneTab) => void;
  onFolder: (folder: string, perm: string) => void;
  onApp: (appId: string, action: string) => void;
  onEditQuota: (row: QuotaRow) => void;
  onEditorText: (mb: string) => void;
  onSetQuota: () => void;
}

const Spinner = () => <LoaderCircle size={13} className="animate-spin ug__perm-spinner" />;

/** Why the change of this row did not go through, under the row. */
function Refused({ refused, rowKey }: { refused: PaneProps['refused']; rowKey: string }) {
  if (refused?.key !== rowKey) return null;
  return (
    <div className="ug__perm-refused" role="alert">
      {refused.text}
    </div>
  );
}

export function PermissionsPane(props: PaneProps) {
  const { tab, loading, busyKey, editor } = props;
  const field = useRef<HTMLInputElement>(null);
  useEffect(() => {
    if (editor) field.current?.focus();
  }, [editor?.volume]); // eslint-disable-line react-hooks/exhaustive-deps

  const tabButton = (value: PaneTab, label: string, icon: ReactNode) => (
    <button type="button" className={`ug__perm-tab${tab === value ? ' ug__perm-tab--active' : ''}`} onClick={() => props.onTab(value)}>
      {icon} {label}
    </button>
  );

  const folders = () =>
    props.folders.length === 0 ? (
      <div className="ug__perm-empty">No shared folders</div>
    ) : (
      props.folders.map((entry) => {
        const state = folderState(entry);
        const key = `share-${entry.name}`;
        return (
          <Fragment key={entry.name}>
            <div className="ug__perm-row" data-folder={entry.name} data-state={state}>
              <span className="ug__perm-name">{entry.name}</span>
              {busyKey === key ? (
                <Spinner />
              ) : (
                <div className="ug__perm-actions">
                  <button
                    type="button"
                    title="Read/Write"
                    className={`ug__perm-action-btn ug__perm-action-btn--sm${state === 'rw' ? ' ug__perm-action-btn--active-allow' : ''}`}
                    onClick={() => props.onFolder(entry.name, folderPermToSend(state, 'rw'))}
                  >
                    R/W
                  </button>
                  <button
                    type="button"
                    title="Read Only"
                    className={`ug__perm-action-btn ug__perm-action-btn--sm${state === 'ro' ? ' ug__perm-action-btn--active-warn' : ''}`}
                    onClick={() => props.onFolder(entry.name, folderPermToSend(state, 'ro'))}
                  >
                    RO
                  </button>
                  <button
                    type="button"
                    title="No Access"
                    className={`ug__perm-action-btn${state === 'deny' ? ' ug__perm-action-btn--active-deny' : ''}`}
                    onClick={() => props.onFolder(entry.name, folderPermToSend(state, 'deny'))}
                  >
                    <Lock size={11} />
                  </button>
                </div>
              )}
            </div>
            <Refused refused={props.refused} rowKey={key} />
          </Fragment>
        );
      })
    );

  const apps = () =>
    props.applications.length === 0 ? (
      <div className="ug__perm-empty">No applications</div>
    ) : (
      props.applications.map((app) => {
        const state = appState(props.rules[app.app_id], props.userName);
        return (
          <Fragment key={app.app_id}>
            <div className="ug__perm-row" data-app={app.app_id} data-state={state}>
              <span className="ug__perm-name">{app.name ?? app.app_id}</span>
              {busyKey === app.app_id ? (
                <Spinner />
              ) : (
                <div className="ug__perm-actions">
                  <button
                    type="button"
                    title="Allow"
                    className={`ug__perm-action-btn${state === 'allow' ? ' ug__perm-action-btn--active-allow' : ''}`}
                    onClick={() => props.onApp(app.app_id, appActionToSend(state, 'allow'))}
                  >
                    <LockOpen size={11} />
                  </button>
                  <button
                    type="button"
                    title="Deny"
                    className={`ug__perm-action-btn${state === 'deny' ? ' ug__perm-action-btn--active-deny' : ''}`}
                    onClick={() => props.onApp(app.app_id, appActionToSend(state, 'deny'))}
                  >
                    <Lock size={11} />
                  </button>
                </div>
              )}
            </div>
            <Refused refused={props.refused} rowKey={app.app_id} />
          </Fragment>
        );
      })
    );

  const quota = () =>
    props.quotaRows.length === 0 ? (
      <div className="ug__perm-empty">{props.isAdministrator ? '∞ Unlimited (Admin)' : 'No volumes found'}</div>
    ) : (
      props.quotaRows.map((row) => (
        <div className="ug__quota-row" key={row.volume} data-volume={row.volume}>
          <div className="ug__quota-head">
            <span className="ug__perm-name">{row.volume}</span>
            {busyKey === `quota-${row.volume}` ? (
              <Spinner />
            ) : (
              <button type="button" className="ug__quota-edit-btn" title="Edit quota" onClick={() => props.onEditQuota(row)}>
                <PenLine size={10} />
              </button>
            )}
          </div>
          <div className="ug__quota-bar-wrap">
            <div className="ug__quota-bar" style={{ width: `${quotaBar(row)}%` }} />
          </div>
          <div className="ug__quota-text">
            {formatQuotaSize(row.used)} / {row.limit === 0 ? 'Unlimited' : formatQuotaSize(row.limit)}
          </div>
          {editor?.volume === row.volume && (
            <form
              className="ug__quota-editor"
              noValidate
              onSubmit={(event) => {
                event.preventDefault();
                props.onSetQuota();
              }}
            >
              <input ref={field} type="number" placeholder="MB (0=unlimited)" value={editor.mb} onChange={(event) => props.onEditorText(event.target.value)} />
              <span>MB</span>
              <button type="submit" className="ug__btn-primary">
                <Check size={12} /> Set
              </button>
            </form>
          )}
          <Refused refused={props.refused} rowKey={`quota-${row.volume}`} />
        </div>
      ))
    );

  return (
    <div className="ug__perm-pane" data-pane="permissions">
      <div className="ug__perm-tabs">
        {tabButton('perms', 'Folders', <FolderLock size={11} />)}
        {tabButton('apps', 'Apps', <AppWindow size={11} />)}
        {tabButton('quota', 'Quota', <HardDrive size={11} />)}
      </div>
      {loading ? (
        <div className="ug__loading">
          <LoaderCircle size={16} className="animate-spin" /> Loading...
        </div>
      ) : (
        <div className="ug__perm-list">{tab === 'perms' ? folders() : tab === 'apps' ? apps() : quota()}</div>
      )}
    </div>
  );
}
