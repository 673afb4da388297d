import { describe, expect, it } from 'vitest';
import { resolveDialogConfig } from '../../src/components/dialogConfig';

describe('dialog configuration defaults', () => {
  it.each([
    [{}, { variant: 'info', confirmText: 'OK', cancelText: 'Cancel', showCancel: true }],
    [{ variant: 'danger' as const }, { variant: 'danger', confirmText: 'Delete', cancelText: 'Cancel', showCancel: true }],
    [{ variant: 'warning' as const }, { variant: 'warning', confirmText: 'OK', cancelText: 'Cancel', showCancel: true }],
    [
      { variant: 'success' as const, showCancel: false },
      { variant: 'success', confirmText: 'OK', cancelText: 'Cancel', showCancel: false },
    ],
    [
      { variant: 'danger' as const, confirmText: 'OK', cancelText: 'Back', showCancel: false },
      { variant: 'danger', confirmText: 'OK', cancelText: 'Back', showCancel: false },
    ],
  ])('%j', (config, expected) => {
    expect(resolveDialogConfig(config)).toMatchObject(expected);
  });

  it('an empty confirm text is kept, not replaced by the default', () => {
    expect(resolveDialogConfig({ variant: 'danger', confirmText: '' }).confirmText).toBe('');
  });
});
