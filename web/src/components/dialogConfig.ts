export type DialogVariant = 'danger' | 'warning' | 'info' | 'success';

export interface DialogConfig {
  title?: string;
  message?: string;
  variant?: DialogVariant;
  confirmText?: string;
  cancelText?: string;
  showCancel?: boolean;
}

export type ResolvedDialogConfig = Required<Omit<DialogConfig, 'title' | 'message'>> & Pick<DialogConfig, 'title' | 'message'>;

/** How long the closing animation plays before the result is reported. */
export const DIALOG_CLOSE_DELAY_MS = 200;

export function resolveDialogConfig(config: DialogConfig): ResolvedDialogConfig {
  const variant = config.variant ?? 'info';
  return {
    title: config.title,
    message: config.message,
    variant,
    confirmText: config.confirmText ?? (variant === 'danger' ? 'Delete' : 'OK'),
    cancelText: config.cancelText ?? 'Cancel',
    showCancel: config.showCancel ?? true,
  };
}
