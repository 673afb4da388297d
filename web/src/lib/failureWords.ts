// Plain words for a read or an action that did not come through. The words lead;
// the exact text the core gave (libcurl's line, the device's code) stays beside
// them as the detail, so nothing of what happened is hidden.
import { BRIDGE_MISSING_ERROR } from './invoke';
import { NETWORK_ERROR_PREFIX, NOT_CONNECTED, SESSION_ENDED_CODES, type UnansweredState } from './deviceState';

export interface PlainFailure {
  /** What happened, in plain words. */
  words: string;
  /** The exact text or code behind them. */
  detail: string;
}

export const SESSION_ENDED_WORDS = 'The session with the device has ended';

/** The words for a failure that reached the device's network stack, by what libcurl's line says. */
const NETWORK_WORDS: readonly [RegExp, string][] = [
  [/couldn't connect|failed to connect|connection refused/i, 'The device does not answer'],
  [/resolve (host|proxy)/i, "The device's name cannot be found"],
  [/url using bad|malformed|invalid (ipv6|domain|international|port)|empty host|port number/i, 'The address is not valid'],
  [/timed out|timeout/i, 'The device did not answer in time'],
  [/certificate|ssl peer|self[- ]signed|pinned/i, "The device's certificate is not trusted"],
  [/ssl|tls|handshake/i, 'The secure connection to the device failed'],
  [/empty reply|returned nothing|receiving data|recv failure|connection reset|send failure|sending data/i, 'The device broke off the connection'],
  [/larger than/i, "The device's reply is too large to read"],
];

/** Plain words for a rejected call's text. */
export function failureWords(text: string): PlainFailure {
  const detail = text;
  if (text === NOT_CONNECTED) return { words: SESSION_ENDED_WORDS, detail };
  if (text === BRIDGE_MISSING_ERROR) return { words: "The app's core is not available", detail };
  if (text.startsWith('JSON parse error')) return { words: "The device's reply could not be read", detail };
  if (text.startsWith(NETWORK_ERROR_PREFIX)) {
    const line = text.slice(NETWORK_ERROR_PREFIX.length);
    const found = NETWORK_WORDS.find(([pattern]) => pattern.test(line));
    return { words: found ? found[1] : 'The device cannot be reached', detail };
  }
  return { words: 'The request did not go through', detail };
}

/** The device's common codes, in plain words. */
const CODE_WORDS: Record<number, string> = {
  100: 'The device met an unknown error',
  101: 'The device did not accept the request',
  102: 'The device does not offer this (is its package installed and running?)',
  103: 'The device does not support this request',
  104: 'The device does not support this version of the request',
  105: 'This account is not allowed to do this',
  108: 'The device could not take the upload',
  109: 'The device is busy or its network is unstable',
  110: 'The device is busy or its network is unstable',
  111: 'The device is busy or its network is unstable',
  114: 'The device did not accept the request',
  117: 'The device refused: its network is being changed',
  120: 'The device did not accept the request',
  150: 'The device refused a request from this address',
};

/** Plain words for a refusal by the device, with its code as the detail. */
export function refusalWords(code: number | string | undefined): PlainFailure {
  const detail = code === undefined ? 'The device gave no error code' : `DSM error ${String(code)}`;
  const number = Number(code);
  if (SESSION_ENDED_CODES.includes(number)) return { words: SESSION_ENDED_WORDS, detail };
  return { words: CODE_WORDS[number] ?? 'The device refused the request', detail };
}

/** The words for a state that is not answered; null while it loads. */
export function stateWords(state: UnansweredState): PlainFailure | null {
  if (state.kind === 'refused') return refusalWords(state.code);
  if (state.kind === 'failed') return failureWords(state.text);
  return null;
}

/** One line for places that have room for a line only: the words, then the detail. */
export function failureLine(failure: PlainFailure): string {
  return `${failure.words} (${failure.detail})`;
}
