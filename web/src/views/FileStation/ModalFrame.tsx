import type { ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { X } from 'lucide-react';
import { TEXTS } from './texts';
import './ShareModal.css';

interface ModalFrameProps {
  icon: ReactNode;
  title: string;
  onClose: () => void;
  children: ReactNode;
}

/** The dimmed overlay and panel of the share and properties dialogs, with their
 * header: an icon, the title and a close button. */
export function ModalFrame({ icon, title, onClose, children }: ModalFrameProps) {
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
        <div className="share-modal__header">
          {icon}
          <span className="share-modal__title">{title}</span>
          <button type="button" className="share-modal__close" title={TEXTS.close} onClick={onClose}>
            <X size={16} />
          </button>
        </div>
        {children}
      </div>
    </div>,
    document.body,
  );
}
