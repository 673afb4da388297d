// What the shell says of the security of a device's session, from what the
// saved entry knows: plain HTTP is not encrypted; HTTPS is trusted once the
// device's certificate is pinned (pinned at the first sign-in, or replaced by
// one that verifies for the device's name); an HTTPS device without a pin has
// not been checked yet.

export type SessionSecurity = 'pinned' | 'unverified' | 'plain';

interface SecurityFields {
  protocol: string;
  certificate_sha256?: string;
}

export function sessionSecurity(entry: SecurityFields): SessionSecurity {
  if (entry.protocol === 'http') return 'plain';
  return typeof entry.certificate_sha256 === 'string' && entry.certificate_sha256 !== '' ? 'pinned' : 'unverified';
}

/** The footer's words for the device the views work on. */
export const FOOTER_SECURITY_TEXT: Record<SessionSecurity | 'none', string> = {
  pinned: 'HTTPS · certificate pinned',
  unverified: 'HTTPS · certificate not verified',
  plain: 'Plain HTTP · not encrypted',
  none: 'No server session',
};

/** The start screen's label, for all saved devices together: the weakest one decides. */
export function accessLabel(connections: SecurityFields[]): string {
  const kinds = new Set(connections.map(sessionSecurity));
  if (kinds.has('plain')) return 'PLAIN HTTP IN USE';
  if (kinds.has('unverified')) return 'HTTPS · NOT ALL VERIFIED';
  return connections.length === 0 ? 'HTTPS · PINNED ON FIRST USE' : 'HTTPS · PINNED CERTIFICATES';
}
