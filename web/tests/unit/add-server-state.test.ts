import { describe, expect, it } from 'vitest';
import {
  addServerReducer,
  INITIAL_ADD_SERVER_STATE,
  isAddServerShortcut,
  type AddServerAction,
  type AddServerState,
  type DiscoveredNas,
} from '../../src/features/addServer/AddServerModalState';

const device: DiscoveredNas = {
  host: '192.168.1.20',
  port: 5001,
  protocol: 'https',
  address: 'https://192.168.1.20:5001',
  name: 'vault',
  model: 'DS920+',
  dsm_version: 'DSM 7.2',
};

function run(actions: AddServerAction[], from: AddServerState = INITIAL_ADD_SERVER_STATE): AddServerState {
  return actions.reduce(addServerReducer, from);
}

const typed = (field: 'address' | 'username' | 'password' | 'otpCode', value: string): AddServerAction => ({ type: 'field', field, value });

describe('add server dialog state', () => {
  it('an opening starts over, also while open, and asks for a scan each time', () => {
    const busy = run([
      { type: 'open' },
      { type: 'scanFinished', devices: [device], subnets: ['192.168.1.0/24'] },
      { type: 'pick', device },
      typed('username', 'admin'),
      typed('password', 'pw'),
      typed('otpCode', '123'),
      { type: 'codeNeeded' },
      { type: 'status', status: 'error', message: 'Failed' },
    ]);
    const reopened = addServerReducer(busy, { type: 'open' });
    expect(reopened).toMatchObject({
      open: true,
      step: 'discover',
      picked: null,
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
    });
    expect(reopened.opening).toBe(busy.opening + 1);
  });

  it('picking takes the device address; entering manually clears it', () => {
    const picked = run([{ type: 'open' }, typed('address', 'typed'), { type: 'pick', device }]);
    expect(picked).toMatchObject({ step: 'credentials', picked: device, address: device.address });
    expect(addServerReducer(picked, { type: 'manual' })).toMatchObject({ step: 'credentials', picked: null, address: '' });
  });

  it.each([
    ['error', 'Fill all fields', 'idle', ''],
    ['success', '✓ DS920+ verified', 'idle', ''],
    ['testing', 'Testing...', 'testing', 'Testing...'],
    ['connecting', 'Connecting...', 'connecting', 'Connecting...'],
  ] as const)('typing after a %s line leaves status %s', (status, message, expectedStatus, expectedMessage) => {
    const state = run([{ type: 'open' }, { type: 'manual' }, { type: 'status', status, message }, typed('username', 'a')]);
    expect(state).toMatchObject({ status: expectedStatus, message: expectedMessage, username: 'a' });
  });

  it('back keeps the list and the typed fields but hides the code field', () => {
    const state = run([
      { type: 'open' },
      { type: 'scanFinished', devices: [device], subnets: [] },
      { type: 'manual' },
      typed('address', 'nas.local'),
      typed('username', 'admin'),
      { type: 'codeNeeded' },
      { type: 'status', status: 'error', message: 'Failed' },
      { type: 'back' },
    ]);
    expect(state).toMatchObject({
      step: 'discover',
      status: 'idle',
      message: '',
      codeNeeded: false,
      devices: [device],
      address: 'nas.local',
      username: 'admin',
    });
  });

  it('a scan empties the list and the error first; a failure keeps the subnets of the last good scan', () => {
    const scanned = run([{ type: 'open' }, { type: 'scanFinished', devices: [device], subnets: ['10.0.0.0/24'] }]);
    expect(addServerReducer(scanned, { type: 'scanStarted' })).toMatchObject({ scanning: true, devices: [], scanError: '' });
    expect(run([{ type: 'scanStarted' }, { type: 'scanFailed', error: 'No network' }], scanned)).toMatchObject({
      scanning: false,
      scanError: 'No network',
      subnets: ['10.0.0.0/24'],
    });
  });

  it('closing keeps the state for the next opening to reset', () => {
    const state = run([{ type: 'open' }, { type: 'manual' }, typed('address', 'x'), { type: 'close' }]);
    expect(state).toMatchObject({ open: false, step: 'credentials', address: 'x' });
    expect(run([{ type: 'status', status: 'success', message: 'Connected!' }, { type: 'closedAfterSuccess' }], state)).toMatchObject({
      open: false,
      status: 'idle',
      message: 'Connected!',
    });
  });
});

describe('Add Server shortcut', () => {
  const key = (code: string, modifiers: Partial<Record<'ctrlKey' | 'metaKey' | 'shiftKey' | 'altKey', boolean>> = {}) => ({
    code,
    ctrlKey: false,
    metaKey: false,
    shiftKey: false,
    altKey: false,
    ...modifiers,
  });
  it.each([
    [key('KeyN', { ctrlKey: true }), true],
    [key('KeyN', { metaKey: true }), true],
    [key('KeyN', { ctrlKey: true, altKey: true }), true],
    [key('KeyN', { ctrlKey: true, shiftKey: true }), false],
    [key('KeyN'), false],
    [key('KeyM', { ctrlKey: true }), false],
  ])('%o → %s', (event, expected) => {
    expect(isAddServerShortcut(event)).toBe(expected);
  });
});
