import { describe, expect, it } from 'vitest';
import {
  accountQuotaBar,
  accountQuotaText,
  accountQuotasFrom,
  administratorSet,
  appActionToSend,
  appState,
  createFailureMessage,
  editorMb,
  filterUsers,
  folderPermToSend,
  folderState,
  formatPasswordDate,
  formatQuotaSize,
  getAvatarColor,
  getInitials,
  isDisabled,
  profileFrom,
  quotaMbFromField,
  quotaRows,
  userCounters,
  type Rule,
} from '../../src/views/UsersGroups/usersValues';

describe('users', () => {
  const users = [
    { name: 'admin', description: 'System default user', expired: 'now' },
    { name: 'alice', email: 'alice@example.test', expired: 'normal' },
    { name: 'bob', description: 'Bob the builder', expired: 'true' },
    { name: 'carol' },
  ];

  it('count every user and find them by name, e-mail or description in any case', () => {
    expect(userCounters(users)).toEqual({ total: 4, active: 2, disabled: 2 });
    expect(filterUsers(users, 'ADM').map((u) => u.name)).toEqual(['admin']);
    expect(filterUsers(users, 'example').map((u) => u.name)).toEqual(['alice']);
    expect(filterUsers(users, 'builder').map((u) => u.name)).toEqual(['bob']);
    expect(filterUsers(users, 'nobody')).toEqual([]);
  });

  it.each<[unknown, boolean]>([
    ['true', true],
    ['now', true],
    ['normal', false],
    ['false', false],
    [true, false],
    [undefined, false],
  ])('expired %j disables: %s', (expired, disabled) => expect(isDisabled({ expired })).toBe(disabled));

  it('administrators: the two built-in names, the own name in admin mode and the group members', () => {
    expect([...administratorSet('me', true, { success: true, data: { users: [{ name: 'x' }, { name: '' }] } })].sort()).toEqual(['admin', 'me', 'root', 'x']);
    expect([...administratorSet('me', false, { data: { members: ['y', 7] } })].sort()).toEqual(['admin', 'root', 'y']);
    expect([...administratorSet('', true)].sort()).toEqual(['admin', 'root']);
  });

  it('profile from the first listed user, else the data, with defaults', () => {
    expect(profileFrom({ data: { users: [{ name: 'a', uid: 0 }] } }, 'a')).toEqual({ name: 'a', uid: 0, groups: [] });
    expect(profileFrom({ data: { email: 'e' } }, 'sel')).toEqual({ name: 'sel', email: 'e', groups: [] });
    expect(profileFrom(undefined, 'sel')).toEqual({ name: 'sel', groups: [] });
  });
});

describe('avatars', () => {
  it.each<[string, string]>([
    ['admin', '#60a5fa'],
    ['root', '#a78bfa'],
    ['administrator', '#a78bfa'],
  ])('%s is %s', (name, colour) => expect(getAvatarColor(name)).toBe(colour));

  it.each<[string, string]>([
    ['admin', 'AD'],
    ['john.smith', 'JS'],
    ['a', 'A'],
    ['_x', '_X'],
    ['mary-jane watson', 'MJ'],
  ])('%s gives %s', (name, initials) => expect(getInitials(name)).toBe(initials));
});

