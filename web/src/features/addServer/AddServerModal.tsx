import { ArrowLeft, X } from 'lucide-react';
import { useRef } from 'react';
import { AddServerModalCredentials } from './AddServerModalCredentials';
import { AddServerModalDiscover } from './AddServerModalDiscover';
import type { AddServerModalControl } from './AddServerModalState';
import { BrandLogo } from '../../components/BrandLogo';
import { useDialogFocus } from '../../components/useDialogFocus';
import { useOverlayClose, useSteadyPress } from '../../components/useSteadyPress';
import './AddServerModal.css';

export interface AddServerModalProps {
  modal: AddServerModalControl;
}

/** The dialog that finds a device on the local network, or takes an address, and signs in to it. */
export function AddServerModal({ modal }: AddServerModalProps) {
  if (!modal.state.open) return null;
  return <AddServerDialog modal={modal} />;
}

function AddServerDialog({ modal }: AddServerModalProps) {
  const { state } = modal;
  const panel = useRef<HTMLDivElement>(null);
  useDialogFocus(panel, modal.close);
  // The panel slides in, and a scan reply can grow the list above the footer:
  // a press on a button that moved still counts, and never closes the dialog.
  useSteadyPress(panel);
  const overlay = useOverlayClose(modal.close);
  const discovering = state.step === 'discover';
  const subtitle = discovering
    ? 'Secure local network discovery'
    : (state.picked?.name ?? (state.editing ? `Sign-in of ${state.editing.name}` : 'Manual server connection'));

  return (
    <div className="nas-modal-overlay" {...overlay}>
      <div
        ref={panel}
        className="nas-modal nas-modal--discovery"
        role="dialog"
        aria-modal="true"
        aria-label={discovering ? 'Discover Synology Servers' : 'Connect to Server'}
        onClick={(event) => event.stopPropagation()}
      >
        <div className="nas-modal__header">
          {!discovering && (
            <button type="button" className="icon-button nas-modal__back" title="Back to discovered devices" onClick={modal.back}>
              <ArrowLeft size={16} />
            </button>
          )}
          <BrandLogo size={38} className="nas-modal__brand" />
          <div className="nas-modal__heading">
            <h2 className="nas-modal__title">{discovering ? 'Discover Synology Servers' : 'Connect to Server'}</h2>
            <p className="nas-modal__subtitle">{subtitle}</p>
          </div>
          <button type="button" className="btn btn-ghost btn-icon nas-modal__close" aria-label="Close" onClick={modal.close}>
            <X size={16} />
          </button>
        </div>
        {discovering ? <AddServerModalDiscover modal={modal} /> : <AddServerModalCredentials modal={modal} />}
      </div>
    </div>
  );
}
