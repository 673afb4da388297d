import { CircleAlert, CircleCheckBig, Info, Trash2, TriangleAlert, type LucideIcon } from 'lucide-react';
import { useCallback, useEffect, useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import { useDialogFocus } from './useDialogFocus';
import { DIALOG_CLOSE_DELAY_MS, resolveDialogConfig, type DialogConfig, type DialogVariant } from './dialogConfig';

const VARIANT_ICONS: Record<DialogVariant, { icon: LucideIcon; color: string }> = {
  danger: { icon: Trash2, color: 'var(--tone-red)' },
  warning: { icon: TriangleAlert, color: 'var(--tone-amber)' },
  info: { icon: Info, color: 'var(--tone-sky)' },
  success: { icon: CircleCheckBig, color: 'var(--tone-green-bright)' },
};

export interface ConfirmDialogProps extends DialogConfig {
  open: boolean;
  onConfirm: () => void;
  onCancel: () => void;
}

export function ConfirmDialog({ open, onConfirm, onCancel, ...config }: ConfirmDialogProps) {
  const { title, message, variant, confirmText, cancelText, showCancel } = resolveDialogConfig(config);
  const [closing, setClosing] = useState(false);
  const timerRef = useRef<number | undefined>(undefined);
  const confirmRef = useRef<HTMLButtonElement>(null);
  const panelRef = useRef<HTMLDivElement>(null);
  // The latest callbacks, so that a re-render during the closing animation
  // cannot report to a stale handler.
  const handlersRef = useRef({ onConfirm, onCancel });
  handlersRef.current = { onConfirm, onCancel };

  const close = useCallback((result: boolean) => {
    // One result per opening: a second key press during the animation is ignored.
    if (timerRef.current !== undefined) return;
    setClosing(true);
    timerRef.current = window.setTimeout(() => {
      timerRef.current = undefined;
      setClosing(false);
      if (result) handlersRef.current.onConfirm();
      else handlersRef.current.onCancel();
    }, DIALOG_CLOSE_DELAY_MS);
  }, []);

  useEffect(() => () => window.clearTimeout(timerRef.current), []);
  // Tab stays in the dialog and focus returns to its opener; its keys are its own (below).
  useDialogFocus(panelRef, undefined, open);

  useEffect(() => {
    if (!open) return;
    confirmRef.current?.focus();
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key === 'Enter') {
        // Enter on one of the dialog's buttons presses that button (Cancel
        // cancels); with focus anywhere else it confirms.
        if (event.target instanceof HTMLButtonElement && panelRef.current?.contains(event.target)) return;
        event.preventDefault();
        close(true);
      } else if (event.key === 'Escape') {
        event.preventDefault();
        close(false);
      }
    };
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, [open, close]);

  if (!open) return null;
  // A danger notice with nothing to cancel tells of a failure, not of a deletion.
  const { icon: Icon, color } = variant === 'danger' && !showCancel ? { icon: CircleAlert, color: VARIANT_ICONS.danger.color } : VARIANT_ICONS[variant];

  return createPortal(
    <div className={closing ? 'confirm-overlay confirm-overlay--closing' : 'confirm-overlay'} onClick={() => close(false)}>
      <div
        ref={panelRef}
        className="confirm-dialog"
        role="alertdialog"
        aria-modal="true"
        aria-labelledby="confirm-dialog-title"
        onClick={(event) => event.stopPropagation()}
      >
        <div className={`confirm-dialog__icon confirm-dialog__icon--${variant}`}>
          <Icon size={22} color={color} />
        </div>
        {title && (
          <h3 id="confirm-dialog-title" className="confirm-dialog__title">
            {title}
          </h3>
        )}
        {message && <p className="confirm-dialog__message">{message}</p>}
        <div className="confirm-dialog__actions">
          {showCancel && (
            <button type="button" className="btn btn-secondary confirm-dialog__btn confirm-dialog__btn--cancel" onClick={() => close(false)}>
              {cancelText}
            </button>
          )}
          <button ref={confirmRef} type="button" className={`btn confirm-dialog__btn confirm-dialog__btn--${variant}`} onClick={() => close(true)}>
            {confirmText}
          </button>
        </div>
      </div>
    </div>,
    document.body,
  );
}