describe('quotas', () => {
  it.each<[number, string]>([
    [0, '0 B'],
    [-3, '0 B'],
    [1023, '1023 B'],
    [1536, '2 KB'],
    [1_048_576, '1.00 MB'],
    [1.5 * 1024 ** 3, '1.50 GB'],
    [3 * 1024 ** 5, '3072.00 TB'],
  ])('%d bytes read %s', (value, text) => expect(formatQuotaSize(value)).toBe(text));

  it('account quota entries from shares, volumes or the data list', () => {
    expect(accountQuotasFrom({ data: { shares: [{ share: 's' }] } })).toEqual([{ share: 's' }]);
    expect(accountQuotasFrom({ data: { volumes: [{ volume: 'v' }] } })).toEqual([{ volume: 'v' }]);
    expect(accountQuotasFrom({ data: [{ volume: 'w' }] })).toEqual([{ volume: 'w' }]);
    expect(accountQuotasFrom({ data: { user_quota: [] } })).toEqual([]);
    expect(accountQuotaBar({ share_used: 50, share_quota: 100 })).toBe(50);
    expect(accountQuotaBar({ user_used: 300, user_quota: 100 })).toBe(100);
    expect(accountQuotaBar({})).toBe(0);
    expect(accountQuotaText({ user_used: 1536, user_quota: 0 })).toBe('2 KB / No Limit');
  });

  it('volumes come from the shared folders in first-seen order, else from the quota entries', () => {
    const quotas = [
      { volume: '/volume2', used_size: 10, quota_value: 100 },
      { share_name: '/volume9', used_size: 1 },
      { volume: '/volume2', used_size: 20, quota_value: 200 },
    ];
    expect(quotaRows(quotas, [{ vol_path: '/volume1' }, { vol_path: '' }, { vol_path: '/volume2' }, { vol_path: '/volume1' }])).toEqual([
      { volume: '/volume1', used: 0, limit: 0 },
      { volume: '/volume2', used: 20, limit: 200 },
    ]);
    expect(quotaRows(quotas, []).map((row) => row.volume)).toEqual(['/volume2', '/volume9']);
  });

  it.each<[number, string]>([
    [0, '0'],
    [1.5 * 1024 ** 3, '1536'],
    [1_572_864, '2'],
    [1_048_575, '1'],
  ])('editor opens limit %d with %s', (limit, text) => expect(editorMb(limit)).toBe(text));

  it.each<[string, number]>([
    ['', 0],
    ['  ', 0],
    ['1536', 1536],
    ['12.9', 12],
    ['-4', -4],
  ])('field %j sends %d', (text, mb) => expect(quotaMbFromField(text)).toBe(mb));
});

describe('permissions', () => {
  it.each<[object, string]>([
    [{ is_deny: true, is_writable: true }, 'deny'],
    [{ is_writable: true, is_readonly: true }, 'rw'],
    [{ is_readonly: true }, 'ro'],
    [{ is_writable: 'true' }, 'none'],
    [{}, 'none'],
  ])('folder %j is %s', (entry, state) => expect(folderState({ name: 'f', ...entry })).toBe(state));

  it('the button of the current state takes the permission away', () => {
    expect(folderPermToSend('deny', 'rw')).toBe('rw');
    expect(folderPermToSend('rw', 'rw')).toBe('none');
    expect(folderPermToSend('none', 'deny')).toBe('deny');
  });

  it.each<[Rule[] | undefined, string]>([
    [[{ entity_type: 'user', entity_name: 'me', deny_ip: ['all'], allow_ip: ['all'] }], 'deny'],
    [[{ entity_type: 'user', entity_name: 'me', allow_ip: ['all'] }], 'allow'],
    [[{ entity_type: 'user', entity_name: 'me' }, { entity_type: 'everyone' }], 'none'],
    [[{ entity_type: 'everyone', allow_ip: ['all'] }], 'group'],
    [[{ entity_type: 'group', entity_name: 'me', allow_ip: ['all'] }], 'none'],
    [undefined, 'none'],
  ])('rules %j give %s', (rules, state) => expect(appState(rules, 'me')).toBe(state));

  it('allow and deny send their own action unless already in that state', () => {
    expect(appActionToSend('group', 'allow')).toBe('allow');
    expect(appActionToSend('allow', 'allow')).toBe('remove');
    expect(appActionToSend('deny', 'deny')).toBe('remove');
  });
});

describe('dialog texts', () => {
  it.each<[unknown, string]>([
    [{ success: false, error: { code: 3100 } }, 'User already exists.'],
    [{ success: false, error: { code: 3121 } }, 'Password does not meet complexity requirements (min 8 chars, mixed case + number + special).'],
    [{ success: false, error: { code: 400 } }, '{"code":400}'],
    [{ success: false }, 'Unknown'],
  ])('create refusal %j', (reply, text) => expect(createFailureMessage(reply)).toBe(text));

  it('password dates: day/month/year, N/A for nothing', () => {
    expect(formatPasswordDate(0)).toBe('N/A');
    expect(formatPasswordDate(undefined)).toBe('N/A');
    // Devices count days since 1970-01-01.
    expect(formatPasswordDate(19_475)).toBe('28/04/2023');
    expect(formatPasswordDate(20_106)).toBe('18/01/2025');
    expect(formatPasswordDate(1)).toBe('02/01/1970');
  });
});
