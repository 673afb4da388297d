import { useCallback, useRef, useState } from 'react';
import { lazyPart } from './lazyPart';
import type { DialogConfig } from './dialogConfig';

interface DialogState {
  open: boolean;
  config: DialogConfig;
  resolve: ((result: boolean) => void) | null;
}

/** The dialog's code comes when a dialog first opens (or after the first frame). */
export const confirmDialog = lazyPart('confirmation dialog', () => import('./ConfirmDialog').then((module) => module.ConfirmDialog));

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

  // Only an open dialog is drawn: a closed one has nothing to show, and the first
  // screen needs none of its code.
  const DialogComponent = state.open ? <confirmDialog.Part {...state.config} open onConfirm={() => finish(true)} onCancel={() => finish(false)} /> : null;

  return { showDialog, DialogComponent };
}
