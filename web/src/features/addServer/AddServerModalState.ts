// The Add Server dialog's own state: a reducer for what the user sees, and a
// hook that runs the scan and the sign-in against it. Nothing here is stored.
import { useCallback, useEffect, useReducer, useRef } from 'react';
import { call } from '../../commands';
import type { DiscoveredNas } from '../../commands/discovery';
import { errorText } from '../../lib/invoke';
import type { ModifierKeyEvent } from '../../lib/shortcuts';
import {
  connectionAddress,
  newConnection,
  newConnectionId,
  pinnedCertificateFor,
  signIn,
  testSignIn,
  useConnectionStore,
  type LoginResponse,
  type NasConnection,
} from '../../stores/connectionStore';

export type { DiscoveredNas, DiscoveryResponse } from '../../commands/discovery';

export type ModalStep = 'discover' | 'credentials';
export type ModalStatus = 'idle' | 'testing' | 'connecting' | 'success' | 'error';
export type SubmitMode = 'test' | 'connect';
export type FormField = 'address' | 'username' | 'password' | 'otpCode';

export interface AddServerState {
  open: boolean;
  step: ModalStep;
  devices: DiscoveredNas[];
  subnets: string[];
  scanning: boolean;
  scanError: string;
  picked: DiscoveredNas | null;
  /** The saved device whose sign-in the dialog changes, or null for a new one. */
  editing: { id: string; name: string } | null;
  address: string;
  username: string;
  password: string;
  otpCode: string;
  passwordShown: boolean;
  codeNeeded: boolean;
  status: ModalStatus;
  message: string;
  /** Counts openings: each one asks for a scan once the dialog is drawn. */
  opening: number;
}

export const INITIAL_ADD_SERVER_STATE: AddServerState = {
  open: false,
  step: 'discover',
  devices: [],
  subnets: [],
  scanning: false,
  scanError: '',
  picked: null,
  editing: null,
  address: '',
  username: '',
  password: '',
  otpCode: '',
  passwordShown: false,
  codeNeeded: false,
  status: 'idle',
  message: '',
  opening: 0,
};

export type AddServerAction =
  | { type: 'open' }
  /** Opens on the credentials step to change a saved device's address, account and password. */
  | { type: 'openFor'; address: string; username: string; editing: { id: string; name: string } }
  | { type: 'close' }
  | { type: 'scanStarted' }
  | { type: 'scanFinished'; devices: DiscoveredNas[]; subnets: string[] }
  | { type: 'scanFailed'; error: string }
  | { type: 'pick'; device: DiscoveredNas }
  | { type: 'manual' }
  | { type: 'back' }
  | { type: 'field'; field: FormField; value: string }
  | { type: 'togglePassword' }
  | { type: 'status'; status: ModalStatus; message: string }
  | { type: 'codeNeeded' }
  | { type: 'closedAfterSuccess' };

export function addServerReducer(state: AddServerState, action: AddServerAction): AddServerState {
  switch (action.type) {
    case 'open':
      // Every opening starts over, also while the dialog is already open.
      return {
        ...state,
        open: true,
        step: 'discover',
        picked: null,
        editing: null,
        devices: [],
        subnets: [],
        scanError: '',
        status: 'idle',
        message: '',
        codeNeeded: false,
        address: '',
        username: '',
        password: '',
        otpCode: '',
        opening: state.opening + 1,
      };
    case 'openFor':
      return {
        ...addServerReducer(state, { type: 'open' }),
        opening: state.opening,
        step: 'credentials',
        address: action.address,
        username: action.username,
        editing: action.editing,
      };
    case 'close':
      return { ...state, open: false };
    case 'scanStarted':
      return { ...state, scanning: true, scanError: '', devices: [] };
    case 'scanFinished':
      return { ...state, scanning: false, devices: action.devices, subnets: action.subnets };
    case 'scanFailed':
      return { ...state, scanning: false, scanError: action.error };
    case 'pick':
      return {
        ...state,
        picked: action.device,
        address: action.device.address,
        step: 'credentials',
        status: 'idle',
        message: '',
      };
    case 'manual':
      return { ...state, picked: null, address: '', step: 'credentials', status: 'idle', message: '' };
    case 'back':
      return { ...state, step: 'discover', status: 'idle', message: '', codeNeeded: false };
    case 'field':
      // Editing a field clears a finished attempt's verdict; one that runs keeps its line.
      if (state.status === 'error' || state.status === 'success') {
        return { ...state, [action.field]: action.value, status: 'idle', message: '' };
      }
      return { ...state, [action.field]: action.value };
    case 'togglePassword':
      return { ...state, passwordShown: !state.passwordShown };
    case 'status':
      return { ...state, status: action.status, message: action.message };
    case 'codeNeeded':
      return { ...state, codeNeeded: true, status: 'idle', message: '' };
    case 'closedAfterSuccess':
      return { ...state, open: false, status: 'idle' };
  }
}

