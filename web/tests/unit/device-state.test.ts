import { describe, expect, it } from 'vitest';
import { failureState, firstUnanswered, LOADING, readDevice, replyState } from '../../src/lib/deviceState';
import { failureWords, refusalWords, stateWords } from '../../src/lib/failureWords';

describe('replyState', () => {
  it.each([
    ['a success', { success: true, data: { n: 1 } }, { kind: 'answered', data: { success: true, data: { n: 1 } } }],
    ['a refusal with a number code', { success: false, error: { code: 105 } }, { kind: 'refused', code: 105, sessionEnded: false }],
    ['a refusal with a text code', { success: false, error: { code: '119' } }, { kind: 'refused', code: '119', sessionEnded: true }],
    ['a refusal of a timed-out session', { success: false, error: { code: 106 } }, { kind: 'refused', code: 106, sessionEnded: true }],
    ['a refusal after a sign-in elsewhere', { success: false, error: { code: 107 } }, { kind: 'refused', code: 107, sessionEnded: true }],
    ['a refusal without a code', { success: false }, { kind: 'refused', code: undefined, sessionEnded: false }],
    ['a refusal whose error is not an object', { success: false, error: 'x' }, { kind: 'refused', code: undefined, sessionEnded: false }],
    ['a reply that is no envelope', 5201, { kind: 'answered', data: 5201 }],
    ['a null reply', null, { kind: 'answered', data: null }],
  ])('%s', (_case, reply, state) => {
    expect(replyState(reply)).toEqual(state);
  });
});

describe('failureState', () => {
  it('names the core’s "Not connected" an ended session and any other text a failure', () => {
    expect(failureState('Not connected')).toEqual({ kind: 'failed', text: 'Not connected', sessionEnded: true });
    expect(failureState('Network error: x')).toEqual({ kind: 'failed', text: 'Network error: x', sessionEnded: false });
  });
});

describe('firstUnanswered', () => {
  it('lets a refused or failed part stand for the whole, else loading, else null', () => {
    const answered = replyState({ success: true });
    const refused = replyState({ success: false, error: { code: 105 } });
    expect(firstUnanswered([answered, LOADING, refused])).toBe(refused);
    expect(firstUnanswered([answered, LOADING])).toBe(LOADING);
    expect(firstUnanswered([answered, answered])).toBeNull();
  });
});

describe('readDevice', () => {
  it('resolves a rejection as a failure and a refusal as refused, never rejecting', async () => {
    await expect(readDevice(() => Promise.reject('Network error: down'))).resolves.toEqual(failureState('Network error: down'));
    await expect(readDevice(() => Promise.resolve({ success: false, error: { code: 102 } }))).resolves.toMatchObject({ kind: 'refused', code: 102 });
  });
});

describe('failureWords', () => {
  it.each([
    ["Network error: Failed to connect to 127.0.0.1 port 6001 after 0 ms: Couldn't connect to server", 'The device does not answer'],
    ['Network error: Could not resolve host: nas.invalid', "The device's name cannot be found"],
    ['Network error: URL using bad/illegal format or missing URL', 'The address is not valid'],
    ['Network error: invalid domain character', 'The address is not valid'],
    ['Network error: Operation timed out after 30000 milliseconds with 0 bytes received', 'The device did not answer in time'],
    ['Network error: SSL certificate problem: self-signed certificate', "The device's certificate is not trusted"],
    ['Network error: OpenSSL SSL_connect: SSL_ERROR_SYSCALL in connection to 127.0.0.1:5001', 'The secure connection to the device failed'],
    ['Network error: Empty reply from server', 'The device broke off the connection'],
    ['Network error: reply larger than 256 MiB', "The device's reply is too large to read"],
    ['Network error: something new', 'The device cannot be reached'],
    ['JSON parse error: unexpected end of input', "The device's reply could not be read"],
    ['Not connected', 'The session with the device has ended'],
    [
      'invalid args `quotaMb` for command `user_quota_set`: 17592186044416 MiB is more than 64 bits of bytes hold (at most 17592186044415)',
      'The value given is not valid',
    ],
    ['Native bridge is not available', "The app's core is not available"],
    ['Docker API error: {"code":105}', 'The request did not go through'],
  ])('%s', (text, words) => {
    expect(failureWords(text)).toEqual({ words, detail: text });
  });
});

describe('refusalWords', () => {
  it.each([
    [105, 'This account is not allowed to do this', 'DSM error 105'],
    ['119', 'The session with the device has ended', 'DSM error 119'],
    [106, 'The session with the device has ended', 'DSM error 106'],
    [102, 'The device does not offer this (is its package installed and running?)', 'DSM error 102'],
    [4321, 'The device refused the request', 'DSM error 4321'],
    [undefined, 'The device refused the request', 'The device gave no error code'],
  ])('code %s', (code, words, detail) => {
    expect(refusalWords(code)).toEqual({ words, detail });
  });

  it('gives no words while loading', () => {
    expect(stateWords(LOADING)).toBeNull();
  });
});
