import type { ReactNode } from 'react';
import { createPortal } from 'react-dom';
import './ShareModal.css';

/** The dimmed overlay and panel of the share and properties dialogs. */
export function ModalFrame({ onClose, children }: { onClose: () => void; children: ReactNode }) {
  return createPortal(
    <div
      className="share-modal__overlay"
      onClick={onClose}
      onContextMenu={(event) => {
        // Right-clicks inside a dialog open no menu of the view behind it.
        event.preventDefault();
        event.stopPropagation();
      }}
    >
      <div className="share-modal" role="dialog" aria-modal="true" onClick={(event) => event.stopPropagation()}>
        {children}
      </div>
    </div>,
    document.body,
  );
}