/** Ctrl+N (Meta+N too) on the physical N key, without Shift. */
export function isAddServerShortcut(event: ModifierKeyEvent): boolean {
  return event.code === 'KeyN' && (event.ctrlKey || event.metaKey) && !event.shiftKey;
}

export const ADD_SERVER_SHORTCUT_LABEL = 'Ctrl+N';

/** How long the success message stays before the dialog closes. */
export const CLOSE_DELAY_MS: Record<SubmitMode, number> = { connect: 500, test: 1200 };

export interface AddServerModalControl {
  state: AddServerState;
  open: () => void;
  /** Opens on the credentials step with a saved device's address and account filled in; a
   *  sign-in then changes that device's entry. */
  openFor: (entry: NasConnection) => void;
  close: () => void;
  scan: () => void;
  pick: (device: DiscoveredNas) => void;
  enterManually: () => void;
  back: () => void;
  setField: (field: FormField, value: string) => void;
  togglePassword: () => void;
  submit: (mode: SubmitMode) => Promise<void>;
}

export function useAddServerModal(): AddServerModalControl {
  const [state, dispatch] = useReducer(addServerReducer, INITIAL_ADD_SERVER_STATE);
  const closeTimers = useRef<number[]>([]);

  useEffect(
    () => () => {
      for (const timer of closeTimers.current) window.clearTimeout(timer);
    },
    [],
  );

  // A scan is never cancelled: one that ends after a newer one began still fills the list.
  const scan = useCallback(async () => {
    dispatch({ type: 'scanStarted' });
    try {
      const reply = await call('nas_discover');
      dispatch({
        type: 'scanFinished',
        devices: Array.isArray(reply?.devices) ? reply.devices : [],
        subnets: Array.isArray(reply?.scanned_subnets) ? reply.scanned_subnets : [],
      });
    } catch (error) {
      dispatch({ type: 'scanFailed', error: errorText(error) });
    }
  }, []);

  // The scan of an opening starts right after the dialog has been drawn.
  useEffect(() => {
    if (state.opening > 0) void scan();
  }, [state.opening, scan]);

  const submit = async (mode: SubmitMode) => {
    const { address, username, password, otpCode } = state;
    if (address === '' || username === '' || password === '') {
      dispatch({ type: 'status', status: 'error', message: 'Fill all fields' });
      return;
    }
    dispatch(
      mode === 'test' ? { type: 'status', status: 'testing', message: 'Testing...' } : { type: 'status', status: 'connecting', message: 'Connecting...' },
    );
    const sentAddress = state.picked ? state.picked.address : address.trim();

    let reply: LoginResponse;
    try {
      // The store orders this against its own sign-ins; a Test signs out again there.
      reply = await (mode === 'test' ? testSignIn : signIn)({
        address: sentAddress,
        username: username.trim(),
        password,
        otp_code: otpCode === '' ? null : otpCode,
        device_id: null,
        certificate_sha256: pinnedCertificateFor(useConnectionStore.getState().connections, sentAddress),
      });
    } catch (error) {
      dispatch({ type: 'status', status: 'error', message: errorText(error) || 'Failed' });
      return;
    }

    if (!reply?.success) {
      if (reply?.error === '2FA_REQUIRED') dispatch({ type: 'codeNeeded' });
      else dispatch({ type: 'status', status: 'error', message: reply?.error || 'Failed' });
      return;
    }

    const store = useConnectionStore.getState();
    const entry = newConnection(newConnectionId(store.connections), reply, { address: sentAddress, username, password });
    const kept = store.saveSignedInConnection(entry, state.editing?.id);
    if (mode === 'connect') {
      useConnectionStore.getState().setActiveNas(kept);
      dispatch({ type: 'status', status: 'success', message: 'Connected!' });
    } else {
      dispatch({ type: 'status', status: 'success', message: `✓ ${reply.model || 'NAS'} verified` });
      // The Test signed the native side out: the device the views show signs in again.
      void useConnectionStore.getState().restoreActiveSession();
    }
    closeTimers.current.push(window.setTimeout(() => dispatch({ type: 'closedAfterSuccess' }), CLOSE_DELAY_MS[mode]));
  };

  return {
    state,
    open: useCallback(() => dispatch({ type: 'open' }), []),
    openFor: useCallback(
      (entry: NasConnection) =>
        dispatch({ type: 'openFor', address: connectionAddress(entry), username: entry.username, editing: { id: entry.id, name: entry.name } }),
      [],
    ),
    close: useCallback(() => dispatch({ type: 'close' }), []),
    scan: () => void scan(),
    pick: (device) => dispatch({ type: 'pick', device }),
    enterManually: () => dispatch({ type: 'manual' }),
    back: () => dispatch({ type: 'back' }),
    setField: (field, value) => dispatch({ type: 'field', field, value }),
    togglePassword: () => dispatch({ type: 'togglePassword' }),
    submit,
  };
}
