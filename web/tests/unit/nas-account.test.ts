import { createElement } from 'react';
import { renderToStaticMarkup } from 'react-dom/server';
import { describe, expect, it } from 'vitest';
import type { NasConnection } from '../../src/stores/connectionStore';
import { accountCards } from '../../src/views/NasAccount/accountCards';
import { NasAccountScreen } from '../../src/views/NasAccount/NasAccount';

function device(fields: Partial<NasConnection> = {}): NasConnection {
  return {
    id: 'nas-1',
    name: 'Vault',
    host: '127.0.0.1',
    port: 5001,
    protocol: 'https',
    username: 'admin',
    password: 'pw',
    model: 'DS920+',
    dsm_version: 'DSM 7.2.2-72806',
    serial: '2030ABC',
    status: 'online',
    is_admin: true,
    updatedAt: '',
    ...fields,
  };
}

function rowsOf(nas: NasConnection, saved = 3): Record<string, [string, string]> {
  const rows: Record<string, [string, string]> = {};
  for (const card of accountCards(nas, saved)) for (const row of card.rows) rows[row.label] = [row.value, row.className];
  return rows;
}

describe('account cards', () => {
  it('lays out four titled cards with their rows in order', () => {
    expect(accountCards(device(), 2).map((card) => [card.title, card.icon, card.rows.map((row) => row.label)])).toEqual([
      ['Connection', 'wifi', ['Status', 'Host', 'Protocol', 'Certificate', 'Device Name']],
      ['User', 'user', ['Username', 'Role', 'App Mode']],
      ['Device', 'server', ['Model', 'DSM Version', 'Serial']],
      ['Overview', 'hard-drive', ['Total NAS Devices', 'App Version', 'Platform']],
    ]);
  });

  it('shows a signed-in administrator as stored', () => {
    expect(rowsOf(device(), 3)).toEqual({
      Status: ['● Online', 'nas-acc-badge online'],
      Host: ['127.0.0.1:5001', 'nas-acc-value nas-acc-value--mono'],
      Protocol: ['HTTPS', 'nas-acc-value'],
      Certificate: ['Not pinned yet', 'nas-acc-value nas-acc-value--mono'],
      'Device Name': ['Vault', 'nas-acc-value'],
      Username: ['admin', 'nas-acc-value nas-acc-value--accent'],
      Role: ['🛡 Admin', 'nas-acc-badge admin'],
      'App Mode': ['Local desktop', 'nas-acc-value'],
      Model: ['DS920+', 'nas-acc-value'],
      'DSM Version': ['DSM 7.2.2-72806', 'nas-acc-value'],
      Serial: ['2030ABC', 'nas-acc-value nas-acc-value--mono'],
      'Total NAS Devices': ['3', 'nas-acc-value'],
      'App Version': ['v2.1.0', 'nas-acc-value nas-acc-value--accent'],
      Platform: ['Linux', 'nas-acc-value'],
    });
  });

  it.each([
    ['offline', { status: 'offline' }, 'Status', ['○ Offline', 'nas-acc-badge offline']],
    ['connecting is not online', { status: 'connecting' }, 'Status', ['○ Offline', 'nas-acc-badge offline']],
    ['a plain user', { is_admin: false }, 'Role', ['👤 User', 'nas-acc-badge user']],
    ['plain HTTP', { protocol: 'http' }, 'Protocol', ['HTTP', 'nas-acc-value']],
    ['an empty protocol', { protocol: '' }, 'Protocol', ['HTTPS', 'nas-acc-value']],
    ['a pinned certificate', { certificate_sha256: 'AB:CD:EF' }, 'Certificate', ['AB:CD:EF', 'nas-acc-value nas-acc-value--mono']],
    [
      'plain HTTP has no certificate',
      { protocol: 'http', certificate_sha256: 'AB:CD' },
      'Certificate',
      ['None: plain HTTP', 'nas-acc-value nas-acc-value--mono'],
    ],
    ['a missing model', { model: null }, 'Model', ['—', 'nas-acc-value']],
    ['an empty model', { model: '' }, 'Model', ['—', 'nas-acc-value']],
    ['a missing DSM version', { dsm_version: null }, 'DSM Version', ['—', 'nas-acc-value']],
    ['a missing serial', { serial: null }, 'Serial', ['—', 'nas-acc-value nas-acc-value--mono']],
    ['an IPv6 host', { host: '::1', port: 5000 }, 'Host', ['::1:5000', 'nas-acc-value nas-acc-value--mono']],
  ] as const)('%s', (_, fields, label, expected) => {
    expect(rowsOf(device(fields as Partial<NasConnection>))[label]).toEqual(expected);
  });

  it('counts the saved devices, none included', () => {
    expect(rowsOf(device(), 0)['Total NAS Devices'][0]).toBe('0');
  });
});

describe('account screen', () => {
  it('without an active NAS says so instead of showing cards', () => {
    const html = renderToStaticMarkup(createElement(NasAccountScreen, { activeNas: null, savedConnections: 2 }));
    expect(html).toContain('class="nas-account__empty"');
    expect(html).toContain('No NAS Connected');
    expect(html).toContain('Connect to a NAS device to view account details.');
    expect(html).toContain('stroke-width="1"');
    expect(html).not.toContain('nas-acc-card');
  });

  it('with an active NAS shows the header and the four cards with their leading-blank titles', () => {
    const html = renderToStaticMarkup(createElement(NasAccountScreen, { activeNas: device(), savedConnections: 1 }));
    expect(html).toContain('NAS Account');
    expect(html.match(/class="nas-acc-card"/g)).toHaveLength(4);
    expect(html).toMatch(/<\/svg> Connection<\/div>/);
    expect(html).not.toContain('nas-account__empty');
  });
});
