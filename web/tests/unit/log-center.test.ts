import { describe, expect, it } from 'vitest';
import {
  avatarLetter,
  connectionDetail,
  countLevels,
  CONNECTION_LIST_KEYS,
  debugText,
  formatEpochSeconds,
  levelBadge,
  LOG_LIST_KEYS,
  readConnection,
  readEntryList,
  readLogEntry,
} from '../../src/views/LogCenter/logEntries';

const EPOCH = 1_765_800_000;

describe('log entry fields', () => {
  it.each([
    [
      'the usual DSM keys',
      { level: 'warn', time: '2026/12/15 08:30:12', who: 'admin', descr: 'Low space' },
      { level: 'warn', time: '2026/12/15 08:30:12', user: 'admin', event: 'Low space' },
    ],
    [
      'file-transfer keys',
      { time: '2021/04/14 21:34:56', username: 'admin', descr: '/a.mp4' },
      { level: 'info', time: '2021/04/14 21:34:56', user: 'admin', event: '/a.mp4' },
    ],
    [
      'earlier keys win over later ones',
      { level: 'err', severity: 'info', user: 'u', who: 'w', descr: 'd', msg: 'm' },
      { level: 'err', time: '', user: 'u', event: 'd' },
    ],
    [
      'blank values fall through to the next key',
      { level: '', log_level: 0, severity: 'CRIT', time: '', timestamp: null, date: '2026-12-15', user: false, username: 'bob', descr: '', msg: 'hello' },
      { level: 'crit', time: '2026-12-15', user: 'bob', event: 'hello' },
    ],
    ['the last event keys', { event: 'e' }, { level: 'info', time: '', user: '', event: 'e' }],
    ['the very last event key', { desc: 'x', message: '' }, { level: 'info', time: '', user: '', event: 'x' }],
    ['numbers are shown as text', { level: 3, timestamp: 42, who: 7, message: 9 }, { level: '3', time: '42', user: '7', event: '9' }],
    ['nothing at all', {}, { level: 'info', time: '', user: '', event: '' }],
    ['not an object', 'garbage', { level: 'info', time: '', user: '', event: '' }],
    ['null', null, { level: 'info', time: '', user: '', event: '' }],
  ])('%s', (_, entry, expected) => {
    expect(readLogEntry(entry)).toEqual(expected);
  });

  it.each([
    ['time_epoch', { time_epoch: EPOCH }, formatEpochSeconds(EPOCH)],
    ['ut when time_epoch is blank', { time_epoch: 0, ut: EPOCH + 60 }, formatEpochSeconds(EPOCH + 60)],
    ['a text time wins over the epoch', { date: 'today', time_epoch: EPOCH }, 'today'],
    ['time_epoch 0 alone gives no time', { time_epoch: 0 }, ''],
  ])('time from %s', (_, entry, expected) => {
    expect(readLogEntry(entry).time).toBe(expected);
  });

  it('shows epoch seconds as the local date and time', () => {
    expect(formatEpochSeconds(EPOCH)).toBe(new Date(EPOCH * 1000).toLocaleString());
    expect(formatEpochSeconds(String(EPOCH))).toBe(new Date(EPOCH * 1000).toLocaleString());
    for (const odd of [0, '0', 'soon', Number.NaN, 1e20, null, undefined, {}]) expect(formatEpochSeconds(odd)).toBe('');
  });
});

describe('level badges', () => {
  it.each([
    ['warn', 'warn', 'log-badge--warn', 'Warning'],
    ['warning', 'warn', 'log-badge--warn', 'Warning'],
    ['err', 'error', 'log-badge--error', 'Error'],
    ['error', 'error', 'log-badge--error', 'Error'],
    ['crit', 'error', 'log-badge--error', 'Critical'],
    ['critical', 'error', 'log-badge--error', 'Critical'],
    ['crit-err', 'error', 'log-badge--error', 'Error'],
    ['warn-err', 'warn', 'log-badge--warn', 'Warning'],
    ['info', 'info', 'log-badge--info', 'Info'],
    ['notice', 'info', 'log-badge--info', 'Info'],
    ['', 'info', 'log-badge--info', 'Info'],
  ])('"%s"', (level, kind, badgeClass, label) => {
    expect(levelBadge(level)).toEqual({ kind, badgeClass, label });
  });

  it('reads levels case-blind through the entry, and counts every entry once', () => {
    const entries = [{ level: 'CRITICAL' }, { level: 'Warning' }, { log_level: 'WARN' }, { severity: 'Err' }, {}, { level: 'info' }, 'odd'];
    expect(entries.map((entry) => levelBadge(readLogEntry(entry).level).label)).toEqual(['Critical', 'Warning', 'Warning', 'Error', 'Info', 'Info', 'Info']);
    expect(countLevels(entries)).toEqual({ info: 3, warn: 2, error: 2 });
    expect(countLevels([])).toEqual({ info: 0, warn: 0, error: 0 });
  });
});

