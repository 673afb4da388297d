import { describe, expect, it } from 'vitest';
import {
  certificateChange,
  nameForNewConnection,
  newConnection,
  newConnectionId,
  parseStoredList,
  pinnedCertificateFor,
  signedInEntry,
  storedListText,
  type LoginResponse,
  type NasConnection,
} from '../../src/stores/connectionStore';

function reply(fields: Partial<LoginResponse> = {}): LoginResponse {
  return {
    success: true,
    error: null,
    error_code: null,
    host: '10.0.0.5',
    port: 5001,
    use_https: true,
    model: 'DS923+',
    dsm_version: 'DSM 7.2',
    serial: 'S1',
    hostname: 'vault',
    is_admin: true,
    did: null,
    certificate_sha256: null,
    ...fields,
  };
}

function entry(fields: Partial<NasConnection> = {}): NasConnection {
  return {
    id: 'nas-1',
    name: 'Vault',
    host: '10.0.0.5',
    port: 5001,
    protocol: 'https',
    username: 'admin',
    password: 'pw',
    model: 'DS920+',
    dsm_version: 'DSM 7.1',
    serial: 'S0',
    status: 'offline',
    is_admin: false,
    updatedAt: 'then',
    ...fields,
  };
}

describe('stored list', () => {
  it('loads every entry offline, without a session id, keeping other members', () => {
    const text = JSON.stringify([{ ...entry({ status: 'online' }), sid: 'SESSION', extra: { kept: 1 } }, entry({ id: 'nas-2', status: 'connecting' })]);
    const list = parseStoredList(text);
    expect(list.map((item) => item.status)).toEqual(['offline', 'offline']);
    expect(list[0]).not.toHaveProperty('sid');
    expect(list[0]).toHaveProperty('extra', { kept: 1 });
  });

  it.each([['{}'], ['"text"'], ['null'], ['not json']])('refuses %s', (text) => {
    expect(() => parseStoredList(text)).toThrow();
  });

  it('saves compact JSON without session ids or a missing device token', () => {
    const text = storedListText([{ ...entry(), sid: 'SESSION' } as NasConnection, entry({ id: 'nas-2', device_id: 'TOKEN' })]);
    expect(text).not.toContain('SESSION');
    const saved = JSON.parse(text);
    expect(JSON.stringify(saved)).toBe(text);
    expect(saved[0]).not.toHaveProperty('device_id');
    expect(saved[1].device_id).toBe('TOKEN');
  });
});

describe('signed-in entry', () => {
  it.each([
    ['device fields replace the known ones', reply({ did: 'NEW' }), { model: 'DS923+', dsm_version: 'DSM 7.2', device_id: 'NEW', is_admin: true }],
    [
      'empty fields keep the known ones',
      reply({ model: '', dsm_version: null, did: null, is_admin: false }),
      { model: 'DS920+', dsm_version: 'DSM 7.1', device_id: 'OLD', is_admin: false },
    ],
  ])('%s', (_name, answer, expected) => {
    const updated = signedInEntry(entry({ device_id: 'OLD' }), answer);
    expect(updated).toMatchObject({ ...expected, status: 'online', serial: 'S0', name: 'Vault', updatedAt: 'then' });
  });
});

describe('new entry', () => {
  it.each([
    [reply(), '10.0.0.5', 'vault'],
    [reply({ hostname: null }), '10.0.0.5', 'DS923+'],
    [reply({ hostname: '', model: '' }), 'nas.local:5001', 'nas'],
    [reply({ hostname: null, model: null }), 'https://10.0.0.5:5001', 'https://10'],
    [reply({ hostname: null, model: null }), '.hidden', '.hidden'],
  ])('%# name from %o and %s', (answer, address, expected) => {
    expect(nameForNewConnection(answer, address)).toBe(expected);
  });

  it('takes the endpoint from the reply and the trimmed user name', () => {
    const created = newConnection('nas-5', reply({ host: '127.0.0.9', port: 5000, use_https: false, did: 'TOKEN' }), {
      address: 'myqcid',
      username: '  admin ',
      password: ' pw ',
    });
    expect(created).toMatchObject({
      id: 'nas-5',
      host: '127.0.0.9',
      port: 5000,
      protocol: 'http',
      username: 'admin',
      password: ' pw ',
      device_id: 'TOKEN',
      serial: 'S1',
      status: 'online',
      is_admin: true,
    });
    expect(created.updatedAt).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    expect(newConnection('nas-6', reply(), { address: 'a', username: 'u', password: 'p' })).not.toHaveProperty('device_id');
  });

  it('never reuses an id within the same millisecond', () => {
    expect(newConnectionId([], 1700)).toBe('nas-1700');
    expect(newConnectionId([entry({ id: 'nas-1700' }), entry({ id: 'nas-1701' })], 1700)).toBe('nas-1702');
  });
});

describe('certificate pin', () => {
  const OLD = 'AA:11';
  const NEW = 'BB:22';

  it.each([
    ['a device saved by an earlier version is pinned at its next sign-in', undefined, NEW, NEW],
    ['a pinned device that answers with its pin keeps it', OLD, OLD, OLD],
    ['a sign-in over plain HTTP leaves the pin as it was', OLD, null, OLD],
    ['a certificate that verified for the name replaces the pin', OLD, NEW, NEW],
  ])('%s', (_name, pinned, presented, kept) => {
    const updated = signedInEntry(entry({ certificate_sha256: pinned }), reply({ certificate_sha256: presented }));
    expect(updated.certificate_sha256).toBe(kept);
  });

  it('pins a new device on its first sign-in and sends the pin with every later one', () => {
    const added = newConnection('nas-9', reply({ certificate_sha256: NEW }), { address: '10.0.0.5', username: 'admin', password: 'pw' });
    expect(added.certificate_sha256).toBe(NEW);
    expect(storedListText([added])).toContain(`"certificate_sha256":"${NEW}"`);
    expect(newConnection('nas-9', reply(), { address: 'x', username: 'a', password: 'p' })).not.toHaveProperty('certificate_sha256');
  });

  it.each([
    ['another certificate on a refusal', OLD, { success: false, certificate_sha256: NEW }, { pinned: OLD, presented: NEW }],
    ['no pin yet', undefined, { success: false, certificate_sha256: NEW }, null],
    ['the pinned certificate', OLD, { success: false, certificate_sha256: OLD }, null],
    ['a refusal without a certificate', OLD, { success: false }, null],
    ['a success', OLD, { success: true, certificate_sha256: NEW }, null],
  ])('a changed certificate: %s', (_name, pinned, fields, change) => {
    expect(certificateChange(entry({ certificate_sha256: pinned }), reply(fields))).toEqual(change);
  });

  it.each([
    ['https://10.0.0.5:5001', OLD],
    ['10.0.0.5:5001', OLD],
    [' 10.0.0.5/ ', OLD],
    ['HTTPS://10.0.0.5', OLD],
    ['10.0.0.5:5443', null],
    ['http://10.0.0.5:5001', null],
    ['10.0.0.50', null],
  ])('Add Server holds %s to the saved pin: %s', (address, pin) => {
    const saved = [entry({ certificate_sha256: OLD }), entry({ id: 'nas-2', host: 'office', protocol: 'http', port: 5000 })];
    expect(pinnedCertificateFor(saved, address)).toBe(pin);
  });
});
