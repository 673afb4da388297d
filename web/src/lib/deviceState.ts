// What one read of device state came to. A read is loading (no outcome yet),
// answered, refused by the device (a reply with `success` false, and its DSM
// code), or failed (no answer at all: the call was rejected with a text). An
// ended session is a refusal with one of the session codes, or the core's
// "Not connected"; it is named as such because one action mends it.
import { errorText } from './invoke';

export type DeviceState<T> =
  | { kind: 'loading' }
  | { kind: 'answered'; data: T }
  | { kind: 'refused'; code: number | string | undefined; sessionEnded: boolean }
  | { kind: 'failed'; text: string; sessionEnded: boolean };

/** The state of a read that is not answered: what a view shows instead of its figures. */
export type UnansweredState = Exclude<DeviceState<never>, { kind: 'answered' }>;

/**
 * The device's codes for a session it no longer holds: 106 (timed out), 107
 * (ended by a sign-in elsewhere), 119 (the session id is not known, as after
 * a restart).
 */
export const SESSION_ENDED_CODES: readonly number[] = [106, 107, 119];

/** The core's rejection when no session is held. */
export const NOT_CONNECTED = 'Not connected';

/** The prefix of the core's rejection when the device gave no answer. */
export const NETWORK_ERROR_PREFIX = 'Network error: ';

export const LOADING: UnansweredState = { kind: 'loading' };

function codeOf(reply: object): number | string | undefined {
  const error = (reply as { error?: unknown }).error;
  if (!error || typeof error !== 'object') return undefined;
  const code = (error as { code?: unknown }).code;
  return typeof code === 'number' || typeof code === 'string' ? code : undefined;
}

/** A refusal carrying this code. */
export function refusal(code: number | string | undefined): UnansweredState {
  return { kind: 'refused', code, sessionEnded: code !== undefined && SESSION_ENDED_CODES.includes(Number(code)) };
}

/**
 * The state of a reply: the device's envelope with `success` false is a
 * refusal with its code; anything else (a success, or a command's own reply
 * that is not an envelope) is an answer.
 */
export function replyState<T>(reply: T): DeviceState<T> {
  if (reply && typeof reply === 'object' && (reply as { success?: unknown }).success === false) return refusal(codeOf(reply));
  return { kind: 'answered', data: reply };
}

/** The state of a rejected call, with its text as the core gave it. */
export function failureState(text: string): UnansweredState {
  return { kind: 'failed', text, sessionEnded: text === NOT_CONNECTED };
}

/** The first of several reads that is not answered, else null: one refused or failed part stands for the whole. */
export function firstUnanswered(states: readonly DeviceState<unknown>[]): UnansweredState | null {
  const refusedOrFailed = states.find((state) => state.kind === 'refused' || state.kind === 'failed');
  if (refusedOrFailed) return refusedOrFailed as UnansweredState;
  return states.some((state) => state.kind === 'loading') ? LOADING : null;
}

/** Whether a rejection's text says that the device gave no answer. */
export function isNoAnswer(text: string): boolean {
  return text.startsWith(NETWORK_ERROR_PREFIX);
}

/**
 * Asks once and resolves with what the read came to; never rejects. For stores
 * that keep their own lines: `line.run(() => readDevice(ask), ...)` or a plain await.
 */
export async function readDevice<T>(ask: () => Promise<T>, classify: (reply: T) => DeviceState<T> = replyState): Promise<DeviceState<T>> {
  let reply: T;
  try {
    reply = await ask();
  } catch (reason) {
    return failureState(errorText(reason));
  }
  return classify(reply);
}
