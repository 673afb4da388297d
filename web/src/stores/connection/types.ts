// What the page knows of its saved devices and the connection store's shape.
import type { KeyPlace } from '../../commands/store';
import type { SystemInfo } from '../../commands/system';

export type NasStatus = 'offline' | 'connecting' | 'online';

/** One known device, as the page keeps it in the encrypted store. */
export interface NasConnection {
  id: string;
  name: string;
  host: string;
  port: number;
  protocol: 'http' | 'https' | string;
  username: string;
  password: string;
  device_id?: string;
  /**
   * The fingerprint of the device's certificate, pinned at the first sign-in
   * over HTTPS; every later sign-in holds the device to it. Absent in lists of
   * earlier versions until the device's next successful sign-in.
   */
  certificate_sha256?: string;
  model: string | null;
  dsm_version: string | null;
  serial: string | null;
  status: NasStatus | string;
  is_admin: boolean;
  updatedAt: string;
}

export interface ConnectionState {
  connections: NasConnection[];
  activeNas: NasConnection | null;
  isConnecting: boolean;
  /**
   * The device a card click is signing in to. While its sign-in waits behind
   * the start-up check, the check's device is "connecting" too, so the status
   * alone cannot tell which one the user chose.
   */
  connectingNasId: string | null;
  connectionError: string | null;
  /** Why the last sign-in to a saved device failed, by id; kept until it signs in again. Never stored. */
  signInErrors: Record<string, string>;
  /**
   * Devices that presented a certificate other than the pinned one, by id:
   * nothing was sent to them, and only the user's word trusts the new one.
   * Never stored.
   */
  certificateChanges: Record<string, CertificateChange>;
  systemInfo: SystemInfo | null;
  /** The user trusts the certificate a device now presents: it is pinned and the device signed in to again. */
  trustNewCertificate: (id: string) => Promise<boolean>;
  /** Why the saved list could not be read, in the store's words; null when it could. Nothing is saved meanwhile. */
  storeFailure: string | null;
  /** Where the key of the saved passwords lives ("file": only in a local file, no keyring answered). */
  keyPlace: KeyPlace | null;
  loadConnections: () => Promise<void>;
  /**
   * On the user's word, after a store failure: the unreadable files are set
   * aside (kept whole) and the list as it is now becomes the saved one.
   */
  startNewList: () => Promise<void>;
  checkAllConnections: () => Promise<void>;
  connectToNas: (id: string) => Promise<boolean>;
  /**
   * Signs the shown device in again after a step that ended its native
   * session (Test in the dialog); the views show the connecting screen
   * meanwhile. Does nothing when no device is shown.
   */
  restoreActiveSession: () => Promise<void>;
  /**
   * Adds a device, or updates in place the saved one being edited (`editingId`), else the one
   * with the same address and account; answers the entry kept.
   */
  saveSignedInConnection: (entry: NasConnection, editingId?: string | null) => NasConnection;
  addConnection: (entry: NasConnection) => void;
  removeConnection: (id: string) => void;
  setActiveNas: (nas: NasConnection | null) => void;
  updateNasStatus: (id: string, status: NasStatus) => void;
  updateConnection: (fields: Partial<NasConnection> & { id: string }) => void;
  /**
   * A command of the shown device was answered (true) or got no answer
   * (false): the device shows as offline from a command that got no answer
   * until one is answered again. The stored list is not written for this.
   */
  noteDeviceReach: (answered: boolean) => void;
  setSystemInfo: (info: SystemInfo | null) => void;
  setConnecting: (connecting: boolean) => void;
  setConnectionError: (error: string | null) => void;
}

/** A device whose certificate is not the pinned one. */
export interface CertificateChange {
  pinned: string;
  presented: string;
}

export interface NewConnectionForm {
  /** The address that was sent to the device. */
  address: string;
  /** The user name as typed; it is stored trimmed, the name that signed in. */
  username: string;
  password: string;
}