describe('connection entries', () => {
  it.each([
    [
      'the DSM keys',
      { who: 'jinx', from: '10.0.0.9', time: '2023/09/11 17:26:13', type: 'HTTP/HTTPS' },
      { user: 'jinx', origin: '10.0.0.9', time: '2023/09/11 17:26:13', type: 'HTTP/HTTPS' },
      '🌐 10.0.0.9 · HTTP/HTTPS',
      'J',
    ],
    ['the other keys', { user: 'ann', ip: '::1', timestamp: 1700000000 }, { user: 'ann', origin: '::1', time: '1700000000', type: '' }, '🌐 ::1', 'A'],
    [
      'the last keys',
      { who: '', user: null, username: 'zoë', from: '', ip: '', ipaddr: 'fe80::1', type: 'SMB' },
      { user: 'zoë', origin: 'fe80::1', time: '', type: 'SMB' },
      '🌐 fe80::1 · SMB',
      'Z',
    ],
    ['only a type', { type: 'AFP' }, { user: 'Unknown', origin: '', time: '', type: 'AFP' }, ' · AFP', 'U'],
    ['nothing', {}, { user: 'Unknown', origin: '', time: '', type: '' }, '', 'U'],
  ])('%s', (_, entry, expected, detail, avatar) => {
    const connection = readConnection(entry);
    expect(connection).toEqual(expected);
    expect(connectionDetail(connection)).toBe(detail);
    expect(avatarLetter(connection.user)).toBe(avatar);
  });

  it('takes the first character of the user, not half of one', () => {
    expect(avatarLetter('😀smile')).toBe('😀');
    expect(avatarLetter('élan')).toBe('É');
    expect(avatarLetter('')).toBe('');
  });
});

describe('reply lists', () => {
  const items = [{ descr: 'a' }, { descr: 'b' }];
  it.each([
    ['items with the device total', { success: true, data: { items, total: 250 } }, LOG_LIST_KEYS, { entries: items, total: 250 }],
    ['no total: the entries found', { success: true, data: { logs: items } }, LOG_LIST_KEYS, { entries: items, total: 2 }],
    ['a total of 0 next to entries: the entries found', { success: true, data: { items, total: 0 } }, LOG_LIST_KEYS, { entries: items, total: 2 }],
    ['a total as text', { success: true, data: { items, total: '12' } }, LOG_LIST_KEYS, { entries: items, total: 12 }],
    ['a total that is no number', { success: true, data: { items, total: { n: 1 } } }, LOG_LIST_KEYS, { entries: items, total: 2 }],
    ['result, then data', { success: true, data: { result: items, data: [{}] } }, LOG_LIST_KEYS, { entries: items, total: 2 }],
    ['data.data last', { success: true, data: { data: items } }, LOG_LIST_KEYS, { entries: items, total: 2 }],
    [
      'the first present key wins even when it is not a list',
      { success: true, data: { items: { a: 1 }, logs: items } },
      LOG_LIST_KEYS,
      { entries: [], total: 0 },
    ],
    ['null keys are skipped', { success: true, data: { items: null, logs: items } }, LOG_LIST_KEYS, { entries: items, total: 2 }],
    ['no list at all', { success: true, data: { total: 7 } }, LOG_LIST_KEYS, { entries: [], total: 7 }],
    ['empty', { success: true, data: { items: [], total: 0 } }, LOG_LIST_KEYS, { entries: [], total: 0 }],
    ['connections read items', { success: true, data: { items, total: 4 } }, CONNECTION_LIST_KEYS, { entries: items, total: 4 }],
    ['connections never read logs', { success: true, data: { logs: items } }, CONNECTION_LIST_KEYS, { entries: [], total: 0 }],
  ])('%s', (_, reply, keys, expected) => {
    expect(readEntryList(reply, keys)).toEqual(expected);
  });

  it.each([
    ['a refusal', { success: false, error: { code: 105 } }],
    ['success without data', { success: true }],
    ['data without success', { data: { items } }],
    ['null', null],
    ['a text', 'Not connected'],
    ['a list', [items]],
  ])('%s keeps what was there (null)', (_, reply) => {
    expect(readEntryList(reply, LOG_LIST_KEYS)).toBeNull();
  });
});

describe('debug text', () => {
  it.each([
    [undefined, 'null'],
    [null, 'null'],
    [{ success: false, error: { code: 105 } }, '{\n  "success": false,\n  "error": {\n    "code": 105\n  }\n}'],
    ['text', '"text"'],
  ])('%j', (reply, expected) => {
    expect(debugText(reply)).toBe(expected);
  });
});
