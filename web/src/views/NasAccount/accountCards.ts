// What the NAS Account cards show of the active device, as plain data so
// that the rules (fallbacks, badges, upper-casing) can be checked on their own.

import type { NasConnection } from '../../stores/connectionStore';
import { VERSION_LABEL } from '../../lib/version';

export const PLATFORM_TEXT = 'Linux';
const MISSING = '—';

export type CardIcon = 'wifi' | 'user' | 'server' | 'hard-drive';

export interface AccountRow {
  label: string;
  value: string;
  /** The value element's class: a `nas-acc-value…` text or a `nas-acc-badge …` badge. */
  className: string;
}

export interface AccountCard {
  title: string;
  icon: CardIcon;
  rows: AccountRow[];
}

type AccountFields = Pick<NasConnection, 'status' | 'host' | 'port' | 'protocol' | 'name' | 'username' | 'is_admin' | 'model' | 'dsm_version' | 'serial'> &
  Partial<Pick<NasConnection, 'certificate_sha256'>>;

/** The certificate the device is held to: its fingerprint, or why there is none. */
function certificateText(nas: AccountFields): string {
  if (text(nas.protocol) === 'http') return 'None: plain HTTP';
  return text(nas.certificate_sha256) || 'Not pinned yet';
}

function text(value: unknown): string {
  return value === undefined || value === null ? '' : String(value);
}

function orMissing(value: unknown): string {
  return text(value) || MISSING;
}

const plain = (label: string, value: string, modifier?: 'mono' | 'accent'): AccountRow => ({
  label,
  value,
  className: modifier ? `nas-acc-value nas-acc-value--${modifier}` : 'nas-acc-value',
});

const badge = (label: string, value: string, kind: string): AccountRow => ({
  label,
  value,
  className: `nas-acc-badge ${kind}`,
});

export function accountCards(nas: AccountFields, savedConnections: number): AccountCard[] {
  const online = nas.status === 'online';
  return [
    {
      title: 'Connection',
      icon: 'wifi',
      rows: [
        online ? badge('Status', '● Online', 'online') : badge('Status', '○ Offline', 'offline'),
        plain('Host', `${text(nas.host)}:${text(nas.port)}`, 'mono'),
        plain('Protocol', text(nas.protocol).toUpperCase() || 'HTTPS'),
        plain('Certificate', certificateText(nas), 'mono'),
        plain('Device Name', text(nas.name)),
      ],
    },
    {
      title: 'User',
      icon: 'user',
      rows: [
        plain('Username', text(nas.username), 'accent'),
        nas.is_admin ? badge('Role', '🛡 Admin', 'admin') : badge('Role', '👤 User', 'user'),
        plain('App Mode', 'Local desktop'),
      ],
    },
    {
      title: 'Device',
      icon: 'server',
      rows: [plain('Model', orMissing(nas.model)), plain('DSM Version', orMissing(nas.dsm_version)), plain('Serial', orMissing(nas.serial), 'mono')],
    },
    {
      title: 'Overview',
      icon: 'hard-drive',
      rows: [plain('Total NAS Devices', String(savedConnections)), plain('App Version', VERSION_LABEL, 'accent'), plain('Platform', PLATFORM_TEXT)],
    },
  ];
}
