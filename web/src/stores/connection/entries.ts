// Pure rules for one saved device: its address, what a sign-in changes, the
// entry and id of a new device, and the name the loading screen shows.
import type { LoginRequest, LoginResponse } from '../../commands/signin';
import type { CertificateChange, NasConnection, NasStatus, NewConnectionForm } from './types';

export function connectionAddress(entry: Pick<NasConnection, 'protocol' | 'host' | 'port'>): string {
  return `${entry.protocol}://${entry.host}:${entry.port}`;
}

function nonEmptyText(value: unknown): string | undefined {
  return typeof value === 'string' && value !== '' ? value : undefined;
}

/** An entry after a successful sign-in: what the device now reports replaces what was known. */
export function signedInEntry(entry: NasConnection, reply: LoginResponse): NasConnection {
  const updated: NasConnection = {
    ...entry,
    status: 'online',
    is_admin: reply.is_admin === true,
    model: nonEmptyText(reply.model) ?? entry.model,
    dsm_version: nonEmptyText(reply.dsm_version) ?? entry.dsm_version,
  };
  const token = nonEmptyText(reply.did) ?? entry.device_id;
  if (token !== undefined) updated.device_id = token;
  // The device let us in with this certificate: the pinned one, one that
  // verifies for its name, or, for a device saved by an earlier version, the
  // first one seen.
  const certificate = nonEmptyText(reply.certificate_sha256) ?? entry.certificate_sha256;
  if (certificate !== undefined) updated.certificate_sha256 = certificate;
  return updated;
}

/** A refused sign-in because the device presented another certificate than the pinned one. */
export function certificateChange(entry: NasConnection, reply: LoginResponse): CertificateChange | null {
  const presented = nonEmptyText(reply?.certificate_sha256);
  const pinned = nonEmptyText(entry.certificate_sha256);
  if (reply?.success || !presented || !pinned || presented === pinned) return null;
  return { pinned, presented };
}

/** The name of a new device: its host name, else its model, else the start of the typed address. */
export function nameForNewConnection(reply: LoginResponse, typedAddress: string): string {
  const hostname = nonEmptyText(reply.hostname);
  if (hostname) return hostname;
  const model = nonEmptyText(reply.model);
  if (model) return model;
  const head = typedAddress.split('.')[0] ?? '';
  return head !== '' ? head : typedAddress;
}

/** The entry that the Add Server dialog creates from a successful sign-in. */
export function newConnection(id: string, reply: LoginResponse, form: NewConnectionForm): NasConnection {
  const entry: NasConnection = {
    id,
    name: nameForNewConnection(reply, form.address),
    host: reply.host ?? '',
    port: reply.port ?? 0,
    protocol: reply.use_https ? 'https' : 'http',
    username: form.username.trim(),
    password: form.password,
    model: reply.model ?? null,
    dsm_version: reply.dsm_version ?? null,
    serial: reply.serial ?? null,
    status: 'online',
    is_admin: reply.is_admin === true,
    updatedAt: new Date().toISOString(),
  };
  const token = nonEmptyText(reply.did);
  if (token !== undefined) entry.device_id = token;
  const certificate = nonEmptyText(reply.certificate_sha256);
  if (certificate !== undefined) entry.certificate_sha256 = certificate;
  return entry;
}

/**
 * "nas-" and the creation time. Two devices added within the same millisecond
 * would otherwise share an id, and adding the second would drop the first.
 */
export function newConnectionId(connections: NasConnection[], now: number = Date.now()): string {
  let stamp = now;
  while (connections.some((entry) => entry.id === `nas-${stamp}`)) stamp += 1;
  return `nas-${stamp}`;
}

export function storedLoginRequest(entry: NasConnection): LoginRequest {
  return {
    address: connectionAddress(entry),
    username: entry.username,
    password: entry.password,
    otp_code: null,
    device_id: entry.device_id ?? null,
    certificate_sha256: nonEmptyText(entry.certificate_sha256) ?? null,
  };
}

/**
 * The certificate pinned for a typed or picked address, when a saved device
 * over HTTPS answers there: "https://host:port", "host:port", and with the
 * default port 5001 also "host" and "https://host" (host in any case). Add
 * Server then holds the device to it like every other sign-in.
 */
export function pinnedCertificateFor(connections: NasConnection[], address: string): string | null {
  let typed = address.trim().toLowerCase();
  while (typed.endsWith('/')) typed = typed.slice(0, -1);
  for (const entry of connections) {
    const pin = nonEmptyText(entry.certificate_sha256);
    if (!pin || entry.protocol !== 'https') continue;
    const host = entry.host.toLowerCase();
    const forms = [`https://${host}:${entry.port}`, `${host}:${entry.port}`];
    if (entry.port === 5001) forms.push(host, `https://${host}`);
    if (forms.includes(typed)) return pin;
  }
  return null;
}

/** One device and account: the same scheme, host, port and user name (host and user name in any case). */
export function sameDeviceAccount(a: NasConnection, b: NasConnection): boolean {
  return (
    a.protocol === b.protocol && a.host.toLowerCase() === b.host.toLowerCase() && a.port === b.port && a.username.toLowerCase() === b.username.toLowerCase()
  );
}

/**
 * A new sign-in of a device already saved: the saved entry keeps its id and
 * the name the user gave it; what the sign-in learnt replaces the rest.
 */
export function mergedIntoSaved(saved: NasConnection, signedIn: NasConnection): NasConnection {
  return { ...signedIn, id: saved.id, name: saved.name };
}

export function withStatus(connections: NasConnection[], id: string, status: NasStatus): NasConnection[] {
  return connections.map((entry) => (entry.id === id ? { ...entry, status } : entry));
}

export function replaced(connections: NasConnection[], updated: NasConnection): NasConnection[] {
  return connections.map((entry) => (entry.id === updated.id ? updated : entry));
}

/**
 * The name the loading screen shows: the device being signed in to. That is
 * the chosen device when one is known (and still listed), else the first
 * entry marked "connecting".
 */
export function connectingNasName(connections: NasConnection[], targetId: string | null = null): string | undefined {
  const connecting =
    (targetId !== null ? connections.find((connection) => connection.id === targetId) : undefined) ??
    connections.find((connection) => connection.status === 'connecting');
  if (!connecting) return undefined;
  return connecting.name || connecting.model || undefined;
}
