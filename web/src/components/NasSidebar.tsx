import { ChevronLeft, ChevronRight, KeyRound, Pencil, Plus, Server, ShieldAlert, Trash2 } from 'lucide-react';
import { useEffect, useRef, useState, type KeyboardEvent } from 'react';
import { createPortal } from 'react-dom';
import { getModelColor, modelPicture } from '../modelPictures';
import { useConnectionStore, type CertificateChange, type NasConnection } from '../stores/connectionStore';
import { AddServerModal } from '../features/addServer/AddServerModal';
import { ADD_SERVER_SHORTCUT_LABEL, isAddServerShortcut, useAddServerModal } from '../features/addServer/AddServerModalState';
import { BrandLogo } from './BrandLogo';
import { StoreNotice } from './StoreNotice';
import { useConfirmDialog } from './useConfirmDialog';
import './NasSidebar.css';
import { DeviceText } from './DeviceText';

/** Rename: the entry goes to the end of the list under its new name, and stays active when it was. */
function commitRename(entry: NasConnection, typed: string) {
  const name = typed.trim();
  if (name === '') return;
  const store = useConnectionStore.getState();
  if (!store.connections.some((connection) => connection.id === entry.id)) return;
  const wasActive = store.activeNas?.id === entry.id;
  store.removeConnection(entry.id);
  store.addConnection({ ...entry, name });
  if (wasActive) {
    const renamed = useConnectionStore.getState().connections.find((connection) => connection.id === entry.id);
    useConnectionStore.getState().setActiveNas(renamed ?? { ...entry, name });
  }
}

function RenameField({ entry, onDone }: { entry: NasConnection; onDone: () => void }) {
  const [typed, setTyped] = useState(entry.name);
  // Enter, Escape and leaving the field all end the edit; only the first one counts.
  const finished = useRef(false);

  const finish = (commit: boolean) => {
    if (finished.current) return;
    finished.current = true;
    if (commit) commitRename(entry, typed);
    onDone();
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Enter') finish(true);
    else if (event.key === 'Escape') finish(false);
  };

  return (
    <div className="nas-sidebar__rename" onClick={(event) => event.stopPropagation()}>
      <input
        autoFocus
        aria-label="Server name"
        value={typed}
        onChange={(event) => setTyped(event.target.value)}
        onKeyDown={onKeyDown}
        onBlur={() => finish(true)}
      />
    </div>
  );
}

/**
 * The device presented another certificate than the pinned one, and nothing
 * was sent to it. Only the user trusts the new one, and the device is then
 * signed in to again.
 */
function CertificateChangeNote({ id, change }: { id: string; change: CertificateChange }) {
  return (
    <div className="nas-sidebar__cert-change" role="alert" onClick={(event) => event.stopPropagation()}>
      <div className="nas-sidebar__cert-change-title">
        <ShieldAlert size={12} /> Certificate changed
      </div>
      <div className="nas-sidebar__cert-change-row">
        <span>Trusted</span>
        <code data-fingerprint="pinned">{change.pinned}</code>
      </div>
      <div className="nas-sidebar__cert-change-row">
        <span>Presented</span>
        <code data-fingerprint="presented">{change.presented}</code>
      </div>
      <button type="button" className="nas-sidebar__cert-change-trust" onClick={() => void useConnectionStore.getState().trustNewCertificate(id)}>
        Trust the new certificate
      </button>
    </div>
  );
}

interface CardProps {
  entry: NasConnection;
  active: boolean;
  collapsed: boolean;
  renaming: boolean;
  onRename: () => void;
  onRenameDone: () => void;
  onFixSignIn: () => void;
  onRemove: () => void;
}

