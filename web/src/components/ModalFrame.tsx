import { type ReactNode, useRef } from 'react';
import { createPortal } from 'react-dom';
import { X } from 'lucide-react';
import { useDialogFocus } from './useDialogFocus';
import './ModalFrame.css';

const CLOSE_LABEL = 'Close';

interface ModalFrameProps {
  icon: ReactNode;
  title: string;
  onClose: () => void;
  children: ReactNode;
}

/**
 * A dialog's dimmed overlay and panel, with its header: an icon, the title
 * and a close button. A click on the overlay closes it too. The content goes
 * into `modal-frame__body` (or a body of its own).
 */
export function ModalFrame({ icon, title, onClose, children }: ModalFrameProps) {
  const panel = useRef<HTMLDivElement>(null);
  useDialogFocus(panel, onClose);
  return createPortal(
    <div
      className="modal-frame__overlay"
      onClick={onClose}
      onContextMenu={(event) => {
        // Right-clicks inside a dialog open no menu of the view behind it.
        event.preventDefault();
        event.stopPropagation();
      }}
    >
      <div ref={panel} className="modal-frame" role="dialog" aria-modal="true" aria-label={title} onClick={(event) => event.stopPropagation()}>
        <div className="modal-frame__header">
          {icon}
          <span className="modal-frame__title">{title}</span>
          <button type="button" className="modal-frame__close" title={CLOSE_LABEL} onClick={onClose}>
            <X size={16} />
          </button>
        </div>
        {children}
      </div>
    </div>,
    document.body,
  );
}
