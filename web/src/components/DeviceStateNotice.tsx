import { AlertTriangle, LogIn, RefreshCw, WifiOff } from 'lucide-react';
import type { DeviceState } from '../lib/deviceState';
import { SESSION_ENDED_WORDS, stateWords } from '../lib/failureWords';
import { useConnectionStore } from '../stores/connectionStore';
import './DeviceStateNotice.css';

interface Props {
  /** The read's state; nothing is drawn once it is answered. */
  state: DeviceState<unknown>;
  /** What is read, for "Loading {what}...". */
  what: string;
  /** Asks again; offered for a refusal or failure that is not an ended session. */
  onRetry?: () => void;
  /** A line under a view's header rather than a block in place of its content. */
  inline?: boolean;
}

/** Signs in again with the saved device shown, through the connection store's own sign-in. */
export function signInAgain(): void {
  const { activeNas, connectToNas } = useConnectionStore.getState();
  if (activeNas) void connectToNas(activeNas.id);
}

/**
 * What a read of device state came to when it is not answered: loading, the
 * device's refusal (plain words and its code), a failure (plain words and the
 * exact text), or an ended session with the one action that mends it.
 */
export function DeviceStateNotice({ state, what, onRetry, inline = false }: Props) {
  if (state.kind === 'answered') return null;
  const frame = inline ? 'device-state device-state--inline' : 'device-state';
  if (state.kind === 'loading') {
    return (
      <div className={`${frame} device-state--loading`} role="status" data-device-state="loading">
        <RefreshCw size={14} className="animate-spin" /> Loading {what}...
      </div>
    );
  }
  const failure = stateWords(state)!;
  if (state.sessionEnded) {
    return (
      <div className={`${frame} device-state--session`} role="alert" data-device-state="session-ended">
        <LogIn size={16} className="device-state__icon" />
        <div className="device-state__text">
          <strong className="device-state__words">{SESSION_ENDED_WORDS}.</strong>
          <span className="device-state__detail">{failure.detail}</span>
        </div>
        <button type="button" className="btn btn-primary btn-sm" onClick={signInAgain}>
          Sign in again
        </button>
      </div>
    );
  }
  const Icon = state.kind === 'failed' ? WifiOff : AlertTriangle;
  return (
    <div className={`${frame} device-state--${state.kind}`} role="alert" data-device-state={state.kind}>
      <Icon size={16} className="device-state__icon" />
      <div className="device-state__text">
        <strong className="device-state__words">{failure.words}.</strong>
        <span className="device-state__detail">{failure.detail}</span>
      </div>
      {onRetry && (
        <button type="button" className="btn btn-outline btn-sm" onClick={onRetry}>
          Try again
        </button>
      )}
    </div>
  );
}