function NasCard({ entry, active, collapsed, renaming, onRename, onRenameDone, onFixSignIn, onRemove }: CardProps) {
  const picture = modelPicture(entry.model);
  const signInError = useConnectionStore((state) => state.signInErrors[entry.id]);
  const certificateChange = useConnectionStore((state) => state.certificateChanges[entry.id]);

  const onClick = () => {
    if (useConnectionStore.getState().isConnecting) return;
    void useConnectionStore.getState().connectToNas(entry.id);
  };

  return (
    <div
      className={active ? 'nas-sidebar__card nas-sidebar__card--active' : 'nas-sidebar__card'}
      title={collapsed ? `${entry.name} (${entry.model || 'NAS'}) · ${entry.username}` : undefined}
      data-id={entry.id}
      tabIndex={0}
      aria-current={active || undefined}
      onClick={onClick}
      onKeyDown={(event) => {
        if (event.target !== event.currentTarget || (event.key !== 'Enter' && event.key !== ' ')) return;
        event.preventDefault();
        onClick();
      }}
    >
      <span className={`nas-sidebar__card-status nas-sidebar__card-status--${entry.status}`} />
      <div className="nas-sidebar__card-img">
        {picture ? (
          <img src={picture} alt={entry.model || 'NAS'} draggable={false} />
        ) : (
          <Server size={collapsed ? 28 : 40} color={getModelColor(entry.model)} />
        )}
      </div>
      {!collapsed && (
        <div className="nas-sidebar__card-info">
          {renaming ? (
            <RenameField entry={entry} onDone={onRenameDone} />
          ) : (
            <div className="nas-sidebar__card-name">
              <DeviceText>{entry.name}</DeviceText>
            </div>
          )}
          <div className="nas-sidebar__card-model">{entry.model || 'Unknown'}</div>
          {/* Several accounts of one device are told apart by it. */}
          <div className="nas-sidebar__card-account" title={`Account: ${entry.username}`}>
            <DeviceText>{entry.username}</DeviceText>
          </div>
          {signInError && !certificateChange && (
            <div className="nas-sidebar__card-error" role="status" title={`${signInError}: click to try again`}>
              {signInError}
            </div>
          )}
          {certificateChange && <CertificateChangeNote id={entry.id} change={certificateChange} />}
        </div>
      )}
      {!collapsed && !renaming && (
        <div className="nas-sidebar__card-actions" onClick={(event) => event.stopPropagation()}>
          <button type="button" title="Change sign-in" aria-label="Change sign-in" onClick={onFixSignIn}>
            <KeyRound size={11} />
          </button>
          <button type="button" title="Rename" aria-label="Rename" onClick={onRename}>
            <Pencil size={11} />
          </button>
          <button type="button" className="danger" title="Remove" aria-label="Remove" onClick={onRemove}>
            <Trash2 size={11} />
          </button>
        </div>
      )}
    </div>
  );
}

/** The server rack: the known devices, collapse, rename, remove, and Add Server. */
export function NasSidebar() {
  const connections = useConnectionStore((state) => state.connections);
  const activeId = useConnectionStore((state) => state.activeNas?.id ?? null);
  const [collapsed, setCollapsed] = useState(false);
  const [renamingId, setRenamingId] = useState<string | null>(null);
  const modal = useAddServerModal();
  const openModal = modal.open;
  const { showDialog, DialogComponent } = useConfirmDialog();

  // The entry holds the password: it goes only once the user said so.
  const remove = async (entry: NasConnection) => {
    const confirmed = await showDialog({
      title: `Remove ${entry.name}?`,
      message: `The address, the account ${entry.username} and its password are removed from this computer.`,
      variant: 'danger',
      confirmText: 'Remove',
    });
    if (confirmed) useConnectionStore.getState().removeConnection(entry.id);
  };

  // Anywhere in the window, whatever has the focus; also while the dialog is open.
  useEffect(() => {
    const onKeyDown = (event: globalThis.KeyboardEvent) => {
      if (!isAddServerShortcut(event)) return;
      event.preventDefault();
      openModal();
    };
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, [openModal]);

  return (
    <aside className={collapsed ? 'nas-sidebar nas-sidebar--collapsed' : 'nas-sidebar'} aria-label="Servers">
      <div className="nas-sidebar__header">
        {!collapsed && (
          <>
            <BrandLogo size={34} className="nas-sidebar__brand-logo" />
            <span className="nas-sidebar__title">
              Tarvelo <em>Pro</em>
            </span>
          </>
        )}
        <button
          type="button"
          className="nas-sidebar__toggle"
          title={collapsed ? 'Expand' : 'Collapse'}
          aria-label={collapsed ? 'Expand' : 'Collapse'}
          onClick={() => setCollapsed((value) => !value)}
        >
          {collapsed ? <ChevronRight size={16} /> : <ChevronLeft size={16} />}
        </button>
      </div>

      <button
        type="button"
        className="nas-sidebar__add-btn"
        title={`Add Synology Server (${ADD_SERVER_SHORTCUT_LABEL})`}
        aria-label="Add Server"
        onClick={openModal}
      >
        <Plus size={16} />
        {!collapsed && <span>Add Server</span>}
      </button>

      <StoreNotice collapsed={collapsed} />

      <div className="nas-sidebar__devices">
        {connections.map((entry) => (
          <NasCard
            key={entry.id}
            entry={entry}
            active={entry.id === activeId}
            collapsed={collapsed}
            renaming={renamingId === entry.id}
            onRename={() => setRenamingId(entry.id)}
            onRenameDone={() => setRenamingId((current) => (current === entry.id ? null : current))}
            onFixSignIn={() => modal.openFor(entry)}
            onRemove={() => void remove(entry)}
          />
        ))}
      </div>

      {createPortal(<AddServerModal modal={modal} />, document.body)}
      {DialogComponent}
    </aside>
  );
}
