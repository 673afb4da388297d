import { useCallback, useRef, useState } from 'react';
import { ConfirmDialog } from './ConfirmDialog';
import type { DialogConfig } from './dialogConfig';

interface DialogState {
  open: boolean;
  config: DialogConfig;
  resolve: ((result: boolean) => void) | null;
}

const CLOSED: DialogState = { open: false, config: {}, resolve: null };

export function useConfirmDialog() {
  const [state, setState] = useState<DialogState>(CLOSED);
  const stateRef = useRef(state);
  stateRef.current = state;

  const showDialog = useCallback((config: DialogConfig) => {
    return new Promise<boolean>((resolve) => {
      // A question left open by a second showDialog counts as cancelled, so
      // no caller waits forever.
      stateRef.current.resolve?.(false);
      const next = { open: true, config, resolve };
      stateRef.current = next;
      setState(next);
    });
  }, []);

  const finish = useCallback((result: boolean) => {
    const { resolve } = stateRef.current;
    stateRef.current = CLOSED;
    setState(CLOSED);
    resolve?.(result);
  }, []);

  const DialogComponent = <ConfirmDialog {...state.config} open={state.open} onConfirm={() => finish(true)} onCancel={() => finish(false)} />;

  return { showDialog, DialogComponent };
}
